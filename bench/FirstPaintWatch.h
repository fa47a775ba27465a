#pragma once

// Says "painted" on standard output once a window has been drawn for the first time, then ends the process:
// what the first-paint benchmark's child programs report.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace sandlark::bench {

class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWindow* window) : m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Expose || !m_window->isExposed())
            return false;
        m_window->removeEventFilter(this);
        // The window draws itself while it handles its exposure: handled here, so that the drawing is done
        // when the line goes out. What the window does after its first drawing is not measured.
        static_cast<QObject*>(m_window)->event(event);
        std::puts("painted");
        std::fflush(stdout);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return true;
    }

private:
    QWindow* m_window;
};

} // namespace sandlark::bench
