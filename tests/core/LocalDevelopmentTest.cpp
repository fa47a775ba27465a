/*
 * Checks which host names count as local development and how LocalDevelopmentRepository keeps its
 * settings in a defaults store. Changes go through update, which edits the loaded settings, saves
 * them and returns the result. Unreadable data loads as the defaults.
 */
#include "core/LocalDevelopment.h"

#include "core/MemoryDefaultsStore.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

TEST(LocalDevelopment, TellsHostsOnThisMachineFromOthers)
{
    // A suffix counts only after a dot and with a name before it: "myapp.test" is local, "test",
    // ".test" and "mytest.com" are not. One trailing dot and letter case make no difference.
    const struct {
        const char* host;
        bool local;
    } cases[] = {
        {"localhost", true},      {"LOCALHOST", true},       {"app.localhost", true}, {"127.0.0.1", true},
        {"::1", true},            {"[::1]", true},           {"myapp.test", true},    {"printer.local", true},
        {"myapp.test.", true},    {"example.com", false},    {"127.0.0.2", false},    {"test", false},
        {".test", false},         {"localhost.example", false}, {"mytest.com", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLocalDevelopmentHost(QString::fromLatin1(c.host)), c.local) << c.host;
}

TEST(LocalDevelopmentRepository, KeepsTheSettingsAndCertificatesAcrossLoads)
{
    MemoryDefaultsStore defaults;
    LocalDevelopmentRepository repository(defaults, QStringLiteral("localDevelopment"));
    EXPECT_EQ(repository.load(), LocalDevelopmentSettings{});

    const WantedCertificate certificate{QStringLiteral("AB:CD"), QStringLiteral("mkcert dev CA"),
                                        QDateTime(QDate(2035, 1, 2), QTime(3, 4, 5), Qt::UTC), QByteArray("\x30\x82\x01", 3)};
    const LocalDevelopmentSettings changed = repository.update([&](LocalDevelopmentSettings& settings) {
        settings.waitForServer = false;
        settings.serverWaitSeconds = 45;
        settings.resetLocationPermissionOnStart = true;
        settings.certificates.append(certificate);
    });
    // A second repository on the same store proves that the settings were saved and not merely
    // remembered by the first.
    EXPECT_EQ(LocalDevelopmentRepository(defaults, QStringLiteral("localDevelopment")).load(), changed);
    ASSERT_EQ(changed.certificates.size(), 1);
    EXPECT_EQ(changed.certificates.first(), certificate);
}

TEST(LocalDevelopmentRepository, AnUnreadableValueReadsAsTheDefaultsAndIsKeptAsideBeforeAChange)
{
    MemoryDefaultsStore defaults;
    defaults.setData(QStringLiteral("localDevelopment"), "{not json");
    LocalDevelopmentRepository repository(defaults, QStringLiteral("localDevelopment"));
    EXPECT_EQ(repository.load(), LocalDevelopmentSettings{});
    repository.update([](LocalDevelopmentSettings& settings) { settings.serverWaitSeconds = 5; });
    // The old bytes move to a key with ".unreadable" appended, so the update does not destroy
    // them.
    EXPECT_EQ(defaults.data(QStringLiteral("localDevelopment.unreadable")), QByteArray("{not json"));
    EXPECT_EQ(repository.load().serverWaitSeconds, 5);

    // This is valid JSON, but the number is not accepted. It falls back to the default instead of
    // being cut to a limit.
    defaults.setData(QStringLiteral("localDevelopment"), R"({"serverWaitSeconds": 100000})");
    EXPECT_EQ(repository.load().serverWaitSeconds, LocalDevelopmentSettings::defaultServerWaitSeconds);
}
