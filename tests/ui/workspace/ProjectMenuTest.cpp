/*
 * Exercises the project menu together with the repository that stores projects and the coordinator
 * that a switch sets up. A test saves projects, shows the window, triggers an action by its object
 * name and answers the dialog that opens, then compares the coordinator with the stored list. Both
 * the menu and the checks read the same repository, so a change made by either side is visible to
 * the other. Switch actions are numbered by position in the stored list, so the order in which a
 * test saves its projects matters.
 */
#include "WorkspaceUiFixture.h"
#include "core/MemoryDefaultsStore.h"
#include "ui/workspace/ProjectMenu.h"
#include "ui/workspace/WorkspaceView.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

namespace sandlark::testing {
namespace {

class ProjectMenuTest : public WorkspaceUiFixture {
public:
    MemoryDefaultsStore store;
    // Built on the store above, which therefore has to be declared before it.
    ProjectRepository projects{store, QStringLiteral("projects")};

    // Calls addProjectMenu on each use, so a test can ask for the menu at any point once its
    // window exists.
    ProjectMenu& menu()
    {
        window->view().addProjectMenu(projects);
        return *window->view().projectMenu();
    }

    QAction* action(const QString& objectName)
    {
        // Rebuilt before the lookup, so the action reflects what the store holds now. For the same
        // reason the tests fetch an action again after a change instead of keeping the pointer.
        menu().rebuild();
        QAction* found = menu().menu()->findChild<QAction*>(objectName);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_NE(found, nullptr) << objectName.toStdString();
        return found;
    }

    // Finds a dialog by class and object name among the top-level widgets. A closed dialog may
    // exist until it is deleted, so one that is not visible is passed over.
    template <typename Dialog> Dialog* openDialog(const QString& objectName)
    {
        settle();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->objectName() == objectName &&
                                                               dialog->isVisible())
                return dialog;
        }
        ADD_FAILURE() << "no dialog " << objectName.toStdString();
        return nullptr;
    }

    // Answers the name dialog that New and Rename share; settle() then gives the menu time to act
    // on the name.
    void answerName(const QString& name)
    {
        QInputDialog* dialog = openDialog<QInputDialog>(QStringLiteral("projectNameDialog"));
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(name);
        dialog->accept();
        settle();
    }

    QStringList names() const
    {
        QStringList list;
        for (const Project& project : projects.load().projects)
            list << project.name;
        return list;
    }
};

Project shopProject()
{
    Project shop;
    shop.name = QStringLiteral("Shop");
    shop.address = QStringLiteral("http://localhost:5173");
    // No identifier is given, so the device has to be found by its name and runtime.
    shop.devices = {{QStringLiteral("iPad Air"), QStringLiteral("iOS 18.2"), std::nullopt}};
    shop.location = ProjectPlace{QStringLiteral("Harbour"), {53.54, 9.98}};
    shop.pageRules = {{QStringLiteral("*/admin")}};
    return shop;
}

TEST_F(ProjectMenuTest, SwitchingSetsTheWorkspaceUpAsTheProjectSays)
{
    projects.save(Project{QStringLiteral("Default"), QStringLiteral("http://localhost:3000"), {}, {}, {}, {}});
    showWindow();
    menu();
    EXPECT_EQ(find<QToolButton>("projectMenuButton")->text(), "Project: Default");
    // Saved in another window after this one started: the menu reads the store when it opens.
    projects.save(shopProject());

    // Default was saved first and has number 0, so Shop has number 1.
    QAction* shop = action("projectSwitch_1");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->text(), "Shop");
    shop->trigger();
    settle();

    EXPECT_EQ(coordinator->projectName(), "Shop");
    EXPECT_EQ(coordinator->urlInput(), "http://localhost:5173");
    EXPECT_EQ(coordinator->selectedDeviceID(), tablet.udid);
    EXPECT_EQ(coordinator->selectedCoordinate(), (Coordinate{53.54, 9.98}));
    EXPECT_EQ(coordinator->pageRules(), shopProject().pageRules);
    EXPECT_EQ(find<QToolButton>("projectMenuButton")->text(), "Project: Shop");
    EXPECT_TRUE(action("projectSwitch_1")->isChecked());

    // As a start from the terminal does.
    coordinator->setProject(QStringLiteral("Default"), {});
    EXPECT_EQ(find<QToolButton>("projectMenuButton")->text(), "Project: Default");
}

