/*
 * Tests the main workspace view from its first drawing to quitting: setup checks, device picker,
 * address field, start and stop, page chooser, status footer, and how focus and wheel behave. Most
 * tests prepare the fakes, show the window, act through a widget or the coordinator, and let
 * virtual time run until a phase is reached. They then compare the widgets with the coordinator
 * and with the calls the fakes recorded. A delay set on a fake holds the window in a passing state
 * long enough to be looked at; settle keeps time still there, while runAll lets it pass.
 */
#include "WorkspaceUiFixture.h"

#include "core/SimulatorControlError.h"
#include "support/RunSync.h"
#include "ui/workspace/DevicePicker.h"
#include "ui/workspace/PageRuleOffer.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/location/LocationMapView.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

namespace sandlark::testing {
namespace {

using WorkspaceViewTest = WorkspaceUiFixture;

// What a tool tip shows: its markup read as a browser reads it, plain text as it is.
QString shownHoverText(const QWidget* widget)
{
    const QString tip = widget->toolTip();
    QTextDocument shown;
    // Reading the markup back undoes its escaping, so a title with a tag in it can be compared
    // with the original text.
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    return shown.toPlainText();
}

// The hover help the pointer finds at `position`: that of the widget under it, or of the nearest widget
// holding it that has one (as a tool tip goes up from a widget without one).
QString hoverHelpAt(QWidget* window, QPoint position)
{
    // childAt gives null where no child lies, and the result is then an empty text.
    QWidget* widget = window->childAt(position);
    while (widget && widget->toolTip().isEmpty())
        widget = widget->parentWidget();
    return widget ? shownHoverText(widget) : QString();
}

// Whether the widget is shown and lies wholly inside the window's area.
bool wholeInWindow(const QWidget* widget, const QWidget* window)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // A widget without any area is not counted as whole, wherever it lies.
    return widget->isVisibleTo(window) && window->rect().contains(area) && !area.isEmpty();
}

void failStartWith(WorkspaceUiFixture& fixture, const QString& description, const QString& recovery)
{
    // The description becomes the status line and the recovery the line under it. The boot goes on
    // failing at later starts until succeed is called for it.
    fixture.simulator.fail(FakeSimulator::Operation::boot, TestError(description, recovery));
    fixture.coordinator->setUrlInput(QStringLiteral("example.com"));
    fixture.coordinator->requestStartWorkspace();
    // The failure is waited for in virtual time, and the settle after it lets the widgets take it
    // up.
    fixture.scheduler.runUntil([&fixture] { return fixture.coordinator->phase() == WorkspacePhase::failed; },
                               std::chrono::seconds(60));
    fixture.settle();
}

TEST_F(WorkspaceViewTest, FirstAppearanceChecksTheMacThenRefreshesTheDevices)
{
    // The delay keeps the first check under way in virtual time, so that the state during the
    // check can be read below.
    probe.setDelay(std::chrono::seconds(1));
    // Holds how many probes had run at the first device listing, and -1 until then. A listing that
    // came before the check would leave 0; the 1 expected below proves the order.
    qsizetype probesBeforeListing = -1;
    simulator.setOnCall([this, &probesBeforeListing](const QString& line) {
        if (line.startsWith(QLatin1String("availableIOSDevices")) && probesBeforeListing < 0)
            probesBeforeListing = probe.calls().size();
    });
    makeWindow();
    // Making the window must start nothing; the first look belongs to the first drawing.
    EXPECT_TRUE(probe.calls().isEmpty());
    EXPECT_FALSE(window->view().firstAppearanceTask().has_value());

    window->show();
    settle();
    EXPECT_TRUE(probe.calls().isEmpty()) << "the first look waits for the first drawing";
    waitForFirstLook();
    // While the first check runs: the header waits, the row says so and Check Again spins.
    EXPECT_EQ(labelText("setupHeaderLabel"), "Setup checks");
    EXPECT_EQ(SymbolIcons::symbolOf(find<QLabel>("setupHeaderIcon")), "checklist");
    EXPECT_TRUE(shown("setupCheckingRow"));
    EXPECT_FALSE(find<QToolButton>("checkAgainButton")->isEnabled());
    EXPECT_TRUE(shown("checkAgainSpinner"));

    const std::optional<TaskHandle>& first = window->view().firstAppearanceTask();
    // Moves time past the one-second delay and on to the end of the device refresh that follows
    // the check.
    scheduler.runUntil([&first] { return first->isDone(); });
    settle();
    EXPECT_EQ(probe.calls().size(), 1);
    EXPECT_EQ(probesBeforeListing, 1);
    EXPECT_EQ(labelText("setupHeaderLabel"), "Setup ready · 7 checks");
    EXPECT_EQ(SymbolIcons::symbolOf(find<QLabel>("setupHeaderIcon")), "checkmark.seal.fill");
    EXPECT_FALSE(shown("setupCheckingRow"));
    EXPECT_TRUE(find<QToolButton>("checkAgainButton")->isEnabled());

    // Showing the window again does not check again.
    window->hide();
    window->show();
    settle();
    // Runs to the end, so that a second check started by showing the window again would be
    // counted.
    runAll();
    EXPECT_EQ(probe.calls().size(), 1);
}

TEST_F(WorkspaceViewTest, SetupRowsShowTheirStateAndOfferTheirRecoveryButton)
{
    SetupFacts facts = FakeProbe::readyMac();
    // Two facts are missing, but their rows differ: Xcode is marked as failed and offers a button,
    // while simctl gets a minus and none.
    facts.xcodeVersion.reset();
    facts.simctlAvailable = false;
    probe.setFacts(facts);
    showWindow();

    QWidget* xcode = find<QWidget>("setupRow_xcode");
    ASSERT_NE(xcode, nullptr);
    EXPECT_EQ(SymbolIcons::symbolOf(xcode->findChild<QLabel*>("setupRowIcon")), "xmark.circle.fill");
    EXPECT_EQ(xcode->findChild<QLabel*>("setupRowTitle")->text(), "Xcode");
    QPushButton* getXcode = xcode->findChild<QPushButton*>("setupRowButton");
    ASSERT_NE(getXcode, nullptr);
    EXPECT_EQ(getXcode->text(), "Get Xcode");

    QWidget* simctl = find<QWidget>("setupRow_simctl");
    EXPECT_EQ(SymbolIcons::symbolOf(simctl->findChild<QLabel*>("setupRowIcon")), "minus.circle.fill");
    EXPECT_EQ(simctl->findChild<QPushButton*>("setupRowButton"), nullptr);
    QWidget* silicon = find<QWidget>("setupRow_appleSilicon");
    EXPECT_EQ(SymbolIcons::symbolOf(silicon->findChild<QLabel*>("setupRowIcon")), "checkmark.circle.fill");
    EXPECT_EQ(silicon->findChild<QPushButton*>("setupRowButton"), nullptr);
    EXPECT_EQ(labelText("setupHeaderLabel"), "Setup checks");

    QTest::mouseClick(getXcode, Qt::LeftButton);
    // The click is carried out through the scheduler and Qt's events, so both must run before the
    // opened addresses are read.
    runAll();
    ASSERT_FALSE(applications.openedAddresses().isEmpty());
    EXPECT_TRUE(applications.openedAddresses().last().toString().contains("apps.apple.com"));
}

TEST_F(WorkspaceViewTest, RecoveryButtonsAreDisabledWhileTheChecksRun)
{
    SetupFacts facts = FakeProbe::readyMac();
    facts.xcodeVersion.reset();
    probe.setFacts(facts);
    showWindow();
    // Set after the window is shown, so that the first check is over and just the second one is
    // held up.
    probe.setDelay(std::chrono::seconds(1));
    QTest::mouseClick(find<QToolButton>("checkAgainButton"), Qt::LeftButton);
    // Does not move time, so the check is still waiting out its second when the buttons are looked
    // at.
    settle();
    EXPECT_TRUE(coordinator->isCheckingSetup());
    EXPECT_FALSE(find<QWidget>("setupRow_xcode")->findChild<QPushButton*>("setupRowButton")->isEnabled());
    runAll();
    EXPECT_TRUE(find<QWidget>("setupRow_xcode")->findChild<QPushButton*>("setupRowButton")->isEnabled());
}

TEST_F(WorkspaceViewTest, ACheckThatStartsOrEndsMovesNothingBelowTheSetupHeader)
{
    showWindow();
    const auto layoutNow = [this] {
        // Lets Qt carry out a pending layout first; without it the positions could be those from
        // before the change.
        QCoreApplication::processEvents();
        const QWidget* rows = find<QWidget>("setupRows");
        const QWidget* workspace = find<QWidget>("workspaceGroup");
        // The top left corners of the rows and of the group below them, in the window's
        // coordinates, so that a shift of either shows.
        return QList<QPoint>{rows->mapTo(window.get(), QPoint()), workspace->mapTo(window.get(), QPoint())};
    };
    const QList<QPoint> idle = layoutNow();
    probe.setDelay(std::chrono::seconds(1));
    coordinator->requestRunSetupChecks();
    settle();
    // Makes sure that the spinner has really taken the button's place. Otherwise equal positions
    // would prove nothing.
    ASSERT_TRUE(shown("checkAgainSpinner"));
    ASSERT_FALSE(shown("checkAgainButton"));
    EXPECT_EQ(layoutNow(), idle) << "while checking";
    runAll();
    ASSERT_TRUE(shown("checkAgainButton"));
    EXPECT_EQ(layoutNow(), idle) << "after the check";
}

TEST_F(WorkspaceViewTest, DevicePickerOffersNoSimulatorsWhenThereAreNone)
{
    simulator.setDevices({});
    showWindow();
    QComboBox* picker = find<QComboBox>("devicePicker");
    ASSERT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->itemText(0), "No available simulators");
    EXPECT_EQ(picker->currentIndex(), 0);
    // The line is a notice and carries no device ID, so it cannot be taken for a choice.
    EXPECT_FALSE(picker->currentData().isValid());
    EXPECT_FALSE(coordinator->selectedDeviceID().has_value());
    EXPECT_FALSE(find<QPushButton>("startButton")->isEnabled());
}

