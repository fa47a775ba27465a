#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace sandlark {

// Ctrl-C (SIGINT) as a signal on the event loop, so that a command can answer it (ask the window to stop
// its run) instead of ending at once. While one exists, SIGINT no longer ends the process; the previous
// handling comes back when it is destroyed. One at a time.
class InterruptSignal final : public QObject {
    Q_OBJECT

public:
    explicit InterruptSignal(QObject* parent = nullptr);
    ~InterruptSignal() override;

    // Whether SIGINT is caught (it is not when the pipe could not be made).
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void interrupted();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace sandlark
