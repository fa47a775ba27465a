/*
 * Drives the device list of the workspace through the window's own widgets and compares three
 * views of it: the rows and notes on screen, the IDs the coordinator holds and the profile that
 * was saved. The helpers act as a user would and then settle, so a test can read the result on its
 * next line. They look their widgets up in the window, which therefore has to be made before they
 * are called. The last test also covers the footer line that names the devices of a running
 * workspace and their states.
 */
#include "WorkspaceUiFixture.h"

#include "ui/workspace/DevicePicker.h"

#include <QListWidget>
#include <QTest>

namespace sandlark::testing {
namespace {

// With the fixture's phone and tablet these make five devices, one more than a workspace takes.
const SimulatorDevice mini = simulatorDevice("UDID-MINI", "iPhone 13 mini");
const SimulatorDevice plus = simulatorDevice("UDID-PLUS", "iPhone 16 Plus");
const SimulatorDevice pro = simulatorDevice("UDID-PRO", "iPad Pro");

class WorkspaceDeviceListTest : public WorkspaceUiFixture {
public:
    QListWidget* list() const { return find<QListWidget>("workspaceDevices"); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    void pick(const SimulatorDevice& device)
    {
        auto* picker = find<DevicePicker>("devicePicker");
        // findData gives -1 for a device the picker does not offer, for example when setDevices
        // was not told of it before the window was shown.
        const int index = picker->findData(device.udid);
        // A failed ASSERT leaves this helper, not the test that called it; the test goes on with
        // the device picked before.
        ASSERT_GE(index, 0) << device.name.toStdString();
        picker->setCurrentIndex(index);
        // QComboBox sends activated for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make this count as one.
        Q_EMIT picker->activated(index);
        settle();
    }
    void click(const char* name)
    {
        QPushButton* pressed = button(name);
        // QPushButton::click does nothing on a disabled button. Without this check a test would go
        // on as if the step had been taken and fail later, far from the cause.
        ASSERT_TRUE(pressed->isEnabled()) << name;
        pressed->click();
        settle();
    }
    QStringList shownEntries() const
    {
        QStringList entries;
        for (int row = 0; row < list()->count(); ++row)
            entries << list()->item(row)->text();
        return entries;
    }
    // Which of Add, Remove, Move Up and Move Down can act now.
    QString enabledButtons() const
    {
        // The names come in a fixed order and are joined by a space, so one comparison also proves
        // that the buttons left out are disabled.
        QStringList enabled;
        for (const char* name : {"addWorkspaceDeviceButton", "removeWorkspaceDeviceButton",
                                 "moveWorkspaceDeviceUpButton", "moveWorkspaceDeviceDownButton"}) {
            if (button(name)->isEnabled())
                enabled << QString::fromLatin1(name);
        }
        return enabled.join(QLatin1Char(' '));
    }
};

TEST_F(WorkspaceDeviceListTest, AddsThePickedDeviceRemovesItAndChangesTheOrder)
{
    showWindow();
    pick(phone);
    EXPECT_FALSE(list()->isVisibleTo(window.get())) << "empty: the workspace is the picked device alone";
    EXPECT_EQ(labelText("workspaceDevicesNote"), "Start uses the picked device. Add devices to start up to 4 at once.");
    EXPECT_EQ(enabledButtons(), "addWorkspaceDeviceButton");

    click("addWorkspaceDeviceButton");
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), QStringList{phone.udid});
    EXPECT_TRUE(list()->isVisibleTo(window.get()));
    EXPECT_FALSE(button("addWorkspaceDeviceButton")->isEnabled()) << "the picked device is in the list already";
    EXPECT_EQ(button("addWorkspaceDeviceButton")->accessibleDescription(), "iPhone 16 Pro is in the workspace already");