TEST_F(WorkspaceViewTest, ChoosingADeviceSelectsAndRemembersIt)
{
    showWindow();
    QComboBox* picker = find<QComboBox>("devicePicker");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), phone.displayName());
    EXPECT_EQ(picker->itemText(1), tablet.displayName());
    EXPECT_EQ(picker->currentData().toString(), coordinator->selectedDeviceID().value_or(QString()));

    picker->setCurrentIndex(1);
    // setCurrentIndex alone does not send activated, the signal for a user's choice, so it is sent
    // by hand.
    Q_EMIT picker->activated(1);
    settle();
    EXPECT_EQ(coordinator->selectedDeviceID(), std::optional<QString>(tablet.udid));
    // The choice has to reach the stored profile as well as the coordinator.
    EXPECT_EQ(profiles.load().selectedDeviceUDID, std::optional<QString>(tablet.udid));
}

TEST_F(WorkspaceViewTest, StartIsDisabledWhileRunningAndReturnReloads)
{
    startRunning();
    // The coordinator would accept a start even now. It is the button that is off while a
    // workspace runs.
    EXPECT_TRUE(coordinator->canStart());
    EXPECT_FALSE(find<QPushButton>("startButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("reloadButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("stopButton")->isEnabled());
    EXPECT_EQ(labelText("phaseBadge"), "Running");
    EXPECT_EQ(safari.attached().size(), 1);

    // The first start booted the device, so its calls are dropped; what is found below then
    // belongs to the reload.
    simulator.clearCalls();
    QLineEdit* address = find<QLineEdit>("addressField");
    QTest::keyClick(address, Qt::Key_Return);
    // The phase is still running just after the key press, so the wait also asks for a first call;
    // otherwise it would end before the reload began.
    scheduler.runUntil([this] { return simulator.calls().size() > 0 && !isWorking(coordinator->phase()); },
                       std::chrono::seconds(30));
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::running);
    EXPECT_FALSE(simulator.calls().filter("openURL").isEmpty());
    EXPECT_TRUE(simulator.calls().filter("boot").isEmpty()) << "a reload does not boot";
}

