/*
 * Takes screenshots and recordings through WorkspaceCapture with a fake simulator, a pasteboard in
 * memory and a virtual clock, but with real files in a temporary folder. A finished capture is a
 * picture or video with a JSON file of facts beside it, and the tests read these back from disk.
 * The fake simulator's log shows which device calls were made and in what order. The tests at the
 * end check file naming, the Markdown and JSON forms of the facts, and the stored settings without
 * a capture.
 */
#include "app/CaptureNaming.h"
#include "app/WorkspaceCapture.h"
#include "core/MemoryDefaultsStore.h"
#include "support/FakeCapturing.h"
#include "support/MemoryPasteboard.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sandlark;
using namespace std::chrono_literals;
using sandlark::testing::FakeCapturing;
using sandlark::testing::MemoryPasteboard;
using sandlark::testing::runSync;

namespace {

const QString udid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");

// The facts file later shows the runtime identifier as "iOS 18.2" and the device type as "iPhone
// 16 Pro".
CaptureSubject phone() {
    SimulatorDevice device{udid, QStringLiteral("iPhone 16 Pro"), QStringLiteral("Booted"),
                           QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-18-2"),
                           QStringLiteral("com.apple.CoreSimulator.SimDeviceType.iPhone-16-Pro"), true};
    return {device, QStringLiteral("https://shop.example/cart"), QStringLiteral("Cart"),
            QStringLiteral("48.85840, 2.29450 (Eiffel Tower)")};
}

// A file that cannot be opened reads as empty, so a missing capture shows up as a failed
// comparison in the test.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WorkspaceCaptureTest : public ::testing::Test {
protected:
    // Starts from the loaded defaults and changes just the folder, so the tests write into the
    // temporary directory and not into the user's capture folder.
    WorkspaceCaptureTest() {
        CaptureSettings settings = CaptureSettings::load(defaults);
        settings.folder = folder();
        capture.setSettings(settings);
    }

    // Only builds the path and does not create the folder, so a capture has to make it.
    QString folder() const { return directory.filePath(QStringLiteral("Sandlark Captures")); }
    // Everything in the capture folder, hidden files included.
    QStringList folderEntries() const {
        // A folder that does not exist gives an empty list, so a capture refused before the folder
        // is made also counts as leaving nothing behind.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Goes through the current settings so that the temporary folder set in the constructor stays
    // in force.
    void setCleanStatusBar(bool clean) {
        CaptureSettings settings = capture.settings();
        settings.cleanStatusBar = clean;
        capture.setSettings(settings);
    }

    // The members are built in this order and destroyed in reverse, so capture, which is given the
    // ones before it, has to stay last.
    QTemporaryDir directory;
    ManualScheduler scheduler;
    FakeCapturing simulator{scheduler};
    MemoryPasteboard pasteboard;
    MemoryDefaultsStore defaults;
    // Tests may change this list at run time; the callback below reads it afresh when it is
    // called.
    QList<CaptureSubject> subjects{phone()};
    // The time of day given here stands still at 09:41:07 and does not move with the scheduler.
    // Captures in one test therefore share a second, and lengths of time have to come from the
    // scheduler.
    WorkspaceCapture capture{
        WorkspaceCapture::Services{simulator, scheduler, pasteboard, defaults, QStringLiteral("1.4.0"),
                                   [] { return QDateTime(QDate(2025, 1, 6), QTime(9, 41, 7), Qt::UTC); }},
        [this](std::optional<QString>) { return subjects; }};
};

} // namespace

