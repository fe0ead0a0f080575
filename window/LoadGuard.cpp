#include "window/LoadGuard.h"

#include <QApplication>
#include <QWidget>

LoadGuard::LoadGuard(QWidget* loadButton, QObject* parent) : QObject(parent), m_loadButton(loadButton) { }

void LoadGuard::Load::showWaitCursor(bool show)
{
    if (show == m_waitCursor)
        return;
    m_waitCursor = show;
    if (show)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool LoadGuard::run(const std::function<void(Load&)>& load)
{
    if (m_loading)
        return false;
    begin();
    Load running;
    try {
        load(running);
    } catch (...) {
        end(running);
        throw;
    }
    end(running);
    return true;
}

void LoadGuard::begin()
{
    m_loading = true;
    m_focusBefore = m_loadButton->window()->focusWidget();
    m_loadButton->setEnabled(false);
    m_focusMovedTo = m_loadButton->window()->focusWidget();
    emit loadingChanged(true);
}

void LoadGuard::end(Load& load)
{
    load.showWaitCursor(false);
    m_loadButton->setEnabled(true);
    m_loading = false;
    // The button, off during the load, handed the focus on to the next control. It goes back
    // unless the user has put it somewhere else meanwhile, so a second Return loads again.
    if (m_focusBefore && m_focusBefore != m_focusMovedTo && m_loadButton->window()->focusWidget() == m_focusMovedTo)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    emit loadingChanged(false);
}