TEST_F(WorkspaceViewTest, ReturnStartsTheWorkspaceWhenNotRunning)
{
    showWindow();
    QLineEdit* address = find<QLineEdit>("addressField");
    // Selects what the field holds, so that the typed address replaces it and is not added to it.
    QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(address, "example.com");
    // The coordinator follows the typing and does not wait for Return.
    EXPECT_EQ(coordinator->urlInput(), "example.com");
    QTest::keyClick(address, Qt::Key_Return);
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::running);
    EXPECT_EQ(labelText("phaseBadge"), "Running");
}

TEST_F(WorkspaceViewTest, SeveralNewPagesShowTheChooserAndAClickAttaches)
{
    const SafariTarget first = safariPage(QStringLiteral("page-a"), QStringLiteral("First <b>page</b>"));
    const SafariTarget second = safariPage(QStringLiteral("page-b"), QStringLiteral("Second page"));
    // Replaces the fixture's handler, which adds one page. Here two pages appear at once, and the
    // coordinator has to ask.
    simulator.setOnOpenURL([&](const QString&, const QString&) {
        safari.addPage(phone.name, first);
        safari.addPage(phone.name, second);
    });
    showWindow();
    EXPECT_FALSE(shown("pageChooser"));
    // Neither page title has anything to do with this address, so it cannot settle the choice
    // between the two.
    coordinator->setUrlInput(QStringLiteral("unrelated.test"));
    coordinator->requestStartWorkspace();
    // Waits for the candidates and not for the running phase, which is not reached until a page is
    // chosen.
    scheduler.runUntil([this] { return !coordinator->candidateTargets().isEmpty(); }, std::chrono::seconds(60));
    settle();
    ASSERT_TRUE(shown("pageChooser"));
    EXPECT_EQ(find<QGroupBox>("pageChooser")->title(), "Choose Safari Page");
    // A question, not a failure: asked in the text colour.
    EXPECT_EQ(find<QLabel>("statusLabel")->palette().color(QPalette::WindowText), SemanticColors::primary());
    EXPECT_FALSE(shown("inspectedPageLabel"));
    QPushButton* row = find<QPushButton>("pageRow_1");
    ASSERT_NE(row, nullptr);
    // The row carries the ID of its page. Row 1 is the second page, in the order the pages were
    // added.
    EXPECT_EQ(row->property("targetId").toString(), second.id);
    // Over the title, the hover help shows the page title as it is, never as markup.
    const auto* title = find<QPushButton>("pageRow_0")->findChild<ElidedLabel*>("pageRowTitle");
    // Looked up by position, as the pointer would do it, so a child without a tool tip lying over
    // the row does not spoil the result.
    EXPECT_EQ(hoverHelpAt(window.get(), title->mapTo(window.get(), title->rect().center())), first.title);

    QTest::mouseClick(row, Qt::LeftButton);
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    ASSERT_FALSE(safari.attached().isEmpty());
    // The whole target is compared, so a wrong page with the right title would be noticed.
    EXPECT_EQ(safari.attached().last(), second);
    EXPECT_FALSE(shown("pageChooser"));
    // The footer names the page now inspected, as plain text.
    ASSERT_TRUE(shown("inspectedPageLabel"));
    EXPECT_EQ(find<ElidedLabel>("inspectedPageLabel")->text(), "Inspecting: Second page");
    coordinator->stopWorkspace();
    settle();
    EXPECT_FALSE(shown("inspectedPageLabel"));
}

TEST_F(WorkspaceViewTest, APageChosenByHandIsOfferedAsARuleOfTheProject)
{
    const SafariTarget first = safariPage(QStringLiteral("page-a"), QStringLiteral("localhost:5173/"));
    const SafariTarget second = safariPage(QStringLiteral("page-b"), QStringLiteral("localhost:5173/<b>admin</b>"));
    simulator.setOnOpenURL([&](const QString&, const QString&) {
        safari.addPage(phone.name, first);
        safari.addPage(phone.name, second);
    });
    QList<SafariTarget> remembered;
    showWindow();
    // Stands in for storing the rule: it records the page and returns true to report that this
    // worked.
    window->view().pageRuleOffer().setRemember([&remembered](const SafariTarget& target) {
        remembered << target;
        return true;
    });
    // The project's name is part of the question asked below.
    coordinator->setProject(QStringLiteral("Shop"), {});
    // Takes a start as far as a choice made by hand. It is used twice: once to accept the offer,
    // once to let a stop end it.
    const auto chooseSecond = [this] {
        coordinator->setUrlInput(QStringLiteral("unrelated.test"));
        coordinator->requestStartWorkspace();
        scheduler.runUntil([this] { return !coordinator->candidateTargets().isEmpty(); }, std::chrono::seconds(60));
        settle();
        EXPECT_FALSE(shown("pageRuleOffer")) << "nothing is offered before the choice";
        QTest::mouseClick(find<QPushButton>("pageRow_1"), Qt::LeftButton);
        scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
        settle();
    };

    chooseSecond();
    ASSERT_TRUE(shown("pageRuleOffer"));
    EXPECT_EQ(find<QLabel>("pageRuleQuestion")->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>("pageRuleQuestion")->text(),
              "Inspect \u201clocalhost:5173/<b>admin</b>\u201d without asking when several pages appear in the "
              "project \u201cShop\u201d?");
    QTest::mouseClick(find<QPushButton>("pageRuleRemember"), Qt::LeftButton);
    settle();
    // The page handed over is the one that was clicked, and it comes once.
    EXPECT_EQ(remembered, QList<SafariTarget>{second});
    EXPECT_FALSE(shown("pageRuleOffer"));

    coordinator->stopWorkspace();
    settle();
    // Clears the pages of the first run, so that both appear as new in the second start and the
    // chooser comes up again.
    safari.setPages(phone.name, {});
    chooseSecond();
    ASSERT_TRUE(shown("pageRuleOffer"));
    coordinator->stopWorkspace();
    settle();
    EXPECT_FALSE(shown("pageRuleOffer")) << "a stop ends the offer";
    // Still the one page from the first run: a stop withdraws the offer without remembering
    // anything.
    EXPECT_EQ(remembered.size(), 1);
}

