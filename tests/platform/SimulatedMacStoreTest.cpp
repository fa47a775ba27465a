/*
 * Exercises the JSON file that holds a simulated Mac's state: which files can be read, when a
 * change is noticed, how the file is replaced, and which numbers and member names are accepted.
 * The fixture gives each test a fresh temporary folder, and apart from the first test the stores
 * are all built on one path in it, so what one store or a plain file write puts there must show
 * through the others. Where a read has to fail, readFailure turns its exception into text to
 * compare; elsewhere the tests use read, current, write and update directly.
 */
#include "platform/simulated/SimulatedMacStore.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedScreenList.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <future>
#include <latch>
#include <thread>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace sandlark;

namespace {

// Tests dereference the result of device(iPhonePro) without a check, so the default state must
// contain a device with this identifier.
const QString iPhonePro = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");

class SimulatedMacStoreTest : public ::testing::Test {
protected:
    // Nothing exists at this path until a test writes it. The folder goes with the fixture, and
    // whatever was left in it goes too.
    QString path() const { return directory.filePath(QStringLiteral("mac.json")); }
    // Overwrites the file in place, so an existing file keeps its inode, unlike the renames
    // further down. A failed ASSERT returns only from this helper: the failure is recorded, but
    // the calling test goes on.
    void writeFile(const QByteArray& bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Gives the file the same modification time, whatever was written since.
    void setModificationTime(const timeval& time)
    {
        // utimes takes the access time first and the modification time second; both get the same
        // value.
        const timeval times[2] = {time, time};
        ASSERT_EQ(::utimes(QFile::encodeName(path()).constData(), times), 0);
    }
    // Gives the message of a failed read, or nothing when the read succeeds. Only
    // SimulatedStateError is caught, so another exception still fails the test.
    std::optional<QString> readFailure(const SimulatedMacStore& store)
    {
        try {
            store.read();
        } catch (const SimulatedStateError& error) {
            return error.description();
        }
        return std::nullopt;
    }

    QTemporaryDir directory;
};

TEST_F(SimulatedMacStoreTest, OnlyARegularFileOfBoundedSizeIsAState)
{
    // A plain open of a FIFO for reading blocks until a writer opens the other end, so a store
    // that did that before looking at the file's type would hang here instead of failing.
    const QString fifo = directory.filePath(QStringLiteral("fifo.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = directory.filePath(QStringLiteral("zero.json"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroLink));
    const QString huge = directory.filePath(QStringLiteral("huge.json"));
    {
        // Sparse: past the bound without taking the space.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over is the smallest size that must be refused, which also catches a comparison
        // that is off by one.
        ASSERT_TRUE(file.resize(SimulatedMacStore::maximumFileBytes + 1));
    }
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"a FIFO without a writer (must not wait for one)", fifo, "not a regular file"},
        {"a link to /dev/zero (must not read it forever)", zeroLink, "not a regular file"},
        {"a folder", directory.path(), "not a regular file"},
        {"a file past the bound", huge, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulatedMacStore store(c.path);
        const std::optional<QString> failure = readFailure(store);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(QLatin1String(c.reason))) << failure->toStdString();
        // The message has to name the path as it was given: for the link that is zero.json, not
        // the device it leads to.
        EXPECT_TRUE(failure->contains(c.path)) << failure->toStdString();
        // Everywhere an unreadable state file: a Mac where nothing runs, and nothing written.
        SimulatedAccessibility accessibility(store);
        EXPECT_FALSE(accessibility.isProcessTrusted());
        EXPECT_TRUE(SimulatedScreenList(store).screens().isEmpty());
    }
    // isFile is false for a FIFO, so this would fail if one of the reads above had put a regular
    // state file in its place. The size check below does the same for the large file.
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO is left as it was";
    EXPECT_EQ(QFileInfo(huge).size(), SimulatedMacStore::maximumFileBytes + 1);
}

TEST_F(SimulatedMacStoreTest, AChangeIsSeenEvenWithTheSameSizeAndModificationTime)
{
    const SimulatedMacStore store(path());
    // The copy is made before the file exists, so what it returns later can only come from a later
    // read, its own or one shared with store.
    SimulatedMacStore copy = store;
    writeFile(R"({"accessibilityTrusted": true,  "xcodeInstalled": false})");
    timeval fixed{};
    ASSERT_EQ(::gettimeofday(&fixed, nullptr), 0);
    setModificationTime(fixed);
    EXPECT_TRUE(store.read().accessibilityTrusted);
    EXPECT_FALSE(copy.read().xcodeInstalled);

    // The spaces keep the length equal: "true," with two spaces and "false," with one are seven
    // characters each, and "false}" and "true }" are six each. With the modification time put back
    // as well, neither size nor time gives the change away.
    writeFile(R"({"accessibilityTrusted": false, "xcodeInstalled": true })");
    setModificationTime(fixed);
    EXPECT_FALSE(store.read().accessibilityTrusted);
    EXPECT_TRUE(copy.read().xcodeInstalled) << "copies of a store share what they read, never a stale state";
}

TEST_F(SimulatedMacStoreTest, TheParsedStateIsSharedUntilTheFileChanges)
{
    SimulatedMacStore store(path());
    const SimulatedMacStore copy = store;
    SimulatedMacState state = SimulatedMacState::defaults();
    state.safariRunning = true;
    store.write(state);
    // Pointers are compared here, not contents: the same object means that nothing was parsed
    // again. Holding on to first also keeps its address from being reused, which could make a new
    // state look like the old one.
    const std::shared_ptr<const SimulatedMacState> first = store.current();
    EXPECT_EQ(store.current(), first) << "an unchanged file is not parsed again";
    EXPECT_EQ(copy.current(), first) << "copies share what was read";
    EXPECT_TRUE(first->safariRunning);

    // Each kind of change, and a write that changes nothing.
    const struct {
        const char* name;
        // The changes run in order on one file, so each case starts from what the one before it
        // left, and a case cannot be moved without checking the expectations around it.
        std::function<void()> change;
        bool safariRunning;
        // Whether current must return a different object than it did after the previous case. The
        // last two cases both expect safariRunning to be false, so there only this value shows
        // that the removal was noticed.
        bool newState;
    } cases[] = {
        {"a write of the same state", [&] { store.write(state); }, true, false},
        {"a change through a copy",
         [&] { SimulatedMacStore(copy).update([](SimulatedMacState& s) { s.safariRunning = false; }); }, false, true},
        {"a file written in place by hand", [&] { writeFile(R"({"safariRunning": true})"); }, true, true},
        {"a file replaced by hand",
         [&] {
             // Renaming a new file over the old one changes the inode, while the case before
             // changed the contents of the same inode. The store has to notice both.
             const QString beside = path() + QStringLiteral(".new");
             QFile file(beside);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(R"({"safariRunning": false})");
             file.close();
             ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path()).constData()), 0);
         },
         false, true},
        {"a file removed", [&] { ASSERT_TRUE(QFile::remove(path())); }, false, true},
    };
    std::shared_ptr<const SimulatedMacState> before = first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const std::shared_ptr<const SimulatedMacState> after = store.current();
        EXPECT_EQ(after->safariRunning, c.safariRunning);
        EXPECT_EQ(after != before, c.newState);
        // A second call without a change must return the same object, so a newly parsed state has
        // to be kept and not built again for each caller.
        EXPECT_EQ(store.current(), after);
        before = after;
    }
}

