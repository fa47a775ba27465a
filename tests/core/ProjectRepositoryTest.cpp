/*
 * Checks the list of projects kept as one JSON array under one key. Names identify projects
 * without regard to letter case, and changes go through the repository while the tests also read
 * the store directly to see what was really written. What cannot be read is counted and preserved,
 * whether it is a single entry or the whole value. The last tests cover the first start, when
 * nothing is stored and a default project is derived from the workspace profile.
 */
#include "core/MemoryDefaultsStore.h"
#include "core/ProjectRepository.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace sandlark;

namespace {

const QString key = QStringLiteral("projects");

Project named(const QString& name, const QString& address = QStringLiteral("http://localhost:3000"))
{
    Project project;
    project.name = name;
    project.address = address;
    return project;
}

QStringList namesOf(const ProjectList& list)
{
    QStringList names;
    for (const Project& project : list.projects)
        names << project.name;
    return names;
}

// Reads the raw array past the repository, which lists only readable projects. A missing value
// gives an empty array.
QJsonArray storedArray(const MemoryDefaultsStore& store)
{
    return QJsonDocument::fromJson(store.data(key).value_or(QByteArray())).array();
}

// The store is declared first because the repository is built from it; tests also use it to plant
// values directly.
struct ProjectRepositoryTest : testing::Test {
    MemoryDefaultsStore store;
    ProjectRepository repository{store, key};
};

} // namespace

TEST_F(ProjectRepositoryTest, SavesReplacesAndRemovesByName)
{
    repository.save(named(QStringLiteral("Shop")));
    repository.save(named(QStringLiteral("Blog")));
    // The name matches the stored Shop despite its case, so that entry is replaced. It keeps its
    // place ahead of Blog and takes over the new spelling.
    const ProjectList replaced = repository.save(named(QStringLiteral("shop"), QStringLiteral("http://localhost:5173")));
    EXPECT_EQ(namesOf(replaced), (QStringList{QStringLiteral("shop"), QStringLiteral("Blog")}));
    EXPECT_EQ(repository.find(QStringLiteral("SHOP"))->address, QStringLiteral("http://localhost:5173"));

    EXPECT_EQ(namesOf(repository.remove(QStringLiteral("Shop"))), QStringList{QStringLiteral("Blog")});
    EXPECT_FALSE(repository.find(QStringLiteral("Shop")));
}

TEST_F(ProjectRepositoryTest, RenameRefusesATakenOrBlankName)
{
    repository.save(named(QStringLiteral("Shop")));
    repository.save(named(QStringLiteral("Blog")));

    // A taken name, a blank one and a missing project are all refused, and the list must then be
    // as before. The name blog counts as taken although it is stored as Blog.
    EXPECT_FALSE(repository.rename(QStringLiteral("Shop"), QStringLiteral("blog")));
    EXPECT_FALSE(repository.rename(QStringLiteral("Shop"), QStringLiteral(" ")));
    EXPECT_FALSE(repository.rename(QStringLiteral("Missing"), QStringLiteral("Other")));
    EXPECT_EQ(namesOf(repository.load()), (QStringList{QStringLiteral("Shop"), QStringLiteral("Blog")}));

    EXPECT_TRUE(repository.rename(QStringLiteral("Shop"), QStringLiteral("Store")));
    // The new name equals the project's own name when case is ignored, so the check for taken
    // names must not count the project itself.
    EXPECT_TRUE(repository.rename(QStringLiteral("Store"), QStringLiteral("STORE"))) << "a change of case only";
    EXPECT_EQ(namesOf(repository.load()), (QStringList{QStringLiteral("STORE"), QStringLiteral("Blog")}));
}