TEST_F(WorkspaceCaptureTest, AScreenshotLandsWithItsFactsBesideItAndOnThePasteboard) {
    const WorkspaceCapture::Outcome outcome = runSync(scheduler, capture.takeScreenshot());
    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    ASSERT_EQ(outcome.captures.size(), 1);
    const WorkspaceCapture::Capture& shot = outcome.captures[0];
    const QString base = CaptureNaming::baseName(QDateTime(QDate(2025, 1, 6), QTime(9, 41, 7), Qt::UTC),
                                                 QStringLiteral("iPhone 16 Pro"));
    // The list is sorted by name, so .json comes before .png. Hidden files are listed too, which
    // would reveal a leftover temporary file.
    EXPECT_EQ(folderEntries(), QStringList({base + ".json", base + ".png"})) << "nothing else, nothing hidden";
    EXPECT_EQ(shot.path, QDir(folder()).filePath(base + ".png"));
    EXPECT_EQ(contents(shot.path), QByteArray("\x89PNG picture"));
    EXPECT_EQ(pasteboard.file, shot.path);

    // Reading a missing key gives an empty string, so a fact that was not written fails its
    // comparison below.
    const QJsonObject facts = QJsonDocument::fromJson(contents(shot.factsPath)).object();
    EXPECT_EQ(facts["kind"].toString(), QStringLiteral("screenshot"));
    EXPECT_EQ(facts["file"].toString(), base + ".png");
    EXPECT_EQ(facts["address"].toString(), QStringLiteral("https://shop.example/cart"));
    EXPECT_EQ(facts["pageTitle"].toString(), QStringLiteral("Cart"));
    const QJsonObject device = facts["device"].toObject();
    EXPECT_EQ(device["name"].toString(), QStringLiteral("iPhone 16 Pro"));
    EXPECT_EQ(device["model"].toString(), QStringLiteral("iPhone 16 Pro"));
    EXPECT_EQ(device["udid"].toString(), udid);
    EXPECT_EQ(device["runtime"].toString(), QStringLiteral("iOS 18.2"));
    EXPECT_EQ(facts["location"].toString(), QStringLiteral("48.85840, 2.29450 (Eiffel Tower)"));
    EXPECT_EQ(facts["sandlarkVersion"].toString(), QStringLiteral("1.4.0"));
    EXPECT_EQ(facts["time"].toString(), QStringLiteral("2025-01-06T09:41:07Z"));

    EXPECT_EQ(capture.lastCapture(), shot);
    EXPECT_FALSE(capture.statusIsFailure());
    capture.copyDetails();
    // The details are Markdown, so the dot in the host name is escaped: shop.example becomes
    // shop\.example.
    EXPECT_TRUE(pasteboard.text.contains(QStringLiteral("- Address: https://shop\\.example/cart")))
        << pasteboard.text.toStdString();
    capture.copyLastCapture();
    EXPECT_EQ(pasteboard.file, shot.path);
}

TEST_F(WorkspaceCaptureTest, CapturesInTheSameSecondGetNamesOfTheirOwnThatSortByTime) {
    const WorkspaceCapture::Outcome first = runSync(scheduler, capture.takeScreenshot());
    const WorkspaceCapture::Outcome second = runSync(scheduler, capture.takeScreenshot());
    ASSERT_EQ(first.captures.size(), 1);
    ASSERT_EQ(second.captures.size(), 1);
    EXPECT_NE(first.captures[0].path, second.captures[0].path);
    // chopped(4) takes off ".png", so the number goes between the base name and the extension:
    // "name.png" is followed by "name 2.png".
    EXPECT_EQ(second.captures[0].path, first.captures[0].path.chopped(4) + " 2.png");
    // Two pictures and a facts file for each, so the second capture must not overwrite the first
    // one's facts either.
    EXPECT_EQ(folderEntries().size(), 4);
}

TEST_F(WorkspaceCaptureTest, TheCleanStatusBarIsClearedAfterTheScreenshotWhetherItWorkedOrNot) {
    setCleanStatusBar(true);
    // The working round has to come first, because the failure is set on the simulator that both
    // rounds share.
    for (const bool fails : {false, true}) {
        simulator.log.clear();
        if (fails)
            simulator.screenshotFailure = SimulatorControlError::commandFailed("xcrun simctl io", 1, "it broke");
        const WorkspaceCapture::Outcome outcome = runSync(scheduler, capture.takeScreenshot());
        EXPECT_EQ(outcome.failure.has_value(), fails);
        // The clear has to follow a failed screenshot as well, or the device would be left with
        // the overridden status bar.
        EXPECT_EQ(simulator.log, QStringList({"override " + udid, "screenshot " + udid, "clear " + udid}));
    }
    setCleanStatusBar(false);
    simulator.log.clear();
    (void)runSync(scheduler, capture.takeScreenshot());
    // With the setting off the status bar is not touched: there is neither an override nor a
    // clear, which could wipe an override set by someone else.
    EXPECT_EQ(simulator.log, QStringList({"screenshot " + udid}));
}