TEST_F(SimulatedMacStoreTest, SeparateStoresSeeEachOthersChangesAtOnceWhateverTheirSize)
{
    // Two stores that share nothing, as two processes do: changes of the same size, each well within the file
    // system's clock tick of the one before, each seen by the other store at once.
    const SimulatedMacStore first(path());
    const SimulatedMacStore second(path());
    // A third store writes the starting state, so neither first nor second has seen it yet. Its
    // trustPromptsShown must be 0, which round 1 expects as round - 1.
    SimulatedMacStore(path()).write(SimulatedMacState::defaults());
    // The counter goes from 0 to 6 here and to 7 below. It stays a single digit, which is what
    // keeps the text the same length.
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds write through first and read through second, even rounds the other way round.
        // The writer is a copy because first and second are const; it shares with its original,
        // not with the reader.
        SimulatedMacStore writer = round % 2 ? first : second;
        const SimulatedMacStore& reader = round % 2 ? second : first;
        // This read matters beyond its check: it leaves the reader holding the old state, so a
        // stale answer would show in the read after the change. In round 3, second reads 2 here
        // and must read 3 below.
        EXPECT_EQ(reader.read().trustPromptsShown, round - 1);
        writer.update([round](SimulatedMacState& state) { state.trustPromptsShown = round; });
        EXPECT_EQ(reader.read().trustPromptsShown, round);
        EXPECT_EQ(writer.read().trustPromptsShown, round);
    }

    // A file put in place by hand right after a store's write, of the same size.
    SimulatedMacState byHand = first.read();
    byHand.trustPromptsShown = 7;
    const QString beside = path() + QStringLiteral(".new");
    {
        // The block closes the file before the rename. Without it, buffered bytes might not be
        // written yet and a reader could find an incomplete state under the final name.
        QFile file(beside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(byHand.toJson());
    }
    ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path()).constData()), 0);
    EXPECT_EQ(first.read().trustPromptsShown, 7);
    EXPECT_EQ(second.read().trustPromptsShown, 7);
}

