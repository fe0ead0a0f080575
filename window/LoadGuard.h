#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The one door every load of the window goes through: «Загрузить», «Обновить», a recent file, a
// drop, «Следить за файлом» and a followed file read again. A paced load handles the window's
// messages in its pauses, so without this door a command pressed meanwhile would start a second
// load inside the first, which would then go on over the second one's lines. A load asked for
// while one runs is refused, not queued: the commands that start one are greyed meanwhile
// (loadingChanged()), and the user presses again once they are live.
class LoadGuard : public QObject {
    Q_OBJECT

public:
    // `loadButton` is off while a load runs, and gets the focus back afterwards.
    explicit LoadGuard(QWidget* loadButton, QObject* parent = nullptr);

    // What a running load may change while it runs.
    class Load {
    public:
        // The wait cursor, for the stretches in which the window cannot answer.
        void showWaitCursor(bool show);

    private:
        friend class LoadGuard;
        bool m_waitCursor = false;
    };

    // Runs `load` unless a load is running; returns whether it ran. What `load` throws goes on to
    // the caller once the load has ended (the commands live again, the cursor restored).
    bool run(const std::function<void(Load&)>& load);
    bool isLoading() const { return m_loading; }

signals:
    // Emitted as a load starts (true) and once it has ended (false).
    void loadingChanged(bool loading);

private:
    void begin();
    void end(Load& load);

    QWidget* m_loadButton;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_focusMovedTo;
    bool m_loading = false;
};