TEST_F(WorkspaceCaptureTest, AFailedScreenshotSaysWhyInPlainWordsAndLeavesNothingBehind) {
    // An ordinary file takes the place of a parent folder, so making "a file/captures" fails in
    // the file system itself.
    QFile regular(directory.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    // toolSays makes the simulator fail with that text, and folder replaces the capture folder for
    // one call. The expected text is a part of the message: code=405 becomes advice to start the
    // workspace, code 28 becomes a full disk, and unknown words are passed on after "the simulator
    // said:".
    const struct {
        const char* name;
        std::optional<QString> toolSays;
        std::optional<QString> folder;
        const char* expected;
    } cases[] = {
        {"not booted", "An error was encountered processing the command (domain=com.apple.CoreSimulator.SimError, "
                       "code=405):\nUnable to lookup in current state: Shutdown",
         std::nullopt, "iPhone 16 Pro is not booted; start the workspace first"},
        {"disk full", "Error Domain=NSPOSIXErrorDomain Code=28 \"No space left on device\"", std::nullopt, "is full"},
        {"folder under a file", std::nullopt, directory.filePath(QStringLiteral("a file/captures")),
         "cannot be written to"},
        {"the tool's own words", "Something odd happened", std::nullopt, "the simulator said: Something odd happened"},
    };
    for (const auto& c : cases) {
        simulator.log.clear();
        // The cases share one simulator, so without this reset the folder case would also carry
        // the failure of the full disk before it.
        simulator.screenshotFailure.reset();
        if (c.toolSays)
            simulator.screenshotFailure = SimulatorControlError::commandFailed("xcrun simctl io", 1, *c.toolSays);
        const WorkspaceCapture::Outcome outcome = runSync(scheduler, capture.takeScreenshot(std::nullopt, c.folder));
        ASSERT_TRUE(outcome.failure) << c.name;
        EXPECT_TRUE(outcome.failure->contains(QLatin1String(c.expected))) << c.name << ": " << outcome.failure->toStdString();
        EXPECT_TRUE(outcome.captures.isEmpty()) << c.name;
        EXPECT_TRUE(folderEntries().isEmpty()) << c.name << ": " << folderEntries().join(", ").toStdString();
        // The same words go to the caller and to the status, so neither can tell a different
        // story.
        EXPECT_EQ(capture.statusMessage(), *outcome.failure) << c.name;
        EXPECT_TRUE(capture.statusIsFailure()) << c.name;
        // The pasteboard is changed by a finished capture alone, so a failure does not cost the
        // user what was copied before.
        EXPECT_TRUE(pasteboard.file.isEmpty()) << c.name;
        // A folder that cannot be written to is found out before the device is asked.
        EXPECT_EQ(simulator.log.isEmpty(), !c.toolSays) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(directory.filePath(QStringLiteral("a file/captures"))));
}

TEST_F(WorkspaceCaptureTest, NoDeviceMeansNoCapture) {
    // The subjects are asked for again at each request, so emptying the list after the setup is
    // enough.
    subjects.clear();
    const WorkspaceCapture::Outcome shot = runSync(scheduler, capture.takeScreenshot());
    ASSERT_TRUE(shot.failure);
    EXPECT_TRUE(shot.failure->contains(QStringLiteral("no device"))) << shot.failure->toStdString();
    const WorkspaceCapture::Outcome recording = runSync(scheduler, capture.startRecording());
    EXPECT_TRUE(recording.failure);
    EXPECT_FALSE(capture.isRecording());
    // Both requests are refused before the simulator is called.
    EXPECT_TRUE(simulator.log.isEmpty());
}

TEST_F(WorkspaceCaptureTest, ARecordingStoppedAfterTwoSecondsIsFinishedAndKeptWithItsFacts) {
    const WorkspaceCapture::Outcome started = runSync(scheduler, capture.startRecording());
    ASSERT_FALSE(started.failure);
    EXPECT_TRUE(capture.isRecording());
    // The fake recorder writes one frame per second, so two seconds give the two frames compared
    // below.
    scheduler.advance(2s);
    EXPECT_EQ(capture.recordingElapsed(), Scheduler::Duration(2s));
    const QStringList during = folderEntries();
    // There is one file and no facts beside it yet; the facts are written once the recording is
    // finished.
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during[0].startsWith(QLatin1Char('.'))) << "hidden while it is being written";

    const WorkspaceCapture::Outcome stopped = runSync(scheduler, capture.stopRecording());
    ASSERT_FALSE(stopped.failure) << stopped.failure->toStdString();
    ASSERT_EQ(stopped.captures.size(), 1);
    EXPECT_FALSE(capture.isRecording());
    // The elapsed time goes back to zero instead of staying at the length of the last recording.
    EXPECT_EQ(capture.recordingElapsed(), Scheduler::Duration::zero());
    // The closing "end" shows that the recorder was allowed to finish its file before the capture
    // was reported.
    EXPECT_EQ(contents(stopped.captures[0].path), QByteArray("start frame frame end"));
    EXPECT_TRUE(stopped.captures[0].path.endsWith(QLatin1String("iPhone 16 Pro.mp4")));
    const QJsonObject facts = QJsonDocument::fromJson(contents(stopped.captures[0].factsPath)).object();
    EXPECT_EQ(facts["kind"].toString(), QStringLiteral("recording"));
    // The fixture's time of day stands still, so these two seconds can only have been measured by
    // the scheduler.
    EXPECT_DOUBLE_EQ(facts["durationSeconds"].toDouble(), 2.0);
    EXPECT_EQ(folderEntries().size(), 2);
    EXPECT_EQ(capture.lastCapture(), stopped.captures[0]);
}