TEST_F(SimulatedMacStoreTest, ABootThatHasEndedIsSeenWithoutAChangeOfTheFile)
{
    SimulatedMacStore store(path());
    SimulatedMacState state = SimulatedMacState::defaults();
    // phone and other are references into state, so setting their members changes what is written.
    // The list of devices must not grow or shrink while they are in use.
    SimulatedDevice& phone = *state.device(iPhonePro);
    phone.state = QStringLiteral("Booting");
    // One millisecond ago, so this boot is already over when the file is read, although the state
    // passed to write still says Booting.
    phone.bootCompletesAtMs = SimulatedMacStore::nowMs() - 1;
    // Takes a device other than phone: index 1 when phone is at 0, otherwise index 0. The default
    // state therefore needs at least two devices.
    SimulatedDevice& other = state.devices[state.devices.indexOf(phone) == 0 ? 1 : 0];
    other.state = QStringLiteral("Booting");
    // 3,600,000 ms is an hour ahead, far longer than the test runs, so this device must still be
    // booting and shows that only boots whose time has passed are completed.
    other.bootCompletesAtMs = SimulatedMacStore::nowMs() + 3'600'000;
    store.write(state);
    const std::shared_ptr<const SimulatedMacState> read = store.current();
    EXPECT_EQ(read->device(iPhonePro)->state, QStringLiteral("Booted"));
    EXPECT_EQ(read->device(other.udid)->state, QStringLiteral("Booting"));
}

TEST_F(SimulatedMacStoreTest, AWriteReplacesTheFileWholeAndLeavesNothingBeside)
{
    SimulatedMacStore store(path());
    SimulatedMacState state = SimulatedMacState::defaults();
    state.safariRunning = true;
    store.write(state);
    // The change is applied to the state already in the file, so safariRunning from the write
    // above must survive it.
    store.update([](SimulatedMacState& changed) { changed.device(iPhonePro)->state = QStringLiteral("Booted"); });

    EXPECT_TRUE(store.read().safariRunning);
    EXPECT_EQ(store.read().device(iPhonePro)->state, QStringLiteral("Booted"));
    // entryList sorts by name, so the order is fixed. The lock file is expected to stay; a
    // temporary file left under a visible name would add a third entry.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("mac.json"), QStringLiteral("mac.json.lock")}));
    // A temporary file that is private to its owner, such as QTemporaryFile creates, keeps its
    // permissions when renamed. The finished file must still be readable by others.
    EXPECT_TRUE(QFileInfo(path()).permissions().testFlag(QFileDevice::ReadOther));
}

