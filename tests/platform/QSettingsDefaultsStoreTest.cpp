/*
 * Checks the settings store over real INI files, from single values up to the repositories and the
 * background writer that use it. A restart is played by making a new store on the same file, and a
 * second running instance by reaching that file through another path. The later tests rest on one
 * rule: a change reads the file's current state and writes the result back under a lock, so what
 * another instance saved is kept. When the lock is held elsewhere a direct change gives up after a
 * short wait, while the writer holds its changes back until the lock is free.
 */
#include "platform/qt/QSettingsDefaultsStore.h"
#include "core/LocationRepository.h"
#include "core/ProfileRepository.h"
#include "core/Scheduler.h"
#include "core/SettingsWriter.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace sandlark;

namespace {

// GoogleTest makes a new fixture for each test, so each one starts with an empty folder, which is
// removed with the fixture.
struct QSettingsDefaultsStoreTest : testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("defaults.ini")); }

    std::unique_ptr<QSettings> settings() const { return std::make_unique<QSettings>(path(), QSettings::IniFormat); }
    // Each call makes a store with a QSettings of its own. Used as a temporary, it is destroyed at
    // the end of the statement, and QSettings writes its pending changes then.
    QSettingsDefaultsStore store() const { return QSettingsDefaultsStore(settings()); }
};

} // namespace

TEST_F(QSettingsDefaultsStoreTest, DataValuesSurviveANewStoreOnTheSameFile)
{
    // The third value begins like the marker QSettings itself puts around byte arrays in an INI
    // file. Its length is given because a zero byte inside would otherwise end it: 13 characters,
    // 5 more bytes and the literal's closing zero make 19.
    const QByteArray values[] = {
        R"({"pageURL":"http://localhost:3000","name":"Caf\u00e9"})",
        "[]",
        QByteArray("@ByteArray(x)\0\xff\n=;", 19),
        QByteArray(),
    };
    for (const QByteArray& value : values) {
        store().setData(QStringLiteral("favoriteLocations"), value);
        // The empty value must come back as an empty value; an absent one would not compare equal
        // to it.
        EXPECT_EQ(store().data(QStringLiteral("favoriteLocations")), value);
    }
}

