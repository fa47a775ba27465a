/*
 * Checks that a page remembered through ProjectPageRules is stored in the project and reaches the
 * running coordinator, and that nothing is written for a project the repository does not hold.
 */
#include "app/ProjectPageRules.h"

#include "app/CoordinatorFixture.h"
#include "core/MemoryDefaultsStore.h"

namespace sandlark::testing {
namespace {

class ProjectPageRulesTest : public CoordinatorFixture {
public:
    MemoryDefaultsStore store;
    // Built from store, so it has to stay below it: members are constructed in the order of their
    // declaration.
    ProjectRepository projects{store, QStringLiteral("projects")};
};

TEST_F(ProjectPageRulesTest, AChoiceByHandBecomesARuleOfTheProjectOnce)
{
    WorkspaceCoordinator& coordinator = prepare();
    Project shop;
    shop.name = QStringLiteral("Shop");
    shop.pageRules = {{QStringLiteral("*/checkout")}};
    projects.save(shop);
    coordinator.setProject(shop.name, shop.pageRules);
    ProjectPageRules rules(coordinator, projects);
    const SafariTarget admin = safariPage("page-7", "localhost:5173/admin");

    EXPECT_TRUE(rules.remember(admin));
    // The second call returns true as well but must not append the rule again, so the list stays
    // at two entries, the old rule first.
    EXPECT_TRUE(rules.remember(admin));

    const QList<PageRule> expected{{QStringLiteral("*/checkout")}, {QStringLiteral("localhost:5173/admin")}};
    EXPECT_EQ(projects.find(QStringLiteral("Shop"))->pageRules, expected);
    EXPECT_EQ(coordinator.pageRules(), expected) << "the running workspace uses it at once";
}

TEST_F(ProjectPageRulesTest, AProjectDeletedMeanwhileIsNotMadeAgain)
{
    WorkspaceCoordinator& coordinator = prepare();
    coordinator.setProject(QStringLiteral("Gone"), {});
    ProjectPageRules rules(coordinator, projects);

    EXPECT_FALSE(rules.remember(safariPage("page-7", "localhost:5173/admin")));
    EXPECT_TRUE(projects.load().projects.isEmpty());
    EXPECT_TRUE(coordinator.pageRules().isEmpty());
}

} // namespace
} // namespace sandlark::testing
