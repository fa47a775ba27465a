#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace sandlark {

// Renders a window into a PNG file once it is ready, then reports whether the file was written. Readiness
// is polled (the first setup check and device refresh run asynchronously); after `timeoutMilliseconds` the
// window is rendered as it is, at its own size: the picture is what the user sees. With `Subject::screen`
// the picture is of the whole screen the window is on, with every window on it, as the display shows it.
class WindowScreenshot final : public QObject {
    Q_OBJECT

public:
    static constexpr int pollMilliseconds = 50;
    static constexpr int timeoutMilliseconds = 30000;

    enum class Subject { window, screen };

    WindowScreenshot(QWidget& window, QString path, std::function<bool()> isReady, QObject* parent = nullptr,
                     Subject subject = Subject::window);

    void start();

Q_SIGNALS:
    void finished(bool written);

private:
    void poll();
    void capture();

    QWidget& m_window;
    QString m_path;
    std::function<bool()> m_isReady;
    Subject m_subject;
    QTimer m_timer;
    int m_waited = 0;
};

} // namespace sandlark