TEST_F(WorkspaceCaptureTest, ARecordingStopsByItselfAtTheLimit) {
    CaptureSettings settings = capture.settings();
    EXPECT_EQ(settings.recordingLimit, std::chrono::seconds(300)) << "five minutes unless set";
    // Set before the start, so that the limit already holds when the recording begins.
    settings.recordingLimit = 30s;
    capture.setSettings(settings);
    (void)runSync(scheduler, capture.startRecording());
    // One second short of the limit, to show that the recording does not stop early.
    scheduler.advance(29s);
    EXPECT_TRUE(capture.isRecording());
    scheduler.advance(1s);
    // Reaching the limit starts the stop, but the file still has to be finished, so the scheduler
    // runs on until the recording is over.
    scheduler.runUntil([this] { return !capture.isRecording(); });
    EXPECT_FALSE(capture.isRecording());
    // Nobody called stopRecording here, so the result has to be fetched from lastCapture().
    ASSERT_TRUE(capture.lastCapture());
    const QByteArray recorded = contents(capture.lastCapture()->path);
    EXPECT_TRUE(recorded.startsWith("start ") && recorded.endsWith(" end")) << recorded.toStdString();
    EXPECT_DOUBLE_EQ(*capture.lastCapture()->facts.durationSeconds, 30.0);
}

TEST_F(WorkspaceCaptureTest, AStopRightAfterTheStartWaitsForTheRecorderToMakeItsFile) {
    // The recorder makes its file 300 ms after the start, so the stop below arrives while there is
    // nothing to finish yet. It has to wait for the file, or the capture would be lost.
    simulator.recorderStartDelay = 300ms;
    (void)runSync(scheduler, capture.startRecording());
    const WorkspaceCapture::Outcome stopped = runSync(scheduler, capture.stopRecording());
    ASSERT_FALSE(stopped.failure) << stopped.failure->toStdString();
    ASSERT_EQ(stopped.captures.size(), 1);
    // The file is complete but has no frame, because less than a second was recorded.
    EXPECT_EQ(contents(stopped.captures[0].path), QByteArray("start end"));
}