TEST_F(WorkspaceViewTest, AFailureShowsItsLinesAndTheMatchingRecoveryButton)
{
    showWindow();
    EXPECT_FALSE(shown("recoveryBlock"));
    // The recovery text names both Safari and the Develop menu, and the button's label below is
    // chosen from that text.
    simulator.fail(FakeSimulator::Operation::boot,
                   TestError(QStringLiteral("Safari is not ready"),
                             QStringLiteral("Open Safari's Develop menu once manually, then click Re-tile.")));
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::failed; }, std::chrono::seconds(60));
    settle();
    EXPECT_EQ(labelText("statusLabel"), "Safari is not ready");
    EXPECT_FALSE(shown("statusSpinner"));
    EXPECT_EQ(labelText("recoveryLabel"), "Open Safari's Develop menu once manually, then click Re-tile.");
    EXPECT_EQ(find<QLabel>("statusLabel")->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>("statusLabel")->palette().color(QPalette::WindowText), SemanticColors::red());
    EXPECT_EQ(labelText("phaseBadge"), "Needs attention");
    QPushButton* button = find<QPushButton>("recoveryButton");
    ASSERT_TRUE(shown("recoveryButton"));
    EXPECT_EQ(button->text(), "Open Safari");
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one activation, so a single click must not bring Safari forward twice.
    EXPECT_EQ(safari.activations(), 1);
}

TEST_F(WorkspaceViewTest, TheStatusFooterStaysInSightAtTheSmallestWindowSize)
{
    showWindow();
    // Made small before the failure, so that the footer has to find room for its new lines in a
    // window that is already at its smallest.
    window->resize(window->minimumSizeHint());
    settle();
    failStartWith(*this, QStringLiteral("Could not boot the device"),
                  QStringLiteral("Open Safari's Develop menu once manually, then click Re-tile."));
    QWidget* footer = find<QWidget>("statusFooter");
    ASSERT_NE(footer, nullptr);
    // A part of the scrolled page could be moved out of sight, so the footer has to lie outside
    // the scroll area.
    EXPECT_FALSE(window->view().scrollArea()->isAncestorOf(footer)) << "the footer does not scroll away";
    for (const char* name : {"statusLabel", "recoveryLabel", "recoveryButton"})
        EXPECT_TRUE(wholeInWindow(find<QWidget>(name), window.get())) << name;
    // The page above scrolls; the footer does not take its room.
    EXPECT_GT(window->view().scrollArea()->viewport()->height(), window->height() / 2);
}

// The controls of the scrolled page that reach past the right edge of its visible part.
QStringList controlsCutAtTheRight(WorkspaceWindow& window)
{
    QScrollArea* scrollArea = window.view().scrollArea();
    const QWidget* viewport = scrollArea->viewport();
    // The right edge of the visible part in window coordinates, the same ones the controls are
    // measured in below.
    const int right = viewport->mapTo(&window, QPoint(viewport->width(), 0)).x();
    QStringList cut;
    for (const QWidget* control : scrollArea->widget()->findChildren<QWidget*>()) {
        // inherits also matches subclasses, so QAbstractButton covers push and tool buttons alike.
        // Plain containers are left out, since they may be wider than what they show.
        const bool isControl = control->inherits("QAbstractButton") || control->inherits("QComboBox") ||
                               control->inherits("QLineEdit") || control->inherits("QLabel") ||
                               control->inherits("QAbstractSpinBox") || control->inherits("sandlark::ElidedLabel");
        // A control that ends exactly at the edge counts as whole; hidden ones are passed over.
        if (isControl && control->isVisibleTo(&window) &&
            control->mapTo(&window, QPoint(control->width(), 0)).x() > right)
            cut.append(control->objectName());
    }
    return cut;
}

