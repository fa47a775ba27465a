/*
 * Takes screenshots and screen recordings of simulated devices and files each capture with a JSON
 * facts file beside it. Both paths test the folder first, let the simulator write to a hidden
 * partial file, and end in keep(), which writes the facts and then renames the file. A screenshot
 * call works through its devices one after the other in a single coroutine. A recording is split:
 * startRecording() fills m_recordings and spawns one record() per device, and stopRecording()
 * meets them through the shared Recording objects, cancelling stop and waiting for ended. Results
 * reach the window through the status line, m_lastCapture and changed().
 */
#include "app/WorkspaceCapture.h"

#include "app/CaptureNaming.h"
#include "core/Error.h"
#include "core/SimulatorControlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace sandlark {

// What record() and stopRecording() share about one device's recording. It is held by shared
// pointer because record() takes it off m_recordings before a waiting stop has read the result.
struct WorkspaceCapture::Recording {
    CaptureSubject subject;
    QString temporaryPath;
    QString path;
    QDateTime startedAt;
    // The length is measured from this scheduler time point; the wall-clock startedAt goes into
    // the name and the facts.
    Scheduler::TimePoint startedAtTick{};
    // Cancelled to stop the recorder; asked for once.
    std::shared_ptr<CancellationState> stop = std::make_shared<CancellationState>();
    // Set by the first stop that claims the recording. record() reads it to know whether that stop
    // reports the result or it has to do so itself.
    bool stopRequested = false;
    // Opened by record() once capture or failure is set, so whoever waits on it finds one of the
    // two.
    std::shared_ptr<AsyncLatch> ended;
    std::optional<Capture> capture;
    std::optional<QString> failure;
};

