#pragma once

#include "app/CaptureFacts.h"
#include "app/CaptureSettings.h"
#include "core/Async.h"
#include "core/AsyncLatch.h"
#include "core/DefaultsStore.h"
#include "core/SimulatorCapturing.h"
#include "core/WallClock.h"
#include "platform/Pasteboard.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace sandlark {

// Screenshots and screen recordings of the workspace's devices. Each capture lands in the capture folder
// under a name that sorts by time and names the device, with a facts file of the same name (.json) beside
// it; a screenshot is also put on the pasteboard. Nothing half-written stays behind: the simulator writes
// to a hidden name in the folder, which is renamed once the file is complete and removed otherwise.
//
// A failed capture tells why in plain words (the device is not booted, the folder cannot be written to, the
// disk is full) on statusMessage() and in the outcome. With the clean status bar setting, the status bar
// is overridden before a screenshot and cleared after it, whether the screenshot worked or not.
//
// A recording runs until stopRecording(), or until the recording limit has passed. Stopping interrupts
// the recorder so that it finishes its file, and waits for it; a recorder asked to stop before it has
// made its file is given a moment to make it first.
//
// Operations exist as coroutines that never fail (for the command line and tests) and as fire-and-forget
// slots (for the window). Everything runs on the UI thread of the scheduler; the services must outlive
// the capture.
class WorkspaceCapture final : public QObject {
    Q_OBJECT

public:
    struct Services {
        SimulatorCapturing& simulator;
        Scheduler& scheduler;
        Pasteboard& pasteboard;
        DefaultsStore& defaults;
        QString sandlarkVersion;
        WallClock clock = systemWallClock;
    };
    // The devices a capture is of, with what the workspace knows of each: the device with that UDID, else
    // the workspace's devices. Empty when there is none.
    using Subjects = std::function<QList<CaptureSubject>(std::optional<QString> deviceID)>;

    struct Capture {
        QString path;
        QString factsPath;
        CaptureFacts facts;
        bool operator==(const Capture&) const = default;
    };
    // The files an action wrote, and why it did not do all it was asked, if it did not.
    struct Outcome {
        QList<Capture> captures;
        std::optional<QString> failure;
        bool operator==(const Outcome&) const = default;
    };

    // How long a stop waits for a recorder that has not made its file yet, and how often it looks.
    static constexpr auto startWaitLimit = std::chrono::seconds(5);
    static constexpr auto startPollInterval = std::chrono::milliseconds(50);
    // Less free space than this in the folder's file system counts as a full disk.
    static constexpr qint64 minimumFreeBytes = 32 * 1024 * 1024;

    WorkspaceCapture(Services services, Subjects subjects, QObject* parent = nullptr);
    ~WorkspaceCapture() override;

    const CaptureSettings& settings() const { return m_settings; }
    // Saved in the defaults at once; a recording under way keeps the limit it started with.
    void setSettings(CaptureSettings settings);

    // One screenshot of each device (the named one, else the workspace's), into `folder` or the capture folder.
    Task<Outcome> takeScreenshot(std::optional<QString> deviceID = std::nullopt,
                                 std::optional<QString> folder = std::nullopt);
    // Starts recording each device; refused while a recording runs.
    Task<Outcome> startRecording(std::optional<QString> deviceID = std::nullopt,
                                 std::optional<QString> folder = std::nullopt);
    // Ends the recording under way and returns once its files are finished; nothing to stop is a failure.
    Task<Outcome> stopRecording();

    bool isRecording() const { return !m_recordings.isEmpty(); }
    bool isTakingScreenshot() const { return m_screenshotsInFlight > 0; }
    // Since the recording under way started; zero without one.
    Scheduler::Duration recordingElapsed() const;
    const std::optional<Capture>& lastCapture() const { return m_lastCapture; }
    // What the last action did or why it failed; empty before the first.
    const QString& statusMessage() const { return m_statusMessage; }
    // Whether the status message tells of a failure.
    bool statusIsFailure() const { return m_statusIsFailure; }

public Q_SLOTS:
    void requestScreenshot();
    // Starts a recording, or stops the one under way.
    void requestToggleRecording();
    void requestStopRecording();
    // The last capture's file on the pasteboard (a screenshot also as a picture).
    void copyLastCapture();
    // The last capture's facts as Markdown on the pasteboard.
    void copyDetails();

Q_SIGNALS:
    // After any change of what the getters answer.
    void changed();

private:
    struct Recording;

    Task<void> record(std::shared_ptr<Recording> recording);
    Task<void> waitForRecorderFile(QString path);
    // The capture's file moved to its name and its facts written beside it; the failure otherwise.
    std::optional<QString> keep(const QString& temporaryPath, const QString& path, const CaptureFacts& facts);
    void report(const Outcome& outcome, const QString& success);
    void setStatus(QString message, bool failure);
    void spawn(Task<void> task);

    SimulatorCapturing& m_simulator;
    Scheduler& m_scheduler;
    Pasteboard& m_pasteboard;
    DefaultsStore& m_defaults;
    QString m_sandlarkVersion;
    WallClock m_clock;
    Subjects m_subjects;
    CaptureSettings m_settings;

    QList<std::shared_ptr<Recording>> m_recordings;
    Scheduler::TimePoint m_recordingStartedAt{};
    TimerRegistration m_recordingLimit;
    int m_screenshotsInFlight = 0;
    std::optional<Capture> m_lastCapture;
    QString m_statusMessage;
    bool m_statusIsFailure = false;

    // Last: its frames use everything above and die first.
    TaskScope m_scope;
};

} // namespace sandlark