TEST_F(WorkspaceViewTest, AtItsNarrowestTheWindowShowsEveryControlWhole)
{
    platformNotice = QStringLiteral("Simulated Mac");
    showWindow();
    // No wider than the column Start tiles the window to.
    EXPECT_LE(window->minimumSize().width(), 360);
    const auto expectNothingCut = [this](const char* when) {
        // Done again for each state, because other contents can change the window's minimum size.
        window->resize(window->minimumSize());
        settle();
        EXPECT_EQ(controlsCutAtTheRight(*window), QStringList()) << when;
    };
    expectNothingCut("idle");
    // The third ID is 85 characters long and belongs to no device, so the list has to cope with a
    // row of raw text far wider than the window.
    coordinator->setWorkspaceDeviceIDs({phone.udid, tablet.udid, QStringLiteral("UDID-") + QString(80, QLatin1Char('X'))});
    expectNothingCut("the workspace's devices listed");
    coordinator->setWorkspaceDeviceIDs({});
    unfoldSetup();
    expectNothingCut("setup rows open");
    // Every tab of the saved places, route mode among them, with a route under way.
    auto* tabs = find<QTabWidget>("savedLocationsTabs");
    // Set before the tabs are gone through, so that the route controls are measured with a route
    // of two points in them.
    coordinator->setRouteDraft(Route{{{41.3851, 2.1734}, {41.39, 2.17}}});
    for (int tab = tabs->count() - 1; tab >= 0; --tab) {
        tabs->setCurrentIndex(tab);
        expectNothingCut(tabs->tabText(tab).toUtf8().constData());
    }
    // The loop ended on the first tab. Route mode is in the last one, so it is brought back before
    // the route starts.
    tabs->setCurrentIndex(tabs->count() - 1);
    runSync(scheduler, coordinator->startRouteOnSimulator());
    // Without a route under way the next measurement would just repeat the one before.
    ASSERT_TRUE(coordinator->activeRoute().has_value());
    expectNothingCut("a route under way");
    tabs->setCurrentIndex(0);
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    expectNothingCut("running");
    coordinator->stopWorkspace();
    failStartWith(*this, QStringLiteral("Could not boot the device"), QStringLiteral("Try again."));
    expectNothingCut("failed");
    EXPECT_EQ(find<ElidedLabel>("subtitle")->text(), "Web testing workspace for iOS Simulator");
}

TEST_F(WorkspaceViewTest, HugeOutsideTextInTheStatusLinesIsCutToOneLineWithTheWholeTextAsHoverHelp)
{
    showWindow();
    QStringList lines;
    // The 500 lines are joined by line breaks, so the text is both too long and too tall for the
    // footer.
    for (int line = 0; line < 500; ++line)
        lines.append(QStringLiteral("A very long page title, line %1").arg(line));
    const QString title = lines.join(QLatin1Char('\n'));
    const QString recovery = QStringLiteral("Check the page.\n") + title;
    failStartWith(*this, title, recovery);

    for (const auto& [name, full] : {std::pair{"statusLabel", title}, std::pair{"recoveryLabel", recovery}}) {
        const QLabel* label = find<QLabel>(name);
        EXPECT_FALSE(label->text().contains(QLatin1Char('\n'))) << name;
        // The limit includes the ellipsis at the end.
        EXPECT_LE(label->text().size(), statusLineLength) << name;
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << name;
        // The hover help keeps the line breaks that the label has lost.
        EXPECT_EQ(shownHoverText(label), full) << name;
    }
    EXPECT_TRUE(labelText("recoveryLabel").startsWith(QStringLiteral("Check the page. A very long page title")));
    // Text of any length must leave the footer less than a quarter of the window's smallest
    // height.
    EXPECT_LT(find<QWidget>("statusFooter")->height(), window->minimumSizeHint().height() / 4);
    EXPECT_TRUE(wholeInWindow(find<QWidget>("statusLabel"), window.get()));

    // A short line is shown whole and needs no hover help.
    coordinator->stopWorkspace();
    settle();
    EXPECT_EQ(labelText("statusLabel"), "Stopped; external apps were left running");
    EXPECT_TRUE(find<QLabel>("statusLabel")->toolTip().isEmpty());
}