TEST_F(QSettingsDefaultsStoreTest, MissingKeysAndValuesOfOtherKindsReadAsNone)
{
    {
        // The inner scope destroys this QSettings, and so writes the values out, before the store
        // is opened.
        QSettings raw(path(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("text"), QStringLiteral("[1,2]"));
        raw.setValue(QStringLiteral("number"), 3);
        raw.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    const QSettingsDefaultsStore defaults = store();
    // The text would pass as JSON but still reads as none: the kind of the stored value decides,
    // not its content.
    for (const char* key : {"missing", "text", "number", "list", ""})
        EXPECT_EQ(defaults.data(QString::fromLatin1(key)), std::nullopt) << key;
}

TEST_F(QSettingsDefaultsStoreTest, RemoveDeletesOnlyThatKey)
{
    QSettingsDefaultsStore defaults = store();
    defaults.setData(QStringLiteral("a"), "1");
    defaults.setData(QStringLiteral("b"), "2");
    defaults.remove(QStringLiteral("a"));
    // QSettings takes an empty key in remove() as the whole current group, so the store must not
    // pass it on. That "b" is still there below shows it.
    defaults.remove(QString()); // never "everything"
    EXPECT_EQ(defaults.data(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(defaults.data(QStringLiteral("b")), QByteArray("2"));
}

TEST_F(QSettingsDefaultsStoreTest, RepositoriesKeepTheirDocumentsAcrossRestarts)
{
    // Both runs and the profile share this fixed time, so a stamp taken from the clock while
    // saving equals the expected one. With 800 milliseconds in it, a time stored in whole seconds
    // would not.
    const QDateTime now(QDate(2024, 3, 4), QTime(5, 6, 7, 800), Qt::UTC);
    const WallClock clock = [now] { return now; };
    QList<StoredLocation> favorites;
    WorkspaceProfile profile{QStringLiteral("UDID"), QStringLiteral("https://example.com"),
                             Coordinate{1, 2},       QStringLiteral("Here"),
                             ColumnRatios{1, 2, 3},  now,
                             {}};
    {
        // The store and both repositories end with this scope, so what is loaded afterwards comes
        // through new objects.
        QSettingsDefaultsStore defaults = store();
        LocationRepository locations(defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"),
                                     10, clock);
        favorites = locations.addFavorite(QStringLiteral("Home"), {37.7749, -122.4194});
        ProfileRepository(defaults, QStringLiteral("workspaceProfile"), clock).save(profile);
    }
    QSettingsDefaultsStore defaults = store();
    LocationRepository locations(defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10,
                                 clock);
    EXPECT_EQ(locations.loadFavorites(), favorites);
    EXPECT_EQ(ProfileRepository(defaults, QStringLiteral("workspaceProfile"), clock).load(), profile);
}

TEST_F(QSettingsDefaultsStoreTest, TheEmptyKeyIsNeverWritten)
{
    QSettingsDefaultsStore defaults = store();
    defaults.setData(QString(), "x");
    EXPECT_EQ(defaults.data(QString()), std::nullopt);
    // Reading none is not proof enough, since a store could write the key and then refuse to read
    // it. The list of keys shows that nothing was written.
    EXPECT_TRUE(settings()->allKeys().isEmpty());
}

namespace {

// Two instances of the application over one settings file. Each store reaches the file through a path
// of its own (one through a linked folder), so that they share nothing in this process, as two
// processes would not.
struct TwoInstancesTest : QSettingsDefaultsStoreTest {
    void SetUp() override
    {
        // The link lies in the folder and points back to it, so alias/defaults.ini is the same
        // file under another name. If linking fails, the assertion keeps the test body from
        // running.
        ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(QStringLiteral("alias"))));
    }
    QString aliasPath() const { return folder.filePath(QStringLiteral("alias/defaults.ini")); }
    std::unique_ptr<QSettingsDefaultsStore> first() const
    {
        return std::make_unique<QSettingsDefaultsStore>(std::make_unique<QSettings>(path(), QSettings::IniFormat));
    }
    std::unique_ptr<QSettingsDefaultsStore> second() const
    {
        return std::make_unique<QSettingsDefaultsStore>(
            std::make_unique<QSettings>(aliasPath(), QSettings::IniFormat));
    }
    // The repository works on the store it is given, so the caller keeps that store alive for as
    // long as the repository is used.
    static LocationRepository locationsOver(DefaultsStore& store)
    {
        return LocationRepository(store, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10);
    }
    static QStringList namesOf(const QList<StoredLocation>& list)
    {
        QStringList names;
        for (const StoredLocation& location : list)
            names << location.name;
        return names;
    }
};

} // namespace

TEST_F(TwoInstancesTest, FavoritesAddedByAnotherInstanceAreKept)
{
    const auto storeA = first();
    const auto storeB = second();
    LocationRepository a = locationsOver(*storeA);
    LocationRepository b = locationsOver(*storeB);
    EXPECT_TRUE(a.loadFavorites().isEmpty()); // A has read the file before B writes it

    for (const char* name : {"B1", "B2", "B3"})
        b.addFavorite(QString::fromLatin1(name), {1, 1});
    // New favorites go to the front. A's addition comes last and must build on B's three, not on
    // the empty list A read earlier.
    const QStringList expected{"A1", "B3", "B2", "B1"};
    EXPECT_EQ(namesOf(a.addFavorite(QStringLiteral("A1"), {2, 2})), expected);
    EXPECT_EQ(namesOf(b.loadFavorites()), expected);
    EXPECT_EQ(namesOf(locationsOver(*first()).loadFavorites()), expected) << "as a restart reads it";
}

TEST_F(TwoInstancesTest, FavoritesAddedAtTheSameTimeAreAllKept)
{
    constexpr int perInstance = 25;
    // Each thread owns its store and makes its repository itself, so the two meet only at the
    // file. The index doubles as the latitude and stays within 0 to 24.
    auto addMany = [](std::unique_ptr<QSettingsDefaultsStore> store, QString prefix) {
        LocationRepository locations = locationsOver(*store);
        for (int i = 0; i < perInstance; ++i)
            locations.addFavorite(prefix + QString::number(i), {double(i), 0});
    };
    std::thread instanceA(addMany, first(), QStringLiteral("A"));
    std::thread instanceB(addMany, second(), QStringLiteral("B"));
    instanceA.join();
    instanceB.join();

    // Both threads are joined first, so every addition has returned before the count. The
    // temporary store lives to the end of the statement, long enough for the read.
    const QStringList names = namesOf(locationsOver(*first()).loadFavorites());
    // A change lost between one instance's read and its write would leave fewer than 50. The names
    // below show that the 50 are the expected ones and not repeats.
    EXPECT_EQ(names.size(), 2 * perInstance);
    for (int i = 0; i < perInstance; ++i) {
        EXPECT_TRUE(names.contains(QStringLiteral("A%1").arg(i))) << i;
        EXPECT_TRUE(names.contains(QStringLiteral("B%1").arg(i))) << i;
    }
}

TEST_F(TwoInstancesTest, AProfileChangeKeepsWhatTheOtherInstanceSaved)
{
    const auto storeA = first();
    const auto storeB = second();
    ProfileRepository a(*storeA, QStringLiteral("workspaceProfile"));
    ProfileRepository b(*storeB, QStringLiteral("workspaceProfile"));
    // A loads its profile before B saves these ratios. A's later update has to apply its function
    // to the profile as the file then holds it; working on the earlier copy would put the old
    // ratios back.
    const ColumnRatios ratios{0.25, 0.25, 0.5};
    (void)a.load();
    b.update([&](WorkspaceProfile& profile) { profile.columnRatios = ratios; });
    const WorkspaceProfile changed =
        a.update([](WorkspaceProfile& profile) { profile.pageURL = QStringLiteral("https://example.com/a"); });
    EXPECT_EQ(changed.columnRatios, ratios);
    EXPECT_EQ(b.load().pageURL, QStringLiteral("https://example.com/a"));
    EXPECT_EQ(b.load().columnRatios, ratios);
}

TEST_F(QSettingsDefaultsStoreTest, HandWrittenValuesUnderOurKeysAreKeptAsideBeforeAChange)
{
    {
        // Written as plain text before any store opens it. QSettings keeps keys without a group
        // under [General].
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n"
                   "favoriteLocations=\"[{\\\"name\\\":\\\"by hand\\\"}]\"\n"
                   "favoriteLocations.unreadable=a note\n"
                   "recentLocations=12\n");
    }
    QSettingsDefaultsStore defaults = store();
    LocationRepository locations(defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10);
    // Each change meets a value it cannot use under its key and must move it to a free name before
    // writing. The first ".unreadable" name for the favorites is already taken by the note, so
    // that value goes to ".unreadable.2"; the one for the recent locations is free.
    locations.addFavorite(QStringLiteral("New"), {1, 1});
    locations.recordRecent(QStringLiteral("Here"), {2, 2});

    QSettings raw(path(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("favoriteLocations.unreadable")).toString(), QStringLiteral("a note"));
    EXPECT_EQ(raw.value(QStringLiteral("favoriteLocations.unreadable.2")).toString(),
              QStringLiteral("[{\"name\":\"by hand\"}]"));
    EXPECT_EQ(raw.value(QStringLiteral("recentLocations.unreadable")).toString(), QStringLiteral("12"));
    // The hand-written entry is set aside and not merged, so only "New" is in the list.
    EXPECT_EQ(locations.loadFavorites().size(), 1);
}

namespace {

// Holds the lock every instance takes for its changes, as another program that stopped while holding it.
class HeldLock {
public:
    // flock() locks belong to the open file, not to the process, so this separate open() shuts out
    // stores in the same test program as well. The file name has to match the one the store locks.
    explicit HeldLock(const QString& settingsFile)
        : m_fd(::open(QFile::encodeName(settingsFile + QStringLiteral(".change-lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // Without LOCK_NB this call waits until the lock is granted.
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~HeldLock() { release(); }
    // Closing the descriptor gives up the lock. The exchange leaves -1 behind, so the destructor
    // does nothing after an explicit release.
    void release()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd;
};

} // namespace

TEST_F(QSettingsDefaultsStoreTest, AChangeWaitsBrieflyForALockHeldElsewhereAndTheWriterKeepsItUntilItIsFree)
{
    const auto lockWait = std::chrono::milliseconds(100);
    QSettingsDefaultsStore direct(settings(), lockWait);
    // Written before the lock is taken, since a change made afterwards would be refused.
    direct.setData(QStringLiteral("favoriteLocations"), "[]");
    HeldLock held(settings()->fileName());

    bool ran = false;
    // The wait runs out before the change begins: the exception arrives and the function has not
    // run.
    EXPECT_THROW(direct.changeExclusively([&ran] { ran = true; }), DefaultsStoreBusy);
    EXPECT_FALSE(ran);

    // The writer keeps the changes, in order, says once that the store is held, and once that it is free.
    ManualScheduler scheduler;
    // Unfinished background work keeps runUntilIdle() going. The writer's callback drops the
    // token, so the loop ends once there is news.
    std::optional<BackgroundWorkToken> waiting;
    waiting.emplace(scheduler.beginBackgroundWork());
    QList<bool> told;
    // The writer gets a function that makes its store, so it does not share the one this test
    // reads through.
    SettingsWriter writer([this, lockWait] { return std::make_unique<QSettingsDefaultsStore>(settings(), lockWait); },
                          scheduler,
                          [&](bool isHeld) {
                              told.append(isHeld);
                              waiting.reset();
                          },
                          std::chrono::milliseconds(50));
    for (const char* name : {"First", "Second"}) {
        writer.submit([name](DefaultsStore& store) {
            LocationRepository(store, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10)
                .addFavorite(QString::fromLatin1(name), {41, 2});
        });
    }
    scheduler.runUntilIdle(); // until the writer tells
    EXPECT_EQ(told, (QList<bool>{true}));
    // Reading works while the lock is held, and the submitted additions have not reached the file.
    EXPECT_EQ(direct.data(QStringLiteral("favoriteLocations")), "[]");

    // The new token is taken before the lock is released; otherwise the loop could find itself
    // idle before the writer reports that the store is free.
    waiting.emplace(scheduler.beginBackgroundWork());
    held.release();
    scheduler.runUntilIdle();
    // The report about the lock does not say that both changes are stored, so the test waits for
    // that separately before it reads.
    writer.waitUntilWritten();
    EXPECT_EQ(told, (QList<bool>{true, false}));
    const QList<StoredLocation> saved =
        LocationRepository(direct, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10)
            .loadFavorites();
    ASSERT_EQ(saved.size(), 2);
    // New entries go to the front, so "Second" before "First" shows that the changes ran in the
    // order of submission.
    EXPECT_EQ(saved[0].name, "Second");
    EXPECT_EQ(saved[1].name, "First");
}
