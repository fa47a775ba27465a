#pragma once

#include <QWidget>

#include <functional>

namespace sandlark {

// Receives the window a view lives in, or none when the view has no window.
using WindowCallback = std::function<void(QWidget* window)>;

// An invisible widget that reports the top-level window it is placed in each time it is placed in a
// window, removed from one or shown. It has no content and draws nothing; the callback is absent after
// construction and may run several times for the same window.
class WindowCaptureView final : public QWidget {
    Q_OBJECT

public:
    explicit WindowCaptureView(QWidget* parent = nullptr);

    void setOnWindow(WindowCallback onWindow) { m_onWindow = std::move(onWindow); }
    bool hasOnWindow() const { return static_cast<bool>(m_onWindow); }
    // The window the view is in; none while it has no parent.
    QWidget* currentWindow() const;
    // Calls the callback, if set, with the current window.
    void report();

    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    bool event(QEvent* event) override;

private:
    WindowCallback m_onWindow;
};

// The embeddable form of the capture view: the window the accessor's view is placed in goes to its
// callback. Creating the view does not call the callback; updating it installs the accessor's callback
// and reports the current window.
class WindowAccessor {
public:
    explicit WindowAccessor(WindowCallback onWindow) : m_onWindow(std::move(onWindow)) {}

    // Owned by `parent` (if any).
    WindowCaptureView* makeView(QWidget* parent) const;
    void updateView(WindowCaptureView& view) const;

private:
    WindowCallback m_onWindow;
};

} // namespace sandlark