TEST_F(WorkspaceCaptureTest, TwoStopsAtOnceBothWaitForTheFinishedFileAndOneReportsIt) {
    (void)runSync(scheduler, capture.startRecording());
    std::optional<WorkspaceCapture::Outcome> first;
    std::optional<WorkspaceCapture::Outcome> second;
    TaskScope scope;
    // Takes what it needs as parameters, which are copied into the coroutine, because captures
    // would live in the lambda object and not in the coroutine.
    auto store = [](Task<WorkspaceCapture::Outcome> task, std::optional<WorkspaceCapture::Outcome>* out) -> Task<void> {
        WorkspaceCapture::Outcome outcome = co_await std::move(task);
        out->emplace(std::move(outcome));
    };
    (void)scope.spawn(store(capture.stopRecording(), &first));
    (void)scope.spawn(store(capture.stopRecording(), &second));
    // Both stops are under way before the clock moves, so the second meets a recording that is
    // already being stopped.
    scheduler.runUntil([&] { return first && second; });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->captures.size(), 1);
    // The second caller waits as well but gets an empty list, so one recording is not counted as
    // two captures. The log line below shows that the recorder was finished once.
    EXPECT_TRUE(second->captures.isEmpty());
    EXPECT_EQ(simulator.log.count("finished " + udid), 1);
}

TEST_F(WorkspaceCaptureTest, ARecordingThatFailsLeavesNoFileAndSaysWhy) {
    // atStart picks the place of the failure: the recorder refuses to start, or it starts and then
    // ends without being asked.
    const struct {
        const char* name;
        bool atStart;
    } cases[] = {{"refused at once", true}, {"ended by itself", false}};
    for (const auto& c : cases) {
        // Both failures are cleared because the cases share one simulator, and a refusal left from
        // the first case would hide the second.
        simulator.recordingFailure.reset();
        simulator.endsByItself.reset();
        // This text has no "code=405", unlike the screenshot case, and must still be understood as
        // a device that is not booted.
        const SimulatorControlError failure = SimulatorControlError::commandFailed(
            "xcrun simctl io", 149, "Unable to lookup in current state: Shutdown");
        (c.atStart ? simulator.recordingFailure : simulator.endsByItself) = failure;
        (void)runSync(scheduler, capture.startRecording());
        // Gives the recorder time to end by itself in the second case; no stop is requested in
        // either.
        scheduler.advance(2s);
        EXPECT_FALSE(capture.isRecording()) << c.name;
        // The failure is read from the status, because a recording that ends by itself has no
        // waiting caller to tell.
        EXPECT_TRUE(capture.statusIsFailure()) << c.name;
        EXPECT_TRUE(capture.statusMessage().contains(QStringLiteral("is not booted"))) << c.name;
        EXPECT_TRUE(folderEntries().isEmpty()) << c.name << ": " << folderEntries().join(", ").toStdString();
    }
}

TEST_F(WorkspaceCaptureTest, OnlyOneRecordingAtATime) {
    (void)runSync(scheduler, capture.startRecording());
    const WorkspaceCapture::Outcome again = runSync(scheduler, capture.startRecording());
    EXPECT_TRUE(again.failure);
    // The second start is refused before it reaches the simulator, and the stop below shows that
    // the first recording went on undisturbed.
    EXPECT_EQ(simulator.log.count("record " + udid), 1);
    const WorkspaceCapture::Outcome stopped = runSync(scheduler, capture.stopRecording());
    EXPECT_EQ(stopped.captures.size(), 1);
    // With no recording left to stop, the request is reported as a failure.
    const WorkspaceCapture::Outcome nothing = runSync(scheduler, capture.stopRecording());
    EXPECT_TRUE(nothing.failure);
}