// Shows the window as the active one, so that the focus lands where a click or a key puts it.
void activate(QWidget* window)
{
    window->activateWindow();
    // A failed ASSERT ends this helper and not the calling test, whose focus checks would then
    // fail too.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A wheel turn over the middle of `widget`, as the window system delivers it: what the widget leaves
// goes on to the widgets it lies in.
void sendWheel(QWidget* widget, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF position = QRectF(widget->rect()).center();
    // Qt counts wheel angles in eighths of a degree, so 120 stands for 15 degrees, one notch of a
    // common mouse wheel.
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // An event made in code does not count as coming from the window system until it is marked so.
    // notify then offers it to the widget and, where that ignores it, to its parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

TEST_F(WorkspaceViewTest, ThePickerSaysItIsLoadingUntilTheFirstRefreshEnds)
{
    // With no devices the text before and after the refresh is a notice in both cases, so the test
    // shows that the two are told apart.
    simulator.setDevices({});
    makeWindow().show();
    // Not settle, which would also run the scheduler and could take the first refresh further than
    // this test wants.
    QCoreApplication::processEvents();
    auto* picker = find<DevicePicker>("devicePicker");
    EXPECT_EQ(picker->currentText(), "Loading simulators…");

    waitForFirstLook();
    scheduler.runUntil([this] { return window->view().firstAppearanceTask()->isDone(); });
    settle();
    EXPECT_EQ(picker->currentText(), "No available simulators");
}

TEST_F(WorkspaceViewTest, ALongDeviceNameIsCutInTheMiddleSoThatItsRuntimeStaysInSight)
{
    const SimulatorDevice longName = simulatorDevice(
        "UDID-LONG", "iPhone 16 Pro Max with a very long name that a tester gave it for the nightly run");
    simulator.setDevices({longName, phone});
    showWindow();
    auto* picker = find<DevicePicker>("devicePicker");
    // The text as the picker draws it, which can be shorter than the text of the item.
    const QString shown = picker->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_FALSE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    // The end of the display name holds the runtime, so a cut at the end would make devices with
    // like names look the same.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("18.2"))) << "the runtime tells devices apart: " << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("iPhone")));
    EXPECT_EQ(shownHoverText(picker), longName.displayName());
}

TEST_F(WorkspaceViewTest, TheAddressFieldShowsTheStartOfTheAddressWhenNotBeingEdited)
{
    showWindow();
    activate(window.get());
    // Takes the focus away from the address field, so that the field shows the address and is not
    // being edited.
    find<QPushButton>("startButton")->setFocus();
    // More than 300 characters, far too long for the field; a cursor left at the end would scroll
    // the host out of sight.
    const QString address = QStringLiteral("https://staging.example.com/") + QString(300, QLatin1Char('p')) +
                            QStringLiteral("/index.html?preview=true");
    coordinator->setUrlInput(address);
    settle();
    QLineEdit* field = find<QLineEdit>("addressField");
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(shownHoverText(field), address);

    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_EQ(field->cursorPosition(), address.size()) << "while edited, the cursor goes where the user puts it";
    find<QPushButton>("startButton")->setFocus();
    // Read without a settle: the cursor goes back as part of losing the focus.
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(WorkspaceViewTest, ARefusedAddressIsShownUnderTheField)
{
    showWindow();
    QTest::keyClicks(find<QLineEdit>("addressField"), "ftp://example.com");
    settle();
    ASSERT_TRUE(shown("addressProblem"));
    EXPECT_FALSE(labelText("addressProblem").isEmpty());
    QLineEdit* field = find<QLineEdit>("addressField");
    // Without clearing, the keys would be added to the refused address and the problem would stay.
    field->clear();
    QTest::keyClicks(field, "example.com");
    settle();
    EXPECT_FALSE(shown("addressProblem"));
}

TEST_F(WorkspaceViewTest, DuringAStartTheStartButtonShowsASpinnerAndTheCurrentStep)
{
    showWindow();
    // The boot takes six seconds of virtual time. The wait below lasts five at most and ends when
    // booting begins, so the boot is still going on when the button is read.
    simulator.setDelay(FakeSimulator::Operation::boot, std::chrono::seconds(6));
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::booting; }, std::chrono::seconds(5));
    QCoreApplication::processEvents();
    ASSERT_EQ(coordinator->phase(), WorkspacePhase::booting);

    auto* start = find<QPushButton>("startButton");
    EXPECT_TRUE(shown("startSpinner"));
    EXPECT_FALSE(start->text().isEmpty());
    // The button repeats the coordinator's status message for the step under way and goes back to
    // its own label once the workspace runs.
    EXPECT_EQ(start->text(), coordinator->statusMessage());

    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    EXPECT_FALSE(shown("startSpinner"));
    EXPECT_EQ(start->text(), "Start Workspace");
}

TEST_F(WorkspaceViewTest, TheFocusStaysInTheWorkspaceControlsAfterStartAndStop)
{
    showWindow();
    activate(window.get());
    coordinator->setUrlInput(QStringLiteral("example.com"));
    settle();

    auto* start = find<QPushButton>("startButton");
    // Start is disabled once the workspace runs, and Qt moves the focus off a disabled widget.
    // Left to itself it could end up in a control far down the page.
    QTest::mouseClick(start, Qt::LeftButton);
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    auto* search = find<QWidget>("locationSearchField");
    // Any of these may have the focus after the click; which one it is does not matter to the
    // test.
    const QList<QWidget*> workspaceControls{start, find<QPushButton>("stopButton"), find<QPushButton>("reloadButton"),
                                            find<QPushButton>("retileButton"), find<QLineEdit>("addressField")};
    EXPECT_NE(QApplication::focusWidget(), search);
    EXPECT_TRUE(workspaceControls.contains(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");

    // The same again in the other direction, since Stop turns disabled under the focus when
    // nothing is left to stop.
    QTest::mouseClick(find<QPushButton>("stopButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::idle);
    EXPECT_NE(QApplication::focusWidget(), search);
    EXPECT_TRUE(workspaceControls.contains(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
}

TEST_F(WorkspaceViewTest, TheWheelOverTheMapScrollsThePageUntilAClickGivesTheMapTheFocus)
{
    showWindow();
    // The open rows make the page taller, which pushes the map below the first screen and gives
    // the page something to scroll.
    unfoldSetup();
    activate(window.get());
    auto* map = find<LocationMapView>("locationMap");
    QScrollArea* page = window->view().scrollArea();
    page->ensureWidgetVisible(map);
    settle();
    const int scrolled = page->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the map lies below the first screen";
    const double zoom = map->viewport().zoom();

    // A positive angle is a turn away from the user. It scrolls the page up, so the bar's value
    // falls, or zooms the map in.
    sendWheel(map, 120);
    EXPECT_EQ(map->viewport().zoom(), zoom) << "passing over, the map keeps its zoom";
    EXPECT_LT(page->verticalScrollBar()->value(), scrolled) << "and the page scrolls";

    // The turn above moved the page, so the map is brought back and the position read anew before
    // the click.
    page->ensureWidgetVisible(map);
    const int before = page->verticalScrollBar()->value();
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, QRect(QPoint(), map->size()).center());
    ASSERT_TRUE(map->hasFocus());
    EXPECT_TRUE(map->findChild<QWidget*>(QStringLiteral("focusRing"))->isVisible()) << "the map shows it has the wheel";
    sendWheel(map, 120);
    EXPECT_GT(map->viewport().zoom(), zoom);
    // One turn must not do both: once the map has used it, the page stays where it is.
    EXPECT_EQ(page->verticalScrollBar()->value(), before);

    // Once the focus is elsewhere, a modifier still zooms.
    find<QLineEdit>("addressField")->setFocus();
    const double focusedZoom = map->viewport().zoom();
    sendWheel(map, 120);
    EXPECT_EQ(map->viewport().zoom(), focusedZoom);
    // The turn without a modifier went to the page, so the map may have moved out of view again.
    page->ensureWidgetVisible(map);
    sendWheel(map, 120, Qt::ControlModifier);
    EXPECT_GT(map->viewport().zoom(), focusedZoom);
}

TEST_F(WorkspaceViewTest, OnceEveryCheckPassedTheSetupFoldsIntoOneLineAndUnfoldsOnAFailure)
{
    showWindow();
    EXPECT_EQ(labelText("setupHeaderLabel"), "Setup ready · 7 checks");
    EXPECT_FALSE(shown("setupRows"));
    EXPECT_TRUE(shown("checkAgainButton"));

    // A click on the header opens the rows, another one folds them.
    QWidget* header = find<QWidget>("setupHeader");
    // The middle of the header and not its small button, to show that the whole line takes the
    // click.
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(header->width() / 2, header->height() / 2));
    settle();
    EXPECT_TRUE(shown("setupRows"));
    QTest::mouseClick(find<QToolButton>("setupDisclosureButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(shown("setupRows"));

    // A row that fails opens the list by itself, and the header no longer says ready.
    SetupFacts facts = FakeProbe::readyMac();
    facts.xcodeVersion.reset();
    probe.setFacts(facts);
    // The rows were folded by hand just before, so it is the failed check that opens them.
    coordinator->requestRunSetupChecks();
    runAll();
    EXPECT_TRUE(shown("setupRows"));
    // While a check fails there is no button to fold the rows away.
    EXPECT_FALSE(shown("setupDisclosureButton"));
    EXPECT_EQ(labelText("setupHeaderLabel"), "Setup checks");

    // Fixed again, it folds again.
    probe.setFacts(FakeProbe::readyMac());
    coordinator->requestRunSetupChecks();
    runAll();
    EXPECT_FALSE(shown("setupRows"));
}

TEST_F(WorkspaceViewTest, AWheelTurnChangesAPickerOrASpeedOnlyWhileItHasTheFocus)
{
    simulator.setDevices({phone, tablet});
    showWindow();
    unfoldSetup();
    activate(window.get());
    // The speed controls are in the third tab, and a tab has to be current for its widgets to be
    // shown.
    find<QTabWidget>("savedLocationsTabs")->setCurrentIndex(2);
    settle();
    auto* picker = find<QComboBox>("devicePicker");
    auto* presets = find<QComboBox>("routeSpeedPresets");
    auto* speed = find<QDoubleSpinBox>("routeSpeedField");
    // Pairs each control with a way to read its value, so that one loop can treat a picker's index
    // and a speed alike.
    const QList<std::pair<QWidget*, std::function<QVariant()>>> controls{
        {picker, [picker] { return QVariant(picker->currentIndex()); }},
        {presets, [presets] { return QVariant(presets->currentIndex()); }},
        {speed, [speed] { return QVariant(speed->value()); }},
    };
    QScrollArea* page = window->view().scrollArea();
    for (const auto& [control, value] : controls) {
        const std::string name = control->objectName().toStdString();
        page->ensureWidgetVisible(control);
        // Puts the focus on the window itself, so that none of the three controls has it when the
        // wheel turns.
        window->setFocus();
        settle();
        const QVariant before = value();
        const std::optional<QString> device = coordinator->selectedDeviceID();
        const int scrolled = page->verticalScrollBar()->value();
        sendWheel(control, -120);
        settle();
        EXPECT_EQ(value(), before) << name << ": passing over, it keeps its value";
        // The picker's index alone is not enough: the selected device must not have changed behind
        // it either.
        EXPECT_EQ(coordinator->selectedDeviceID(), device) << name;
        EXPECT_FALSE(control->hasFocus()) << name << ": a turn does not give the focus";
        EXPECT_NE(page->verticalScrollBar()->value(), scrolled) << name << ": the page scrolls instead";

        // The page scrolled under the first turn, so the control is brought back into view before
        // the second.
        page->ensureWidgetVisible(control);
        // Given as by the Tab key, so the control has the focus before the wheel turns and not
        // because of it.
        control->setFocus(Qt::TabFocusReason);
        sendWheel(control, -120);
        settle();
        EXPECT_NE(value(), before) << name << ": with the focus it turns";
    }
}

TEST_F(WorkspaceViewTest, ShowDetailsGivesTheWholeTextOfAFailedCommandToSelect)
{
    showWindow();
    const QString message =
        QStringLiteral("An error was encountered processing the command (domain=com.apple.CoreSimulator.SimError, "
                       "code=405):\nUnable to boot device because it cannot be located on disk.");
    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("boot"), phone.udid};
    // A command that ended with exit code 164 and a message of two lines; the first holds the
    // error's domain and code, the second says what went wrong.
    const SimulatorControlError error = SimulatorControlError::commandFailed(
        QStringLiteral("/usr/bin/xcrun simctl boot ") + phone.udid, 164, message, arguments);
    simulator.fail(FakeSimulator::Operation::boot, error);
    coordinator->setUrlInput(QStringLiteral("example.com"));
    EXPECT_FALSE(shown("statusDetailsButton"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::failed; }, std::chrono::seconds(60));
    settle();

    // The short line names the device and keeps just the second line of the message. The rest is
    // left to the details.
    EXPECT_EQ(labelText("statusLabel"),
              "Couldn't boot iPhone 16 Pro: Unable to boot device because it cannot be located on disk.");
    // knownRecovery gives an optional, which has to hold a text for this error or the line cannot
    // be compared.
    EXPECT_EQ(labelText("recoveryLabel"), *error.knownRecovery());
    ASSERT_TRUE(shown("statusDetailsButton"));
    QTest::mouseClick(find<QPushButton>("statusDetailsButton"), Qt::LeftButton);
    settle();
    auto* dialog = find<QDialog>("statusDetailsDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    const auto* text = find<QPlainTextEdit>("statusDetailsText");
    // The dialog has the whole description, with the exit code that the status line leaves out.
    EXPECT_EQ(text->toPlainText(), error.description());
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("exit code 164")));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    dialog->close();

    // A line without details offers none.
    coordinator->stopWorkspace();
    settle();
    EXPECT_FALSE(shown("statusDetailsButton"));
}

TEST_F(WorkspaceViewTest, StopIsEnabledOnlyWhileThereIsSomethingToStop)
{
    showWindow();
    auto* stop = find<QPushButton>("stopButton");
    EXPECT_FALSE(stop->isEnabled()) << "idle";
    failStartWith(*this, QStringLiteral("Could not boot"), QStringLiteral("Try again."));
    // The boot is still set to fail, so this second start fails as the first did.
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::failed; }, std::chrono::seconds(60));
    // The phase can still read failed from the first start, which would end the wait above at
    // once; this sees the second start through.
    runAll();
    EXPECT_FALSE(stop->isEnabled()) << "a start that failed at the boot left nothing running";

    // From here on the boot works, so the same Start leads to a workspace that Stop can act on.
    simulator.succeed(FakeSimulator::Operation::boot);
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    EXPECT_TRUE(stop->isEnabled()) << "running";
}

TEST_F(WorkspaceViewTest, TheButtonsOfARowShareOneHeight)
{
    showWindow();
    // Brings up the tab with the route buttons, so that they are laid out and have their real
    // height when measured.
    find<QTabWidget>("savedLocationsTabs")->setCurrentIndex(2);
    settle();
    const QList<QStringList> rows{
        {"reloadButton", "retileButton", "stopButton"},
        {"setLocationButton", "clearLocationButton"},
        {"startRouteButton", "clearRouteButton"},
    };
    for (const QStringList& row : rows) {
        // The first button of a row sets the height the others are compared with.
        const int height = find<QWidget>(row.first())->height();
        for (const QString& name : row)
            EXPECT_EQ(find<QWidget>(name)->height(), height) << name.toStdString() << " beside " << row.first().toStdString();
    }
}

TEST_F(WorkspaceViewTest, CheckAgainIsDrawnAsAButtonNotAsACaption)
{
    showWindow();
    auto* button = find<QToolButton>("checkAgainButton");
    ASSERT_TRUE(shown("checkAgainButton"));
    // Draws the button by itself into an image, so nothing beside it can count as its edge.
    const QImage drawn = button->grab().toImage();
    const QColor background = button->palette().color(QPalette::Window);
    // Its edge, away from the text, is not the plain background: a bezel is drawn there.
    int edge = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        // The three outermost columns on each side, so six pixels a row. For a button 20 pixels
        // high, 120 are looked at and more than 20 have to differ from the background.
        for (int x : {0, 1, 2, drawn.width() - 3, drawn.width() - 2, drawn.width() - 1})
            edge += drawn.pixelColor(x, y) != background ? 1 : 0;
    }
    EXPECT_GT(edge, drawn.height());
}

TEST(RecoveryButtonChoice, AccessibilityComesFirstThenSafariOrDevelop)
{
    // A text that names both accessibility and Safari gets the accessibility button. Case does not
    // matter, as "accessibility" and "develop" in small letters show, and a text with none of the
    // words, or an empty one, gets no button.
    const struct {
        const char* message;
        RecoveryButton expected;
    } cases[] = {
        {"Allow Accessibility access in System Settings.", RecoveryButton::openAccessibilitySettings},
        {"Grant accessibility to Sandlark, then open Safari.", RecoveryButton::openAccessibilitySettings},
        {"Open Safari's Develop menu once manually, then click Re-tile.", RecoveryButton::openSafari},
        {"Turn on the develop menu.", RecoveryButton::openSafari},
        {"Boot the device again.", RecoveryButton::none},
        {"", RecoveryButton::none},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(recoveryButtonFor(QString::fromUtf8(entry.message)), entry.expected) << entry.message;
}

TEST(PhaseColour, IdleSecondaryRunningGreenFailedRedOtherwiseBlue)
{
    EXPECT_EQ(phaseColor(WorkspacePhase::idle), SemanticColors::secondary());
    EXPECT_EQ(phaseColor(WorkspacePhase::running), SemanticColors::green());
    EXPECT_EQ(phaseColor(WorkspacePhase::failed), SemanticColors::red());
    // The four phases between idle and running share one colour, as work under way.
    for (WorkspacePhase phase : {WorkspacePhase::preflight, WorkspacePhase::booting, WorkspacePhase::openingPage,
                                 WorkspacePhase::attachingInspector})
        EXPECT_EQ(phaseColor(phase), SemanticColors::blue());
}

TEST_F(WorkspaceViewTest, TheViewHandsItsWindowToTheCoordinator)
{
    showWindow();
    // The shared pointer keeps the handle itself in being, so it can still be asked after the
    // window is hidden.
    const std::shared_ptr<HostWindow> control = coordinator->controlWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isAlive());
    window->hide();
    // A hidden window counts as gone for the coordinator, although the widget still exists.
    EXPECT_FALSE(control->isAlive());
}

TEST_F(WorkspaceViewTest, QuittingStopsTheWorkspace)
{
    startRunning();
    // Starting may already have restored windows, so the count is taken here and one more is
    // expected after quitting.
    const int restores = arranger.restores();
    // Sends the application's signal by name, without quitting, so the test process goes on. The
    // direct connection runs what is attached to it before the call returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::idle);
    EXPECT_EQ(arranger.restores(), restores + 1);
}

} // namespace
} // namespace sandlark::testing