TEST_F(ProjectMenuTest, SwitchingWhileRunningAsksFirst)
{
    projects.save(shopProject());
    startRunning();
    // Shop is the sole saved project and so has number 0, although the running workspace still
    // goes by the name Default.
    action("projectSwitch_0")->trigger();
    QMessageBox* question = openDialog<QMessageBox>(QStringLiteral("projectSwitchQuestion"));
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>("projectSwitchCancel")->click();
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::running) << "cancel keeps the run";
    EXPECT_EQ(coordinator->projectName(), "Default");

    action("projectSwitch_0")->trigger();
    question = openDialog<QMessageBox>(QStringLiteral("projectSwitchQuestion"));
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>("projectSwitchConfirm")->click();
    settle();
    // Confirming ends the run and sets up Shop, but does not start it.
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::idle);
    EXPECT_EQ(coordinator->projectName(), "Shop");
}

TEST_F(ProjectMenuTest, NewRenameDuplicateAndDelete)
{
    projects.save(shopProject());
    showWindow();
    // Typed into the workspace and not stored in a project, so New has to take it from there.
    coordinator->setUrlInput(QStringLiteral("http://localhost:8080"));

    action("projectNew")->trigger();
    answerName(QStringLiteral("Blog"));
    EXPECT_EQ(names(), (QStringList{"Shop", "Blog"}));
    EXPECT_EQ(coordinator->projectName(), "Blog");
    EXPECT_EQ(projects.find(QStringLiteral("Blog"))->address, "http://localhost:8080") << "made from the workspace";

    action("projectRename")->trigger();
    // Differs from the existing Shop by case alone, which is enough to count as taken.
    answerName(QStringLiteral("shop"));
    EXPECT_EQ(names(), (QStringList{"Shop", "Blog"})) << "a taken name is refused";
    action("projectRename")->trigger();
    answerName(QStringLiteral("Journal"));
    EXPECT_EQ(names(), (QStringList{"Shop", "Journal"}));
    EXPECT_EQ(coordinator->projectName(), "Journal");

    action("projectDuplicate")->trigger();
    settle();
    // The copy is added but not switched to, so the deletion below still applies to Journal.
    EXPECT_EQ(names(), (QStringList{"Shop", "Journal", "Journal copy"}));

    action("projectDelete")->trigger();
    QMessageBox* question = openDialog<QMessageBox>(QStringLiteral("projectDeleteQuestion"));
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>("projectDeleteConfirm")->click();
    settle();
    EXPECT_EQ(names(), (QStringList{"Shop", "Journal copy"}));
    // With the current project gone, Shop, the first one in the list, takes its place.
    EXPECT_EQ(coordinator->projectName(), "Shop");
}

TEST_F(ProjectMenuTest, TheLastProjectCannotBeDeletedAndUnreadableOnesAreTold)
{
    // The second entry has a number as its name and no address. That leaves one readable project,
    // which counts as the last and cannot be deleted, and one that is reported.
    store.setData(QStringLiteral("projects"),
                  R"([{"name": "Default", "address": "http://localhost:3000"}, {"name": 7}])");
    showWindow();
    EXPECT_FALSE(action("projectDelete")->isEnabled());
    QAction* note = action("projectUnreadable");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "1 saved project could not be read (kept as it is)");
    EXPECT_FALSE(note->isEnabled());
}