TEST_F(ProjectRepositoryTest, DuplicateTakesAFreeName)
{
    Project shop = named(QStringLiteral("Shop"), QStringLiteral("http://localhost:5173"));
    // A page rule is set so that the copy can be seen to carry more than name and address.
    shop.pageRules = {{QStringLiteral("*/admin")}};
    repository.save(shop);

    // The copy is named after the stored spelling, not the one asked for: shop gives Shop copy.
    // With that name taken, the next copy is numbered from 2.
    const auto first = repository.duplicate(QStringLiteral("shop"));
    const auto second = repository.duplicate(QStringLiteral("Shop"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, QStringLiteral("Shop copy"));
    EXPECT_EQ(second->name, QStringLiteral("Shop copy 2"));
    EXPECT_EQ(second->pageRules, shop.pageRules);
    EXPECT_FALSE(repository.duplicate(QStringLiteral("Missing")));
    EXPECT_EQ(repository.load().projects.size(), 3);
}

TEST_F(ProjectRepositoryTest, UnreadableEntriesAreKeptAndCounted)
{
    const QJsonObject readable = *toJson(named(QStringLiteral("Shop")));
    // Parses as an object but has no address and a version above the 1 that is written, so it
    // cannot be read as a project. The next entry is not even an object.
    const QJsonObject fromLater{{QStringLiteral("name"), QStringLiteral("Future")}, {QStringLiteral("version"), 9}};
    const QJsonValue broken = QStringLiteral("not a project");
    store.setData(key, QJsonDocument(QJsonArray{readable, fromLater, broken}).toJson());

    const ProjectList loaded = repository.load();
    EXPECT_EQ(namesOf(loaded), QStringList{QStringLiteral("Shop")});
    EXPECT_EQ(loaded.unreadable, 2);

    // Both calls rewrite the array. If they wrote back only the projects they could read, the
    // other two entries would be lost.
    repository.save(named(QStringLiteral("Blog")));
    repository.remove(QStringLiteral("Shop"));
    const QJsonArray stored = storedArray(store);
    EXPECT_TRUE(stored.contains(fromLater) && stored.contains(broken)) << "a change to the others keeps them";
    EXPECT_EQ(repository.load().unreadable, 2);
}

TEST_F(ProjectRepositoryTest, UnreadableWholeValueIsKeptAsideAndStaysReported)
{
    // Two ways to spoil the whole value: bytes that are not JSON, and a text where bytes belong.
    for (const QVariant& damaged : {QVariant(QByteArray("{not json")), QVariant(QStringLiteral("typed by hand"))}) {
        MemoryDefaultsStore damagedStore;
        damagedStore.setValue(key, damaged);
        ProjectRepository projects(damagedStore, key);
        // A value that is unreadable as a whole counts as one, since its entries cannot be told
        // apart.
        EXPECT_EQ(projects.load(), (ProjectList{{}, 1}));

        projects.save(named(QStringLiteral("Shop")));
        EXPECT_EQ(damagedStore.value(key + QStringLiteral(".unreadable")), damaged);
        // The value under the key is readable again, yet the count stays 1, so the user keeps
        // being told about what was set aside.
        EXPECT_EQ(projects.load(), (ProjectList{{named(QStringLiteral("Shop"))}, 1}));
    }
}

TEST_F(ProjectRepositoryTest, TwoWindowsSeeEachOthersChanges)
{
    // Two repositories share one store, as two windows do. A list remembered from an earlier call
    // would miss the other's change or overwrite it.
    ProjectRepository otherWindow(store, key);
    repository.save(named(QStringLiteral("Shop")));
    otherWindow.save(named(QStringLiteral("Blog")));
    EXPECT_EQ(namesOf(repository.load()), (QStringList{QStringLiteral("Shop"), QStringLiteral("Blog")}));

    repository.remove(QStringLiteral("Blog"));
    EXPECT_FALSE(otherWindow.find(QStringLiteral("Blog")));
}

TEST_F(ProjectRepositoryTest, FirstStartMakesTheDefaultFromTheProfile)
{
    WorkspaceProfile profile = WorkspaceProfile::makeDefault(QDateTime::currentDateTimeUtc());
    profile.pageURL = QStringLiteral("http://localhost:8080");
    profile.selectedDeviceUDID = QStringLiteral("UDID-7");
    const ProjectDevice device{QStringLiteral("iPhone 16"), QStringLiteral("iOS 18.2"), QStringLiteral("UDID-7")};
    QStringList asked;
    // Records what it is asked, so the test can show that the second start does not look up a
    // device again.
    const auto lookup = [&](const QString& udid) -> std::optional<ProjectDevice> {
        asked << udid;
        return device;
    };

    const ProjectList first = repository.loadCreatingDefault(profile, lookup);
    ASSERT_EQ(namesOf(first), QStringList{defaultProjectName()});
    EXPECT_EQ(first.projects.first().address, QStringLiteral("http://localhost:8080"));
    EXPECT_EQ(first.projects.first().devices, QList<ProjectDevice>{device});
    EXPECT_EQ(repository.load(), first) << "and it is stored";

    // The new name tells the stored project from a newly made default, and the changed address
    // below must have no effect on it.
    repository.rename(defaultProjectName(), QStringLiteral("Mine"));
    profile.pageURL = QStringLiteral("http://elsewhere.test");
    EXPECT_EQ(namesOf(repository.loadCreatingDefault(profile, lookup)), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(asked, QStringList{QStringLiteral("UDID-7")}) << "only the first start makes one";
}

TEST_F(ProjectRepositoryTest, TheDefaultToBeMadeIsShownWithoutWritingIt)
{
    // This profile has no selected device, so an empty lookup is enough here.
    WorkspaceProfile profile = WorkspaceProfile::makeDefault(QDateTime::currentDateTimeUtc());
    profile.pageURL = QStringLiteral("http://localhost:8080");
    const ProjectList shown = repository.loadOrDefault(profile, {});
    EXPECT_FALSE(store.value(key).has_value()) << "nothing written";
    // The project shown first and the one stored later must be equal, or the user would see it
    // change without having done anything.
    EXPECT_EQ(shown, repository.loadCreatingDefault(profile, {})) << "the very project made later";

    repository.rename(defaultProjectName(), QStringLiteral("Mine"));
    EXPECT_EQ(namesOf(repository.loadOrDefault(profile, {})), QStringList{QStringLiteral("Mine")}) << "what is stored";
    // A value that cannot be read is not the same as no value: it is reported with a count of 1,
    // and no default takes its place.
    store.setValue(key, QStringLiteral("typed by hand"));
    EXPECT_EQ(repository.loadOrDefault(profile, {}), (ProjectList{{}, 1})) << "nothing made over anything stored";
}

TEST_F(ProjectRepositoryTest, DefaultIsNotMadeOverAnythingStored)
{
    store.setValue(key, QStringLiteral("typed by hand"));
    const ProjectList list =
        repository.loadCreatingDefault(WorkspaceProfile::makeDefault(QDateTime::currentDateTimeUtc()), {});
    EXPECT_EQ(list, (ProjectList{{}, 1}));
    // The text is still under its own key: nothing was written, so nothing had to be set aside
    // either.
    EXPECT_EQ(store.value(key), QVariant(QStringLiteral("typed by hand")));
}