namespace {

const QString pictureSuffix = QStringLiteral("png");
const QString movieSuffix = QStringLiteral("mp4");
const QString factsSuffix = QStringLiteral("json");

QString quoted(const QString& text) {
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

// These fragments carry no final full stop, because the callers set them into a sentence such as
// "No screenshot was taken: %1.".
QString notBooted(const QString& device) {
    return QStringLiteral("%1 is not booted; start the workspace first").arg(device);
}
QString diskFull(const QString& folder) {
    return QStringLiteral("the disk that holds %1 is full").arg(quoted(QDir::toNativeSeparators(folder)));
}
QString notWritable(const QString& folder) {
    return QStringLiteral("the folder %1 cannot be written to; choose another capture folder")
        .arg(quoted(QDir::toNativeSeparators(folder)));
}

// Why the folder cannot take a capture: it cannot be made, written to, or its disk is full.
std::optional<QString> folderProblem(const QString& folder) {
    // mkpath() also succeeds when the folder is there already, so false means that it could not be
    // made.
    if (!QDir().mkpath(folder))
        return notWritable(folder);
    // Opening a real file tests the right to write as the system sees it, which permission bits
    // alone may not tell. The temporary file is deleted when probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".sandlark-write-check-XXXXXX")));
    if (!probe.open())
        return notWritable(folder);
    probe.close();
    const QStorageInfo storage(folder);
    // An unknown amount of free space (invalid storage or a negative count) does not refuse the
    // capture. The limit is 33,554,432 bytes: one byte less counts as full, exactly that much
    // passes.
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < WorkspaceCapture::minimumFreeBytes)
        return diskFull(folder);
    return std::nullopt;
}

bool mentions(const QString& text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// What went wrong, in words a person can act on.
QString failureReason(const std::exception_ptr& error, const QString& device, const QString& folder) {
    try {
        std::rethrow_exception(error);
    } catch (const SimulatorControlError& failure) {
        const QString said = failure.message().isEmpty() ? failure.description() : failure.message();
        // The first match wins, so the order matters: a message with both "No space left" and
        // "Could not write" is told as a full disk, not as a folder that cannot be written to.
        if (mentions(said, {"No space left", "disk is full", "ENOSPC"}))
            return diskFull(folder);
        if (mentions(said, {"current state: Shutdown", "current state: Shutting Down", "not booted"}))
            return notBooted(device);
        if (mentions(said, {"Invalid device"}))
            return QStringLiteral("%1 is no longer known to the simulator; refresh the devices").arg(device);
        if (mentions(said, {"Permission denied", "Not a directory", "Read-only file system", "Operation not permitted",
                            "Could not write"}))
            return notWritable(folder);
        // An unrecognised message is cut to what follows its last line break, so "first\nsecond"
        // is told as "second".
        return QStringLiteral("the simulator said: %1").arg(said.section(QLatin1Char('\n'), -1).trimmed());
    } catch (const Error& failure) {
        return failure.description();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
}

// A base name that no capture, facts file or capture in progress in the folder has yet.
QString freeBaseName(const QDir& folder, const QString& base, const QString& suffix) {
    // Number 1 stands for the bare name: if "Shot" is taken, "Shot 2" is tried, then "Shot 3".
    for (int number = 1;; ++number) {
        const QString candidate = number == 1 ? base : QStringLiteral("%1 %2").arg(base).arg(number);
        // The facts name is tested too because a picture and a movie with the same base name would
        // share it: beside "Shot.mp4" and "Shot.json", a new "Shot.png" would replace the movie's
        // facts.
        if (!QFileInfo::exists(folder.filePath(candidate + QLatin1Char('.') + suffix)) &&
            !QFileInfo::exists(folder.filePath(candidate + QLatin1Char('.') + factsSuffix)) &&
            !QFileInfo::exists(folder.filePath(QLatin1Char('.') + candidate + QStringLiteral(".partial.") + suffix)))
            return candidate;
    }
}

// completeBaseName() cuts at the last dot, so "Shot 1.2.png" gives "Shot 1.2.json"; cutting at the
// first dot would give "Shot 1.json".
QString factsPathFor(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + factsSuffix);
}

// Turns a task with an outcome into the Task<void> that spawn() takes; the slots have no caller to
// hand the outcome to.
Task<void> ignoreOutcome(Task<WorkspaceCapture::Outcome> task) {
    const WorkspaceCapture::Outcome outcome = co_await std::move(task);
    (void)outcome;
}

} // namespace

// Members are initialised in the order the class declares them, so m_defaults is bound before the
// settings are loaded from it.
WorkspaceCapture::WorkspaceCapture(Services services, Subjects subjects, QObject* parent)
    : QObject(parent), m_simulator(services.simulator), m_scheduler(services.scheduler),
      m_pasteboard(services.pasteboard), m_defaults(services.defaults),
      m_sandlarkVersion(std::move(services.sandlarkVersion)), m_clock(std::move(services.clock)),
      m_subjects(std::move(subjects)), m_settings(CaptureSettings::load(m_defaults)) {}

WorkspaceCapture::~WorkspaceCapture() = default;

void WorkspaceCapture::setSettings(CaptureSettings settings) {
    m_settings = std::move(settings);
    m_settings.save(m_defaults);
    Q_EMIT changed();
}

Scheduler::Duration WorkspaceCapture::recordingElapsed() const {
    return isRecording() ? m_scheduler.now() - m_recordingStartedAt : Scheduler::Duration::zero();
}

Task<WorkspaceCapture::Outcome> WorkspaceCapture::takeScreenshot(std::optional<QString> deviceID,
                                                                std::optional<QString> folder) {
    const QList<CaptureSubject> subjects = m_subjects(deviceID);
    // The folder and the clean setting are read once, before the first wait. A setSettings() while
    // screenshots are in flight can then neither split them over two folders nor leave an
    // overridden status bar without its clear.
    const QString where = folder.value_or(m_settings.folder);
    const bool clean = m_settings.cleanStatusBar;
    Outcome outcome;
    // The folder is looked at last, so that a call without a device does not create it.
    if (subjects.isEmpty())
        outcome.failure = QStringLiteral("No screenshot was taken: there is no device to take it of.");
    else if (const std::optional<QString> problem = folderProblem(where))
        outcome.failure = QStringLiteral("No screenshot was taken: %1.").arg(*problem);
    if (outcome.failure) {
        report(outcome, {});
        co_return outcome;
    }
    // A count rather than a flag, because a second call may overlap this one: isTakingScreenshot()
    // stays true until both have ended.
    ++m_screenshotsInFlight;
    Q_EMIT changed();
    for (const CaptureSubject& subject : subjects) {
        const QString udid = subject.device.udid;
        const QDir directory(where);
        const QDateTime now = m_clock();
        // The name is chosen after the previous device's file is in place, so two devices whose
        // base names come out the same get "name" and "name 2".
        const QString base = freeBaseName(directory, CaptureNaming::baseName(now, subject.device.name), pictureSuffix);
        const QString path = directory.filePath(base + QLatin1Char('.') + pictureSuffix);
        // The partial file lies in the target folder itself, so the rename in keep() does not have
        // to cross to another file system.
        const QString temporary = directory.filePath(QLatin1Char('.') + base + QStringLiteral(".partial.") + pictureSuffix);
        // A failed override does not stop the screenshot; the clear afterwards is tried either way.
        if (clean) {
            try {
                co_await m_simulator.overrideStatusBar(udid);
            } catch (...) {
            }
        }
        // The failure is kept instead of handled in the catch block, because a handler may not
        // contain co_await and the status bar has to be cleared first.
        std::exception_ptr failure;
        try {
            co_await m_simulator.screenshot(udid, temporary);
        } catch (...) {
            failure = std::current_exception();
        }
        if (clean) {
            try {
                co_await m_simulator.clearStatusBar(udid);
            } catch (...) {
            }
        }
        std::optional<QString> problem;
        const CaptureFacts facts{CaptureFacts::Kind::screenshot, QFileInfo(path).fileName(), subject, m_sandlarkVersion,
                                 now, std::nullopt};
        if (failure) {
            QFile::remove(temporary);
            problem = failureReason(failure, subject.device.name, where);
        } else {
            problem = keep(temporary, path, facts);
        }
        // A failed device does not end the loop. If the second of three fails, the outcome holds
        // two captures and one failure; a later failure replaces the text of an earlier one.
        if (problem) {
            outcome.failure = QStringLiteral("The screenshot of %1 was not taken: %2.").arg(subject.device.name, *problem);
            continue;
        }
        outcome.captures.append(Capture{path, factsPathFor(path), facts});
    }
    // Lowered before report(), so that the changed() it emits finds isTakingScreenshot() up to
    // date.
    --m_screenshotsInFlight;
    // The pasteboard gets a single file: of several captures, the last.
    if (!outcome.captures.isEmpty())
        m_pasteboard.setFile(outcome.captures.last().path);
    // With no capture there is a failure in the outcome, and report() then passes over this text,
    // so "0 screenshots" is not shown.
    report(outcome, outcome.captures.size() == 1
                        ? QStringLiteral("Screenshot saved as %1 and copied").arg(quoted(outcome.captures[0].facts.file))
                        : QStringLiteral("%1 screenshots saved in %2")
                              .arg(outcome.captures.size())
                              .arg(quoted(QDir::toNativeSeparators(where))));
    co_return outcome;
}

// Returns as soon as the recorders have been spawned, and a successful outcome therefore has no
// captures. The body has no co_await between the isRecording() test and the filling of
// m_recordings, so two starts cannot both get past the test.
Task<WorkspaceCapture::Outcome> WorkspaceCapture::startRecording(std::optional<QString> deviceID,
                                                                std::optional<QString> folder) {
    const QList<CaptureSubject> subjects = m_subjects(deviceID);
    const QString where = folder.value_or(m_settings.folder);
    Outcome outcome;
    if (isRecording())
        outcome.failure = QStringLiteral("A recording is under way already.");
    else if (subjects.isEmpty())
        outcome.failure = QStringLiteral("No recording was started: there is no device to record.");
    else if (const std::optional<QString> problem = folderProblem(where))
        outcome.failure = QStringLiteral("No recording was started: %1.").arg(*problem);
    if (outcome.failure) {
        report(outcome, {});
        co_return outcome;
    }
    const QDir directory(where);
    const QDateTime now = m_clock();
    // One start point for all devices, so that recordingElapsed() and the lengths in the facts
    // count from the same moment.
    m_recordingStartedAt = m_scheduler.now();
    for (const CaptureSubject& subject : subjects) {
        auto recording = std::make_shared<Recording>();
        recording->subject = subject;
        const QString base = freeBaseName(directory, CaptureNaming::baseName(now, subject.device.name), movieSuffix);
        recording->path = directory.filePath(base + QLatin1Char('.') + movieSuffix);
        recording->temporaryPath = directory.filePath(QLatin1Char('.') + base + QStringLiteral(".partial.") + movieSuffix);
        recording->startedAt = now;
        recording->startedAtTick = m_recordingStartedAt;
        recording->ended = std::make_shared<AsyncLatch>(m_scheduler);
        m_recordings.append(recording);
    }
    // Set after m_recordings is filled, because requestStopRecording() does nothing while that
    // list is empty. Later changes of the setting do not reach this timer.
    m_recordingLimit = m_scheduler.after(m_settings.recordingLimit, [this] { requestStopRecording(); });
    setStatus(QStringLiteral("Recording %1").arg(subjects.size() == 1 ? subjects[0].device.name
                                                                      : QStringLiteral("%1 devices").arg(subjects.size())),
              false);
    // A recorder refused at once reports that over the line above.
    const QList<std::shared_ptr<Recording>> started = m_recordings;
    // Goes over a copy, since a recorder that ends at once makes record() remove its entry from
    // m_recordings during the loop.
    for (const std::shared_ptr<Recording>& recording : started)
        spawn(record(recording));
    co_return outcome;
}

// Lives as long as one device's recorder, whether that is stopped or ends by itself, and turns its
// end into a capture or a failure text.
Task<void> WorkspaceCapture::record(std::shared_ptr<Recording> recording) {
    std::exception_ptr failure;
    try {
        co_await m_simulator.recordVideo(recording->subject.device.udid, recording->temporaryPath)
            .withCancellation(recording->stop);
    } catch (...) {
        failure = std::current_exception();
    }
    // Counts from the common start until the recorder has returned, so the time it takes to start
    // up and to finish its file is included.
    const double seconds =
        std::chrono::duration<double>(m_scheduler.now() - recording->startedAtTick).count();
    const CaptureFacts facts{CaptureFacts::Kind::recording, QFileInfo(recording->path).fileName(), recording->subject,
                             m_sandlarkVersion, recording->startedAt, seconds};
    std::optional<QString> problem;
    if (failure) {
        QFile::remove(recording->temporaryPath);
        problem = failureReason(failure, recording->subject.device.name, QFileInfo(recording->path).path());
    } else {
        problem = keep(recording->temporaryPath, recording->path, facts);
    }
    if (problem)
        recording->failure =
            QStringLiteral("The recording of %1 was not saved: %2.").arg(recording->subject.device.name, *problem);
    else
        recording->capture = Capture{recording->path, factsPathFor(recording->path), facts};
    // The result has to be in place before this, because stopRecording() reads it once its wait
    // returns.
    recording->ended->open();
    // No longer recording from here on, with the file kept as the last capture, also while the stop that
    // asked for it has still to report.
    if (recording->capture)
        m_lastCapture = recording->capture;
    m_recordings.removeAll(recording);
    // The limit stays while another device still records: if one of two recorders drops out, the
    // timer goes on for the other.
    if (m_recordings.isEmpty())
        m_recordingLimit = {};
    if (recording->stopRequested) {
        Q_EMIT changed();
        co_return; // the stop reports it
    }
    // The recorder ended by itself (the device went away, the disk filled up).
    Outcome outcome;
    if (recording->capture)
        outcome.captures.append(*recording->capture);
    outcome.failure = recording->failure;
    report(outcome, QStringLiteral("Recording saved as %1").arg(quoted(facts.file)));
}

// Polls until the file has content or the time is up: 5 s in steps of 50 ms is about 100 looks.
// Running out of time is no error; the stop goes on, and keep() reports a file that stayed empty.
// QFileInfo is built anew in each round because it caches what it has read.
Task<void> WorkspaceCapture::waitForRecorderFile(QString path) {
    const Scheduler::TimePoint deadline = m_scheduler.now() + startWaitLimit;
    while (QFileInfo(path).size() <= 0 && m_scheduler.now() < deadline)
        co_await sleep(m_scheduler, startPollInterval);
}

Task<WorkspaceCapture::Outcome> WorkspaceCapture::stopRecording() {
    // A copy, because record() shortens m_recordings while this coroutine waits.
    const QList<std::shared_ptr<Recording>> recordings = m_recordings;
    QList<std::shared_ptr<Recording>> mine;
    for (const std::shared_ptr<Recording>& recording : recordings) {
        // Claims the recordings nobody has asked to stop yet. If the button and the time limit
        // both ask, the first call gets them as its own; the second finds the flags set, waits for
        // the same end and returns without reporting.
        if (!std::exchange(recording->stopRequested, true))
            mine.append(recording);
    }
    m_recordingLimit = {};
    // An interrupt before the recorder has made its file would end it before it could finish one.
    for (const std::shared_ptr<Recording>& recording : mine) {
        // A recorder that has already ended will make no file any more, so waiting for one would
        // only cost the full time limit.
        if (!recording->ended->isOpen())
            co_await waitForRecorderFile(recording->temporaryPath);
        recording->stop->cancel();
    }
    // Waits for the recordings of other stops too, so that a caller gets control back after the
    // files are finished, whoever asked first.
    for (const std::shared_ptr<Recording>& recording : recordings)
        co_await recording->ended->wait();
    Outcome outcome;
    // This failure is in the outcome alone: the return below comes before report(), so the status
    // line keeps its text.
    if (recordings.isEmpty())
        outcome.failure = QStringLiteral("No recording is under way.");
    if (mine.isEmpty())
        co_return outcome; // another stop reports these
    for (const std::shared_ptr<Recording>& recording : mine) {
        if (recording->capture)
            outcome.captures.append(*recording->capture);
        if (recording->failure)
            outcome.failure = recording->failure;
    }
    report(outcome, outcome.captures.size() == 1
                        ? QStringLiteral("Recording saved as %1").arg(quoted(outcome.captures[0].facts.file))
                        : QStringLiteral("%1 recordings saved").arg(outcome.captures.size()));
    co_return outcome;
}

// Facts first, rename second: a file that gets its final name here already has its facts beside
// it. A failure on the way removes the partial file, and a failed rename the facts as well.
std::optional<QString> WorkspaceCapture::keep(const QString& temporaryPath, const QString& path,
                                              const CaptureFacts& facts) {
    const QString folder = QFileInfo(path).path();
    // A missing file has size 0 too, so this also covers a simulator call that ended without an
    // error but left nothing behind.
    if (QFileInfo(temporaryPath).size() <= 0) {
        QFile::remove(temporaryPath);
        return QStringLiteral("the simulator wrote no file");
    }
    const QString factsPath = factsPathFor(path);
    QSaveFile factsFile(factsPath);
    // QSaveFile puts the facts under their name at commit(), so a failed open or write leaves no
    // half-written JSON.
    const bool written = factsFile.open(QIODevice::WriteOnly) &&
                         factsFile.write(QJsonDocument(facts.toJson()).toJson(QJsonDocument::Indented)) >= 0 &&
                         factsFile.commit();
    if (!written) {
        QFile::remove(temporaryPath);
        // The cause is judged by the space left: with 10 MiB free the disk is called full, with 2
        // GiB the folder is called not writable.
        return QStorageInfo(folder).bytesAvailable() < minimumFreeBytes ? diskFull(folder) : notWritable(folder);
    }
    // QFile::rename() does not overwrite, so a file that has taken the name meanwhile makes this
    // fail.
    if (!QFile::rename(temporaryPath, path)) {
        QFile::remove(temporaryPath);
        QFile::remove(factsPath);
        return notWritable(folder);
    }
    return std::nullopt;
}

// The last capture is set before the status, because setStatus() emits changed() and listeners may
// read both. A failure is shown in place of the success text even when some devices were captured.
void WorkspaceCapture::report(const Outcome& outcome, const QString& success) {
    if (!outcome.captures.isEmpty())
        m_lastCapture = outcome.captures.last();
    if (outcome.failure)
        setStatus(*outcome.failure, true);
    else
        setStatus(success, false);
}

void WorkspaceCapture::setStatus(QString message, bool failure) {
    m_statusMessage = std::move(message);
    m_statusIsFailure = failure;
    Q_EMIT changed();
}

void WorkspaceCapture::spawn(Task<void> task) {
    (void)m_scope.spawn(std::move(task));
}

void WorkspaceCapture::requestScreenshot() {
    spawn(ignoreOutcome(takeScreenshot()));
}

void WorkspaceCapture::requestToggleRecording() {
    // Recordings count as under way until their files are finished, so a second press during a
    // stop asks for another stop, not for a new recording.
    if (isRecording())
        requestStopRecording();
    else
        spawn(ignoreOutcome(startRecording()));
}

void WorkspaceCapture::requestStopRecording() {
    if (isRecording())
        spawn(ignoreOutcome(stopRecording()));
}

void WorkspaceCapture::copyLastCapture() {
    if (m_lastCapture)
        m_pasteboard.setFile(m_lastCapture->path);
}

void WorkspaceCapture::copyDetails() {
    if (m_lastCapture)
        m_pasteboard.setText(m_lastCapture->facts.toMarkdown());
}

} // namespace sandlark