TEST_F(SimulatedMacStoreTest, AReadNeverWaitsForAChangeInProgress)
{
    SimulatedMacStore store(path());
    store.write(SimulatedMacState::defaults());
    // The latch reports that the change has begun, and the promise keeps its callback from
    // returning until the test has tried to read. The read is thus sure to fall in the middle of
    // the change.
    std::latch changing(1);
    std::promise<void> finish;
    std::thread changer([&] {
        store.update([&](SimulatedMacState& state) {
            state.safariRunning = true;
            changing.count_down();
            finish.get_future().wait();
        });
    });
    changing.wait();
    // Only a guard: the read answers at once unless it waits for the lock the change holds.
    auto read = std::async(std::launch::async, [&store] { return store.read().safariRunning; });
    const bool answered = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // The change is released and its thread joined before an assertion can leave the test.
    // Destroying a thread that is still joinable ends the whole program, and the future from
    // std::async waits for its read when destroyed, which would hang if that read needed the lock.
    finish.set_value();
    changer.join();
    ASSERT_TRUE(answered) << "the read waited for the change";
    // The callback had already set safariRunning before the read began, so false here means that a
    // change stays invisible until it is finished.
    EXPECT_FALSE(read.get()) << "the state before the change";
    EXPECT_TRUE(store.read().safariRunning) << "the state after it";
}

TEST_F(SimulatedMacStoreTest, FramesAreKeptWithinASaneRange)
{
    writeFile(R"({
        "safariRunning": true,
        "safariWindowPosition": {"x": 5e9, "y": -1e300},
        "safariWindowSize": {"width": 1e300, "height": -20},
        "screens": [{"name": "Huge", "frame": {"x": -5e9, "y": 0, "width": 1e300, "height": 900}}],
        "devices": [{"udid": "D", "name": "iPhone", "runtime": "com.apple.CoreSimulator.SimRuntime.iOS-18-2",
                     "windowPosition": {"x": 1e300, "y": 12.5}, "windowSize": {"width": 402, "height": 5e9}}]
    })");
    const SimulatedMacState state = SimulatedMacStore(path()).read();
    const double limit = simulatedGeometryLimit;
    // Numbers out of range are moved to the nearest limit, not refused: 5e9 becomes limit and
    // -1e300 becomes -limit.
    EXPECT_EQ(state.safariWindowPosition, (Point{limit, -limit}));
    // Sizes have zero as their lower bound, so a height of -20 becomes 0, where a coordinate of
    // -20 would be within range.
    EXPECT_EQ(state.safariWindowSize, (Size{limit, 0}));
    ASSERT_EQ(state.screens.size(), 1);
    EXPECT_EQ(state.screens.first().frame, (Rect{-limit, 0, limit, 900}));
    // The file gives no visibleFrame, so it follows the frame, and it must be the limited frame
    // and not the numbers as written.
    EXPECT_EQ(state.screens.first().visibleFrame, state.screens.first().frame);
    ASSERT_EQ(state.devices.size(), 1);
    EXPECT_EQ(state.devices.first().windowPosition, (Point{limit, 12.5}));
    EXPECT_EQ(state.devices.first().windowSize, (Size{402, limit}));
}

TEST_F(SimulatedMacStoreTest, DevicesReadWithoutAWindowPositionStandApart)
{
    writeFile(R"({
        "devices": [{"udid": "A", "name": "iPhone 16", "runtime": "com.apple.CoreSimulator.SimRuntime.iOS-18-2"},
                    {"udid": "B", "name": "iPhone 16 Pro", "runtime": "com.apple.CoreSimulator.SimRuntime.iOS-18-2",
                     "windowPosition": {"x": 10, "y": 20}},
                    {"udid": "C", "name": "iPad Air", "runtime": "com.apple.CoreSimulator.SimRuntime.iOS-18-2"}]
    })");
    const SimulatedMacState state = SimulatedMacStore(path()).read();
    ASSERT_EQ(state.devices.size(), 3);
    EXPECT_EQ(state.devices[0].windowPosition, SimulatedMacState::defaultWindowPosition(0));
    EXPECT_EQ(state.devices[1].windowPosition, (Point{10, 20})) << "a position given is kept";
    // The default depends on the place in the list, not on how many devices lacked a position: C
    // is the second without one but gets the position for index 2.
    EXPECT_EQ(state.devices[2].windowPosition, SimulatedMacState::defaultWindowPosition(2));
    EXPECT_NE(state.devices[0].windowPosition, state.devices[2].windowPosition);
}