TEST(CaptureNaming, DeviceNamesAreMadeSafeForEveryFileSystem) {
    // Separators, reserved signs and control characters become hyphens, and leading dots go, so
    // "../../etc/passwd" turns into "..-..-etc-passwd" and then "-..-etc-passwd". A name with
    // nothing left becomes "Device". The limit is 60 UTF-16 units: 59 letters and an emoji of two
    // units make 61, and the emoji is dropped whole instead of being split.
    const struct {
        QString name;
        QString safe;
    } cases[] = {
        {"iPhone 16 Pro", "iPhone 16 Pro"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
        {"tab\there\nnew", "tab-here-new"},
        {"...", "Device"},
        {"", "Device"},
        {"  spaced   out  ", "spaced out"},
        {QString(70, QLatin1Char('x')), QString(60, QLatin1Char('x'))},
        {QString(59, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x93\xB1"), QString(59, QLatin1Char('x'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureNaming::fileSafeName(c.name), c.safe) << c.name.toStdString();
}

TEST(CaptureNaming, NamesSortByTime) {
    // Hour, minute and second have one digit each, so the name must pad them to 09.05.07; without
    // padding, 9 would sort after 10.
    const QDateTime early(QDate(2025, 1, 6), QTime(9, 5, 7), Qt::UTC);
    // The device names run against the clock: by time the order is Z, A, B, so a sort led by the
    // device name would give A, B, Z and fail. The forty days also move the date from January to
    // February.
    const QStringList names{CaptureNaming::baseName(early.addSecs(3600 * 24 * 40), "B"),
                            CaptureNaming::baseName(early.addSecs(1), "A"), CaptureNaming::baseName(early, "Z")};
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({names[2], names[1], names[0]}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d at \\d\\d\\.\\d\\d\\.\\d\\d Z$"))
                    .match(names[2])
                    .hasMatch())
        << names[2].toStdString();
}

TEST(CaptureFacts, MarkdownShowsOtherProgramsTextsAsPlainText) {
    CaptureFacts facts;
    facts.subject = phone();
    // Unescaped, this title would show as bold text, a link and, after the line break, a heading.
    // The expected line has a backslash before each sign and a space for the break, so the title
    // stays inside its list item.
    facts.subject.pageTitle = QStringLiteral("**Sale** [click](javascript:x)\n# Heading");
    facts.file = QStringLiteral("shot.png");
    facts.time = QDateTime(QDate(2025, 1, 6), QTime(9, 41, 7), Qt::UTC);
    const QString markdown = facts.toMarkdown();
    EXPECT_TRUE(markdown.contains(QStringLiteral("- Page title: \\*\\*Sale\\*\\* \\[click\\]\\(javascript:x\\) \\# Heading\n")))
        << markdown.toStdString();
    facts.subject.location.reset();
    EXPECT_TRUE(facts.toMarkdown().contains(QStringLiteral("- Location: none")));
    // isNull() is false for a missing key, so the JSON has to hold "location" with an explicit
    // null.
    EXPECT_TRUE(facts.toJson()["location"].isNull());
}

TEST(CaptureSettings, MissingOrUnusableValuesReadAsTheDefaults) {
    MemoryDefaultsStore store;
    const CaptureSettings fresh = CaptureSettings::load(store);
    EXPECT_EQ(fresh.folder, CaptureSettings::defaultFolder());
    EXPECT_FALSE(fresh.cleanStatusBar);
    EXPECT_EQ(fresh.recordingLimit, CaptureSettings::defaultRecordingLimit);
    // Both unusable values stay in the store and are replaced on loading: a limit of -3 seconds
    // and a folder of spaces read as the defaults.
    store.setValue("captureRecordingLimitSeconds", -3);
    store.setValue("captureFolder", "   ");
    EXPECT_EQ(CaptureSettings::load(store), fresh);
    // The flag and the limit differ from their defaults of false and 300 s, so a value that save()
    // or load() left out would show.
    const CaptureSettings chosen{"/tmp/shots", true, std::chrono::seconds(42)};
    chosen.save(store);
    EXPECT_EQ(CaptureSettings::load(store), chosen);
}
