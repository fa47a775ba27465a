#pragma once

#include "core/SimulatorCapturing.h"
#include "core/SimulatorControlError.h"

#include <QFile>
#include <QStringList>

#include <optional>

namespace sandlark::testing {

// The simulator's capture commands in virtual time. A screenshot writes a small file at once; a recording
// makes its file after `recorderStartDelay`, grows it until it is cancelled, then finishes it with "end".
// A recorder cancelled before it has made its file dies as a real one does on an early interrupt: it fails
// and leaves no file. Each call is logged as "<command> <device>".
class FakeCapturing final : public SimulatorCapturing {
public:
    explicit FakeCapturing(Scheduler& scheduler) : m_scheduler(scheduler) {}

    Task<void> screenshot(QString deviceID, QString path) override
    {
        log.append(QStringLiteral("screenshot ") + deviceID);
        if (screenshotFailure)
            throw *screenshotFailure;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw SimulatorControlError::commandFailed(QStringLiteral("xcrun simctl io"), 1,
                                                       QStringLiteral("Could not write to ") + path);
        file.write(screenshotBytes);
        co_return;
    }

    Task<void> recordVideo(QString deviceID, QString path) override
    {
        log.append(QStringLiteral("record ") + deviceID);
        if (recordingFailure)
            throw *recordingFailure;
        co_await sleep(m_scheduler, recorderStartDelay);
        const bool cancelledEarly = co_await isCancelled();
        if (cancelledEarly)
            throw SimulatorControlError::commandFailed(QStringLiteral("xcrun simctl io"), 2, QStringLiteral("interrupted"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw SimulatorControlError::commandFailed(QStringLiteral("xcrun simctl io"), 1,
                                                       QStringLiteral("Could not write to ") + path);
        file.write("start ");
        file.flush();
        for (;;) {
            co_await sleep(m_scheduler, std::chrono::seconds(1));
            const bool cancelled = co_await isCancelled();
            if (cancelled)
                break;
            if (endsByItself)
                throw *endsByItself;
            file.write("frame ");
        }
        file.write("end");
        log.append(QStringLiteral("finished ") + deviceID);
    }

    Task<void> overrideStatusBar(QString deviceID) override
    {
        log.append(QStringLiteral("override ") + deviceID);
        co_return;
    }

    Task<void> clearStatusBar(QString deviceID) override
    {
        log.append(QStringLiteral("clear ") + deviceID);
        co_return;
    }

    QStringList log;
    // What a screenshot file holds.
    QByteArray screenshotBytes = QByteArrayLiteral("\x89PNG picture");
    std::optional<SimulatorControlError> screenshotFailure;
    std::optional<SimulatorControlError> recordingFailure;
    // Thrown after the first second of recording.
    std::optional<SimulatorControlError> endsByItself;
    Scheduler::Duration recorderStartDelay = std::chrono::milliseconds(0);

private:
    Scheduler& m_scheduler;
};

} // namespace sandlark::testing