TEST_F(SimulatedMacStoreTest, FramesSetThroughAccessibilityAreKeptWithinTheRangeToo)
{
    SimulatedMacStore store(path());
    SimulatedMacState state = SimulatedMacState::defaults();
    state.safariRunning = true;
    store.write(state);
    SimulatedAccessibility accessibility(store);
    const AccessibilityElement browser = SimulatedAccessibility::elementFor(QStringLiteral("safari/window/browser"));

    EXPECT_TRUE(accessibility.setAttributeValue(browser, QStringLiteral("AXPosition"), Point{1e300, -5e9}));
    EXPECT_TRUE(accessibility.setAttributeValue(browser, QStringLiteral("AXSize"), Size{5e9, 300}));
    // NaN compares false with every number, so limiting it with comparisons gives no dependable
    // result. It is refused, and the size set just before has to remain, as the last check
    // confirms.
    EXPECT_FALSE(accessibility.setAttributeValue(browser, QStringLiteral("AXSize"), Size{std::nan(""), 300}));

    EXPECT_EQ(store.read().safariWindowPosition, (Point{simulatedGeometryLimit, -simulatedGeometryLimit}));
    EXPECT_EQ(store.read().safariWindowSize, (Size{simulatedGeometryLimit, 300}));
}

} // namespace

namespace {

TEST_F(SimulatedMacStoreTest, AnUnknownMemberMakesTheStateUnreadableAndNamesTheNearestKnownOne)
{
    const struct {
        QByteArray json;
        // The start of the expected message. A nested member is named with its path, as in
        // devices.stat, while the suggestion is the bare name.
        QString says;
    } cases[] = {
        {R"({"accessibilityTrused": false})",
         "The simulated Mac's state has an unknown member \u201CaccessibilityTrused\u201D "
         "(did you mean accessibilityTrusted?)."},
        {R"({"devices": [{"udid": "X", "stat": "Booted"}]})",
         "The simulated Mac's state has an unknown member \u201Cdevices.stat\u201D (did you mean state?)."},
        {R"({"safariWindowPosition": {"x": 1, "z": 2}})",
         "The simulated Mac's state has an unknown member \u201CsafariWindowPosition.z\u201D (did you mean x?)."},
        {R"({"colourScheme": "dark"})", "The simulated Mac's state has an unknown member \u201CcolourScheme\u201D."},
    };
    for (const auto& testCase : cases) {
        writeFile(testCase.json);
        const std::optional<QString> failure = readFailure(SimulatedMacStore(path()));
        ASSERT_TRUE(failure.has_value()) << testCase.json.toStdString();
        // The colourScheme text has its full stop right after the closing quotation mark, so a
        // suggestion, which would put a bracket there, makes this fail.
        EXPECT_TRUE(failure->startsWith(testCase.says)) << failure->toStdString();
    }
}

TEST_F(SimulatedMacStoreTest, EveryMemberItWritesReadsBack)
{
    SimulatedMacState state = SimulatedMacState::defaults();
    // The parts added here give toJson more members to write. If it wrote one that the reader does
    // not know, the read would fail as it does for a misspelt name. The first device must exist.
    state.devices[0].route = SimulatedRoute{};
    state.devices[0].location = QStringLiteral("1,2");
    state.devices[0].pages.append(SimulatedPage{});
    state.inspectorWindows.append(SimulatedInspectorWindow{});
    state.faults.append(SimulatedFault{});
    writeFile(state.toJson());
    EXPECT_EQ(readFailure(SimulatedMacStore(path())), std::nullopt);
}

} // namespace