TEST_F(ProjectMenuTest, AnExportedFileImportsAsTheSameProject)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sandlark.json"));
    projects.save(shopProject());
    showWindow();
    action("projectSwitch_0")->trigger();
    settle();

    action("projectExport")->trigger();
    QFileDialog* saving = openDialog<QFileDialog>(QStringLiteral("projectFileDialog"));
    ASSERT_NE(saving, nullptr);
    // Sends the signal a file dialog gives when a file is chosen, so the test does not depend on
    // how the dialog lists files. Closing it afterwards keeps the next lookup from finding this
    // one.
    Q_EMIT saving->fileSelected(path);
    saving->close();
    settle();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(ProjectFile::decode(written.readAll()), shopProject());

    // With the entry removed and another name in use, the import has to bring back the project and
    // also switch to it.
    projects.remove(QStringLiteral("Shop"));
    coordinator->setProject(QStringLiteral("Other"), {});
    action("projectImport")->trigger();
    QFileDialog* opening = openDialog<QFileDialog>(QStringLiteral("projectFileDialog"));
    ASSERT_NE(opening, nullptr);
    Q_EMIT opening->fileSelected(path);
    opening->close();
    settle();
    EXPECT_EQ(projects.find(QStringLiteral("Shop")), shopProject());
    EXPECT_EQ(coordinator->projectName(), "Shop") << "switched to it (nothing runs)";

    const QString broken = folder.filePath(QStringLiteral("broken.json"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    // Valid JSON with a name but no address, which is not enough for a project.
    brokenFile.write("{\"name\": \"No address\"}");
    // Closed before the import, so that the buffered text is in the file when it is read.
    brokenFile.close();
    action("projectImport")->trigger();
    opening = openDialog<QFileDialog>(QStringLiteral("projectFileDialog"));
    ASSERT_NE(opening, nullptr);
    Q_EMIT opening->fileSelected(broken);
    opening->close();
    QMessageBox* problem = openDialog<QMessageBox>(QStringLiteral("projectFileProblem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->text(), broken + " is not a project file that can be read.");
    problem->close();
    settle();
}

Project teamProject()
{
    Project team;
    team.name = QStringLiteral("Team");
    team.address = QStringLiteral("http://localhost:5173");
    // Four cases of lookup: a device known by name and runtime, one that the test does not
    // provide, one whose identifier matches no device here, and another known by name and runtime.
    team.devices = {{QStringLiteral("iPad Air"), QStringLiteral("iOS 18.2"), std::nullopt},
                    {QStringLiteral("iPad mini"), QStringLiteral("iOS 17.5"), std::nullopt},
                    {QStringLiteral("iPhone 16 Pro"), QStringLiteral("iOS 18.2"), QStringLiteral("UDID-ELSEWHERE")},
                    {QStringLiteral("iPhone 13 mini"), QStringLiteral("iOS 18.2"), std::nullopt}};
    return team;
}

TEST_F(ProjectMenuTest, AProjectOfSeveralDevicesPutsAllOfThemInTheWorkspaceAndNamesTheOneMissing)
{
    const SimulatorDevice small = simulatorDevice("UDID-SMALL", "iPhone 13 mini");
    simulator.setDevices({phone, tablet, small});
    projects.save(shopProject());
    projects.save(teamProject());
    showWindow();

    action("projectSwitch_1")->trigger();
    settle();
    // Of four devices the iPad mini drops out and three remain. The phone is found by name and
    // runtime in spite of its foreign identifier.
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), (QStringList{tablet.udid, phone.udid, small.udid}))
        << "by name and runtime, in the project's order";
    EXPECT_EQ(coordinator->selectedDeviceID(), tablet.udid);
    EXPECT_TRUE(shown("projectMissingDevices"));
    EXPECT_EQ(labelText("projectMissingDevices"),
              "Not on this Mac: iPad mini (iOS 17.5). The project's other devices are used.");
    EXPECT_EQ(find<QLabel>("projectMissingDevices")->textFormat(), Qt::PlainText);

    action("projectSwitch_0")->trigger();
    settle();
    EXPECT_TRUE(coordinator->workspaceDeviceIDs().isEmpty()) << "a project of one device is that device alone";
    EXPECT_EQ(coordinator->selectedDeviceID(), tablet.udid);
    EXPECT_FALSE(shown("projectMissingDevices"));
}

TEST_F(ProjectMenuTest, NewAndSaveStoreEveryDeviceOfTheWorkspaceAndAFileKeepsThem)
{
    projects.save(shopProject());
    showWindow();
    // The last identifier belongs to no listed device. It is stored with an empty name and runtime
    // instead of being dropped.
    coordinator->setWorkspaceDeviceIDs({phone.udid, tablet.udid, QStringLiteral("UDID-UNLISTED")});
    const QList<ProjectDevice> stored{{phone.name, phone.runtimeDisplayName(), phone.udid},
                                      {tablet.name, tablet.runtimeDisplayName(), tablet.udid},
                                      {QString(), QString(), QStringLiteral("UDID-UNLISTED")}};

    action("projectNew")->trigger();
    answerName(QStringLiteral("Blog"));
    EXPECT_EQ(projects.find(QStringLiteral("Blog"))->devices, stored);

    action("projectSwitch_0")->trigger();
    settle();
    // The order is swapped and the unlisted device left out, so saving must give the tablet,
    // stored[1], before the phone, stored[0].
    coordinator->setWorkspaceDeviceIDs({tablet.udid, phone.udid});
    action("projectSave")->trigger();
    settle();
    const Project shop = projects.find(QStringLiteral("Shop")).value();
    EXPECT_EQ(shop.devices, (QList<ProjectDevice>{stored[1], stored[0]}));
    EXPECT_EQ(shop.pageRules, shopProject().pageRules) << "what the workspace does not hold stays";

    action("projectDuplicate")->trigger();
    settle();
    EXPECT_EQ(projects.find(QStringLiteral("Shop copy"))->devices, shop.devices);
    // A round trip through the file format has to keep both devices, their order and the other
    // values of the project.
    EXPECT_EQ(ProjectFile::decode(ProjectFile::encode(shop).value()), shop) << "exported and imported";
}

} // namespace
} // namespace sandlark::testing
