/*
 * Swallows Quit events at the application object while the capture is recording, stops the
 * recording in a coroutine and then calls the quit callback. That second quit gets through once
 * isRecording() is false.
 */
#include "ui/shell/RecordingQuitGuard.h"

#include "app/WorkspaceCapture.h"

#include <QCoreApplication>
#include <QEvent>

namespace sandlark {

RecordingQuitGuard::RecordingQuitGuard(WorkspaceCapture& capture, std::function<void()> quit, QObject* parent)
    : QObject(parent), m_capture(capture), m_quit(std::move(quit))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool RecordingQuitGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit || !m_capture.isRecording())
        return false;
    // Further quits during the stop are swallowed as well, but they start no second stop.
    if (!std::exchange(m_stopping, true))
        (void)m_scope.spawn(stopThenQuit());
    return true;
}

Task<void> RecordingQuitGuard::stopThenQuit()
{
    const WorkspaceCapture::Outcome outcome = co_await m_capture.stopRecording();
    (void)outcome;
    m_stopping = false;
    m_quit();
}

} // namespace sandlark
