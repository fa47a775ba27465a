/*
 * Polls a readiness callback, then saves one PNG of the window or its screen and reports through
 * finished() whether the file was saved. The picture is taken even if readiness has not come by
 * the timeout.
 */
#include "ui/shell/WindowScreenshot.h"

#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace sandlark {

WindowScreenshot::WindowScreenshot(QWidget& window, QString path, std::function<bool()> isReady, QObject* parent,
                                   Subject subject)
    : QObject(parent), m_window(window), m_path(std::move(path)), m_isReady(std::move(isReady)), m_subject(subject)
{
    m_timer.setInterval(pollMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &WindowScreenshot::poll);
}

void WindowScreenshot::start()
{
    m_timer.start();
}

void WindowScreenshot::poll()
{
    // Adds up timer intervals, not measured time, so late ticks stretch the real timeout.
    m_waited += pollMilliseconds;
    if (!m_isReady() && m_waited < timeoutMilliseconds)
        return;
    m_timer.stop();
    // One more turn of the event loop, so that the last change is laid out and painted.
    QTimer::singleShot(pollMilliseconds, this, &WindowScreenshot::capture);
}

void WindowScreenshot::capture()
{
    // Grabbing window 0 takes the whole screen with whatever else is on it, while grab() renders
    // only this widget and its children.
    const QPixmap picture =
        m_subject == Subject::screen ? m_window.screen()->grabWindow(0) : m_window.grab();
    const bool written = picture.save(m_path, "PNG");
    Q_EMIT finished(written);
}

} // namespace sandlark
