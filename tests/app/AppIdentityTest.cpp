/*
 * Checks where the application's addresses and version text come from. Addresses are resolved one
 * by one from the environment, then the settings, then the defaults, with an empty value treated
 * as not set. The resolved settings and a bundle then make up an AppIdentity, which builds the
 * mail link and the version line.
 */
#include "app/AppIdentity.h"
#include "app/BuildBundleInfo.h"

#include "support/FakeBundleInfo.h"
#include "support/QtPrinting.h"

#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using sandlark::AppIdentity;
using sandlark::AppIdentitySettings;
using sandlark::testing::FakeBundleInfo;

namespace {

const AppIdentitySettings defaults{"https://default.example/", "https://default.example/updates.json",
                                   "help@default.example"};

// Returns nullopt for an absent key but an empty string for a key stored empty, so tests can tell
// the two apart. The map is captured by value, so the lookup stays usable after this function
// returns.
sandlark::SettingLookup lookupIn(QHash<QString, QString> values) {
    return [values](const QString& key) -> std::optional<QString> {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    };
}

TEST(AppIdentitySettingsTest, BuiltInAddressesAreHttpsUnderTheReservedExampleDomain) {
    const AppIdentitySettings builtIn = AppIdentitySettings::builtIn();
    EXPECT_EQ(builtIn.websiteURL, "https://sandlark.example/");
    EXPECT_EQ(builtIn.updateManifestURL, "https://sandlark.example/updates.json");
    EXPECT_EQ(builtIn.supportEmailAddress, "support@sandlark.example");
}

TEST(AppIdentitySettingsTest, EnvironmentBeatsSettingsWhichBeatDefaults) {
    QProcessEnvironment environment;
    environment.insert("SANDLARK_UPDATE_MANIFEST_URL", "https://env.example/updates.json");
    environment.insert("SANDLARK_SUPPORT_EMAIL", ""); // empty: not set
    // The manifest address is in both sources and must come from the environment, the website is
    // in the settings alone, and the support address is empty in both and falls through to the
    // default.
    const auto settings = lookupIn({{"updateManifestURL", "https://settings.example/updates.json"},
                                    {"websiteURL", "https://settings.example/"},
                                    {"supportEmailAddress", ""}});

    const AppIdentitySettings resolved = AppIdentitySettings::resolve(defaults, environment, settings);
    EXPECT_EQ(resolved.updateManifestURL, "https://env.example/updates.json");
    EXPECT_EQ(resolved.websiteURL, "https://settings.example/");
    EXPECT_EQ(resolved.supportEmailAddress, "help@default.example");
}

TEST(AppIdentitySettingsTest, NothingSetGivesTheDefaults) {
    // The first call passes an empty lookup, the second one that finds no key; resolve must accept
    // both.
    EXPECT_EQ(AppIdentitySettings::resolve(defaults, QProcessEnvironment(), {}), defaults);
    EXPECT_EQ(AppIdentitySettings::resolve(defaults, QProcessEnvironment(), lookupIn({})), defaults);
}

TEST(AppIdentityTest, AddressesComeFromTheSettings) {
    const FakeBundleInfo bundle("1.4.0", "27");
    const AppIdentity identity(bundle, defaults);
    EXPECT_EQ(identity.websiteURL(), QUrl("https://default.example/"));
    EXPECT_EQ(identity.updateManifestURL(), QUrl("https://default.example/updates.json"));
    ASSERT_TRUE(identity.supportEmailURL());
    // FullyEncoded keeps the space in the subject as %20; the default formatting of QUrl may show
    // it decoded.
    EXPECT_EQ(identity.supportEmailURL()->toString(QUrl::FullyEncoded),
              "mailto:help@default.example?subject=Sandlark%20Support");
}

TEST(AppIdentityTest, NoSupportAddressGivesNoMailLink) {
    const FakeBundleInfo bundle("1.4.0", "27");
    AppIdentitySettings settings = defaults;
    settings.supportEmailAddress.clear();
    // An empty address must give no link at all, not a mailto without a recipient.
    EXPECT_FALSE(AppIdentity(bundle, settings).supportEmailURL());
}

TEST(AppIdentityTest, VersionInformationUsesTheBundleOrItsFallbacks) {
    struct Case {
        QString version;
        QString build;
        QString information;
    };
    // The two fallbacks are independent: version 2.0.0 without a build keeps its version and takes
    // just "Local".
    for (const Case& c : {Case{"1.4.0", "27", "Sandlark 1.4.0 (27)"}, Case{"", "", "Sandlark Development (Local)"},
                          Case{"2.0.0", "", "Sandlark 2.0.0 (Local)"}}) {
        const FakeBundleInfo bundle(c.version, c.build);
        EXPECT_EQ(AppIdentity(bundle, defaults).versionInformation(), c.information);
    }
}

TEST(AppIdentityTest, VersionValuesAreReadOnEveryAccess) {
    FakeBundleInfo bundle("1.4.0", "27");
    const AppIdentity identity(bundle, defaults);
    // Changed after the identity was built, so a build number copied in the constructor would
    // still read 27.
    bundle.setBuildVersion("28");
    EXPECT_EQ(identity.buildNumber(), "28");
}

TEST(BuildBundleInfoTest, VersionIsTheProjectsThreePartVersion) {
    const sandlark::BuildBundleInfo bundle;
    // The anchors cover the whole string, so "1.4" and "1.4.0-beta" both fail; \z also refuses a
    // trailing newline, which $ would let through.
    EXPECT_TRUE(QRegularExpression("\\A[0-9]+\\.[0-9]+\\.[0-9]+\\z").match(bundle.shortVersionString()).hasMatch())
        << bundle.shortVersionString().toStdString();
}

} // namespace
