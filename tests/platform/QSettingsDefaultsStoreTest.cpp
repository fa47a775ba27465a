#include "platform/qt/QSettingsDefaultsStore.h"
#include "core/LocationRepository.h"
#include "core/ProfileRepository.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sandlark;

namespace {

struct QSettingsDefaultsStoreTest : testing::Test {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("defaults.ini")); }

    std::unique_ptr<QSettings> settings() const { return std::make_unique<QSettings>(path(), QSettings::IniFormat); }
    QSettingsDefaultsStore store() const { return QSettingsDefaultsStore(settings()); }
};

} // namespace

TEST_F(QSettingsDefaultsStoreTest, DataValuesSurviveANewStoreOnTheSameFile)
{
    const QByteArray values[] = {
        R"({"pageURL":"http://localhost:3000","name":"Caf\u00e9"})",
        "[]",
        QByteArray("@ByteArray(x)\0\xff\n=;", 19),
        QByteArray(),
    };
    for (const QByteArray& value : values) {
        store().setData(QStringLiteral("favoriteLocations"), value);
        EXPECT_EQ(store().data(QStringLiteral("favoriteLocations")), value);
    }
}

TEST_F(QSettingsDefaultsStoreTest, MissingKeysAndValuesOfOtherKindsReadAsNone)
{
    {
        QSettings raw(path(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("text"), QStringLiteral("[1,2]"));
        raw.setValue(QStringLiteral("number"), 3);
        raw.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    const QSettingsDefaultsStore defaults = store();
    for (const char* key : {"missing", "text", "number", "list", ""})
        EXPECT_EQ(defaults.data(QString::fromLatin1(key)), std::nullopt) << key;
}

TEST_F(QSettingsDefaultsStoreTest, RemoveDeletesOnlyThatKey)
{
    QSettingsDefaultsStore defaults = store();
    defaults.setData(QStringLiteral("a"), "1");
    defaults.setData(QStringLiteral("b"), "2");
    defaults.remove(QStringLiteral("a"));
    defaults.remove(QString()); // never "everything"
    EXPECT_EQ(defaults.data(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(defaults.data(QStringLiteral("b")), QByteArray("2"));
}

TEST_F(QSettingsDefaultsStoreTest, RepositoriesKeepTheirDocumentsAcrossRestarts)
{
    const QDateTime now(QDate(2024, 3, 4), QTime(5, 6, 7, 800), Qt::UTC);
    const WallClock clock = [now] { return now; };
    QList<StoredLocation> favorites;
    WorkspaceProfile profile{QStringLiteral("UDID"), QStringLiteral("https://example.com"),
                             Coordinate{1, 2},       QStringLiteral("Here"),
                             ColumnRatios{1, 2, 3},  now};
    {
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
    EXPECT_TRUE(settings()->allKeys().isEmpty());
}
