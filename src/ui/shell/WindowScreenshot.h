#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace sandlark {

// Renders a window into a PNG file once it is ready, then reports whether the file was written. Readiness
// is polled (the first setup check and device refresh run asynchronously); after `timeoutMilliseconds` the
// window is rendered as it is, at its own size: the picture is what the user sees.
class WindowScreenshot final : public QObject {
    Q_OBJECT

public:
    static constexpr int pollMilliseconds = 50;
    static constexpr int timeoutMilliseconds = 30000;

    WindowScreenshot(QWidget& window, QString path, std::function<bool()> isReady, QObject* parent = nullptr);

    void start();

Q_SIGNALS:
    void finished(bool written);

private:
    void poll();
    void capture();

    QWidget& m_window;
    QString m_path;
    std::function<bool()> m_isReady;
    QTimer m_timer;
    int m_waited = 0;
};

} // namespace sandlark