    pick(tablet);
    click("addWorkspaceDeviceButton");
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), (QStringList{phone.udid, tablet.udid}));
    EXPECT_EQ(shownEntries(), (QStringList{"1. " + phone.displayName(), "2. " + tablet.displayName()}));
    EXPECT_EQ(list()->currentRow(), 1) << "the added device is selected";
    EXPECT_EQ(labelText("workspaceDevicesCaption"), "Workspace devices · 2 of 4");
    // The tablet is in row 1, the last of two, so it can move up but not down. Add is off because
    // the tablet is still the picked device and is now in the list.
    EXPECT_EQ(enabledButtons(), "removeWorkspaceDeviceButton moveWorkspaceDeviceUpButton");

    click("moveWorkspaceDeviceUpButton");
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), (QStringList{tablet.udid, phone.udid}));
    EXPECT_EQ(list()->currentRow(), 0) << "the moved device stays selected";
    EXPECT_EQ(enabledButtons(), "removeWorkspaceDeviceButton moveWorkspaceDeviceDownButton");
    // Read from the stored profile rather than the coordinator, so this fails if the new order is
    // held in memory alone.
    EXPECT_EQ(profiles.load().workspaceDeviceUDIDs, (QStringList{tablet.udid, phone.udid})) << "remembered";

    click("removeWorkspaceDeviceButton");
    // The selected row 0 was the tablet. The phone moves up into row 0 and is selected in turn,
    // which is why the second Remove needs no new selection.
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), QStringList{phone.udid});
    EXPECT_EQ(list()->currentRow(), 0);
    click("removeWorkspaceDeviceButton");
    EXPECT_TRUE(coordinator->workspaceDeviceIDs().isEmpty());
    EXPECT_FALSE(list()->isVisibleTo(window.get()));
    EXPECT_TRUE(profiles.load().workspaceDeviceUDIDs.isEmpty());
}

TEST_F(WorkspaceDeviceListTest, AWorkspaceTakesAtMostFourDevices)
{
    // Set before the window is shown, because its first refresh fills the picker from this list.
    simulator.setDevices({phone, tablet, mini, plus, pro});
    showWindow();
    for (const SimulatorDevice& device : {phone, tablet, mini, plus}) {
        pick(device);
        click("addWorkspaceDeviceButton");
    }
    // The fifth device is not in the list, so it is the limit of four that disables Add here and
    // not a duplicate.
    pick(pro);
    EXPECT_EQ(coordinator->workspaceDeviceIDs().size(), 4);
    EXPECT_FALSE(button("addWorkspaceDeviceButton")->isEnabled());
    EXPECT_EQ(button("addWorkspaceDeviceButton")->accessibleDescription(), "A workspace holds at most 4 devices");
    EXPECT_EQ(labelText("workspaceDevicesNote"), "Start uses these devices, in this order. A workspace holds at most 4.");

    // Takes out the selected device, the one added last. Three are left, and the picked iPad Pro
    // fits again.
    click("removeWorkspaceDeviceButton");
    EXPECT_TRUE(button("addWorkspaceDeviceButton")->isEnabled()) << "room again";
}

TEST_F(WorkspaceDeviceListTest, TheListShowsWhatTheCoordinatorHoldsAndAnUnlistedDeviceAsSuch)
{
    showWindow();
    // The middle ID belongs to no simulated device. It keeps its place and its number, and its row
    // shows the bare ID in place of a name.
    coordinator->setWorkspaceDeviceIDs({tablet.udid, QStringLiteral("UDID-GONE"), phone.udid});
    settle();
    EXPECT_EQ(shownEntries(), (QStringList{"1. " + tablet.displayName(), "2. UDID-GONE (not listed)",
                                           "3. " + phone.displayName()}));
    EXPECT_EQ(list()->currentRow(), 0);
}

TEST_F(WorkspaceDeviceListTest, TheKeyboardMovesAndRemovesAndTheFocusStaysInTheList)
{
    // Set before the window exists, so the list has to take its rows from the coordinator when it
    // is made and not from a later change.
    coordinator->setWorkspaceDeviceIDs({phone.udid, tablet.udid});
    showWindow();
    // Active, so that the focus lands where a click or a key puts it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(list()->accessibleName(), "Workspace devices");
    for (const char* name : {"addWorkspaceDeviceButton", "removeWorkspaceDeviceButton", "moveWorkspaceDeviceUpButton",
                             "moveWorkspaceDeviceDownButton"}) {
        EXPECT_FALSE(button(name)->text().isEmpty()) << name;
        EXPECT_FALSE(button(name)->accessibleDescription().isEmpty()) << name;
        EXPECT_TRUE(button(name)->focusPolicy() & Qt::TabFocus) << name;
    }
    list()->setFocus();
    list()->setCurrentRow(0);
    // Alt+Down does what Move Down does: the phone goes from row 0 to row 1, and the selection
    // goes with it.
    QTest::keyClick(list(), Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), (QStringList{tablet.udid, phone.udid}));
    EXPECT_EQ(list()->currentRow(), 1);

    // Move Down turns disabled under the focus: the focus goes to the list, not far below.
    list()->setCurrentRow(0);
    settle();
    button("moveWorkspaceDeviceDownButton")->setFocus();
    // The tablet goes from row 0 to row 1, the last one, which is what disables the button that
    // was just pressed.
    click("moveWorkspaceDeviceDownButton");
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), (QStringList{phone.udid, tablet.udid}));
    EXPECT_EQ(QApplication::focusWidget(), list());

    // The tablet in row 1 is still selected, so the first Delete leaves the phone, and the second
    // one empties the list.
    QTest::keyClick(list(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(coordinator->workspaceDeviceIDs(), QStringList{phone.udid});
    QTest::keyClick(list(), Qt::Key_Delete);
    settle();
    EXPECT_TRUE(coordinator->workspaceDeviceIDs().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), button("addWorkspaceDeviceButton")) << "the list hid with the focus";
}

