#pragma once

#include <QObject>

#include <cstddef>
#include <filesystem>
#include <vector>

class QMenu;

// «Недавние файлы», as the desktop's programs keep their recent files: a menu of the files loaded
// in this run, the last first, at most MaxFiles. Nothing is remembered between runs.
class RecentFiles : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t MaxFiles = 8;

    // Adds the menu to `parentMenu`; it is greyed until a file has been loaded.
    RecentFiles(QMenu* parentMenu, QObject* parent = nullptr);

    // `file` has been loaded: it goes first, once.
    void add(const std::filesystem::path& file);
    const std::vector<std::filesystem::path>& files() const { return m_files; }
    QMenu* menu() const { return m_menu; }
    // Greys the entries while a load runs, which the menu could not start.
    void setEnabled(bool enabled);

signals:
    // The user picked `file` in the menu.
    void chosen(const std::filesystem::path& file);

private:
    void updateEnabled();

    QMenu* m_menu;
    std::vector<std::filesystem::path> m_files;
    bool m_enabled = true;
};
