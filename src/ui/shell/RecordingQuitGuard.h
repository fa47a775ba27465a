#pragma once

#include "core/Async.h"

#include <QCoreApplication>
#include <QObject>

#include <functional>

namespace sandlark {

class WorkspaceCapture;

// Holds the application's end back while a recording runs: whatever asks it to quit (the Quit command, the
// last window closing, the system), the recording is stopped and its file finished first, and then the
// application quits. Filters the application object's events.
class RecordingQuitGuard final : public QObject {
    Q_OBJECT

public:
    // `quit` asks the application to quit again once the recording is finished.
    explicit RecordingQuitGuard(WorkspaceCapture& capture, std::function<void()> quit = &QCoreApplication::quit,
                                QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Task<void> stopThenQuit();

    WorkspaceCapture& m_capture;
    std::function<void()> m_quit;
    bool m_stopping = false;
    // Last: its frames use everything above and die first.
    TaskScope m_scope;
};

} // namespace sandlark