TEST_F(WorkspaceDeviceListTest, WhileAWorkspaceRunsAChangeIsForTheNextStart)
{
    startRunning();
    // The workspace was started from the picked phone with an empty list, so nothing differs from
    // its start and the note reads as it does before one.
    EXPECT_EQ(labelText("workspaceDevicesNote"), "Start uses the picked device. Add devices to start up to 4 at once.");
    pick(tablet);
    // The list now holds the tablet while the running workspace has the phone, and the note
    // changes to say when that takes effect.
    click("addWorkspaceDeviceButton");
    EXPECT_EQ(labelText("workspaceDevicesNote"),
              "Changes apply from the next start; the workspace goes on with the devices it started with.");
    click("removeWorkspaceDeviceButton");
    EXPECT_EQ(labelText("workspaceDevicesNote"), "Start uses the picked device. Add devices to start up to 4 at once.")
        << "back as it started";
    click("addWorkspaceDeviceButton");
    // With nothing running there is no difference to tell of, and the note speaks of the next
    // start again.
    coordinator->stopWorkspace();
    settle();
    EXPECT_EQ(labelText("workspaceDevicesNote"), "Start uses these devices, in this order.");
}

TEST_F(WorkspaceDeviceListTest, TheWorkspaceDevicesComeBackWithTheProfile)
{
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(QDateTime::currentDateTimeUtc());
    stored.workspaceDeviceUDIDs = {tablet.udid, phone.udid};
    // Saved before the coordinator is made anew: the one the fixture's constructor made was built
    // before this profile was stored. No window exists yet that could refer to the old one.
    profiles.save(stored);
    coordinator = makeCoordinator();
    showWindow();
    EXPECT_EQ(shownEntries(), (QStringList{"1. " + tablet.displayName(), "2. " + phone.displayName()}));
}

TEST_F(WorkspaceDeviceListTest, TheFooterHasALineForTheDevicesOfASeveralDeviceWorkspaceOnly)
{
    using Status = WorkspaceCoordinator::DeviceRunStatus;
    // The name and state of a device are joined by a colon, and devices by a middle dot. A line
    // break or tab becomes a space, and markup stays as typed. A name of 500 characters is cut to
    // 59 and an ellipsis, 60 in all.
    const struct {
        const char* what;
        QList<Status> statuses;
        QString line;
    } cases[] = {
        {"none", {}, ""},
        {"in the workspace's order",
         {{"iPhone 16", "running"}, {"iPad Air", "waiting for the page"}},
         "iPhone 16: running · iPad Air: waiting for the page"},
        {"outside text stays text on one line",
         {{"<b>Phone</b>\nTwo", "booting\tnow"}, {"iPad", "running"}},
         "<b>Phone</b> Two: booting now · iPad: running"},
        {"a huge name is cut", {{QString(500, QLatin1Char('x')), "running"}},
         QString(59, QLatin1Char('x')) + QStringLiteral("…: running")},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(deviceStatusLine(testCase.statuses), testCase.line) << testCase.what;

    startRunning();
    EXPECT_FALSE(shown("deviceStatusLabel")) << "one device: the footer as it always was";
    // Device names come from outside, so the label must show a tag in one as characters and not
    // act on it.
    EXPECT_EQ(find<QLabel>("deviceStatusLabel")->textFormat(), Qt::PlainText);

    coordinator->stopWorkspace();
    // The tablet is put first although the simulator lists the phone first, so the label's text
    // below proves that it follows the workspace's order.
    coordinator->setWorkspaceDeviceIDs({tablet.udid, phone.udid});
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    // The wait above also ends at its time limit, so the phase is checked before the label is
    // read.
    ASSERT_EQ(coordinator->phase(), WorkspacePhase::running);
    EXPECT_TRUE(shown("deviceStatusLabel"));
    EXPECT_EQ(labelText("deviceStatusLabel"), "iPad Air: running · iPhone 16 Pro: running");
    coordinator->stopWorkspace();
    settle();
    EXPECT_FALSE(shown("deviceStatusLabel")) << "only while it runs";
}

} // namespace
} // namespace sandlark::testing
