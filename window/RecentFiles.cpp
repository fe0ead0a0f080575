#include "window/RecentFiles.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <algorithm>

RecentFiles::RecentFiles(QMenu* parentMenu, QObject* parent)
    : QObject(parent)
    , m_menu(parentMenu->addMenu(QStringLiteral("Недавние файлы")))
{
    updateEnabled();
}

void RecentFiles::add(const std::filesystem::path& file)
{
    std::erase(m_files, file);
    m_files.insert(m_files.begin(), file);
    if (m_files.size() > MaxFiles)
        m_files.resize(MaxFiles);
    m_menu->clear();
    for (const std::filesystem::path& recent : m_files) {
        QString name = QFile::decodeName(QByteArray::fromStdString(recent.string()));
        // An ampersand in a name is a character, never a mnemonic.
        name.replace(u'&', QStringLiteral("&&"));
        m_menu->addAction(name, this, [this, recent] { emit chosen(recent); });
    }
    updateEnabled();
}

void RecentFiles::setEnabled(bool enabled)
{
    m_enabled = enabled;
    updateEnabled();
}

void RecentFiles::updateEnabled()
{
    m_menu->setEnabled(m_enabled && !m_files.empty());
    // Each entry too, so that a shortcut or a trigger() from elsewhere cannot load meanwhile.
    for (QAction* entry : m_menu->actions())
        entry->setEnabled(m_enabled);
}
