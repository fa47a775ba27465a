#include "WorkspaceUiFixture.h"

#include "ui/workspace/DevicePicker.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/location/LocationMapView.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"

#include <QComboBox>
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
    QWidget* widget = window->childAt(position);
    while (widget && widget->toolTip().isEmpty())
        widget = widget->parentWidget();
    return widget ? shownHoverText(widget) : QString();
}

// Whether the widget is shown and lies wholly inside the window's area.
bool wholeInWindow(const QWidget* widget, const QWidget* window)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisibleTo(window) && window->rect().contains(area) && !area.isEmpty();
}

void failStartWith(WorkspaceUiFixture& fixture, const QString& description, const QString& recovery)
{
    fixture.simulator.fail(FakeSimulator::Operation::boot, TestError(description, recovery));
    fixture.coordinator->setUrlInput(QStringLiteral("example.com"));
    fixture.coordinator->requestStartWorkspace();
    fixture.scheduler.runUntil([&fixture] { return fixture.coordinator->phase() == WorkspacePhase::failed; },
                               std::chrono::seconds(60));
    fixture.settle();
}

TEST_F(WorkspaceViewTest, FirstAppearanceChecksTheMacThenRefreshesTheDevices)
{
    probe.setDelay(std::chrono::seconds(1));
    qsizetype probesBeforeListing = -1;
    simulator.setOnCall([this, &probesBeforeListing](const QString& line) {
        if (line.startsWith(QLatin1String("availableIOSDevices")) && probesBeforeListing < 0)
            probesBeforeListing = probe.calls().size();
    });
    makeWindow();
    EXPECT_TRUE(probe.calls().isEmpty());
    EXPECT_FALSE(window->view().firstAppearanceTask().has_value());

    window->show();
    settle();
    // While the first check runs: the header waits, the row says so and Check Again spins.
    EXPECT_EQ(labelText("setupHeaderLabel"), "Setup checks");
    EXPECT_EQ(SymbolIcons::symbolOf(find<QLabel>("setupHeaderIcon")), "checklist");
    EXPECT_TRUE(shown("setupCheckingRow"));
    EXPECT_FALSE(find<QToolButton>("checkAgainButton")->isEnabled());
    EXPECT_TRUE(shown("checkAgainSpinner"));

    const std::optional<TaskHandle>& first = window->view().firstAppearanceTask();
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
    runAll();
    EXPECT_EQ(probe.calls().size(), 1);
}

TEST_F(WorkspaceViewTest, SetupRowsShowTheirStateAndOfferTheirRecoveryButton)
{
    SetupFacts facts = FakeProbe::readyMac();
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
    probe.setDelay(std::chrono::seconds(1));
    QTest::mouseClick(find<QToolButton>("checkAgainButton"), Qt::LeftButton);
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
        QCoreApplication::processEvents();
        const QWidget* rows = find<QWidget>("setupRows");
        const QWidget* workspace = find<QWidget>("workspaceGroup");
        return QList<QPoint>{rows->mapTo(window.get(), QPoint()), workspace->mapTo(window.get(), QPoint())};
    };
    const QList<QPoint> idle = layoutNow();
    probe.setDelay(std::chrono::seconds(1));
    coordinator->requestRunSetupChecks();
    settle();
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
    Q_EMIT picker->activated(1);
    settle();
    EXPECT_EQ(coordinator->selectedDeviceID(), std::optional<QString>(tablet.udid));
    EXPECT_EQ(profiles.load().selectedDeviceUDID, std::optional<QString>(tablet.udid));
}

TEST_F(WorkspaceViewTest, StartIsDisabledWhileRunningAndReturnReloads)
{
    startRunning();
    EXPECT_TRUE(coordinator->canStart());
    EXPECT_FALSE(find<QPushButton>("startButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("reloadButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("stopButton")->isEnabled());
    EXPECT_EQ(labelText("phaseBadge"), "Running");
    EXPECT_EQ(safari.attached().size(), 1);

    simulator.clearCalls();
    QLineEdit* address = find<QLineEdit>("addressField");
    QTest::keyClick(address, Qt::Key_Return);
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
    QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(address, "example.com");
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
    simulator.setOnOpenURL([&](const QString&, const QString&) {
        safari.addPage(phone.name, first);
        safari.addPage(phone.name, second);
    });
    showWindow();
    EXPECT_FALSE(shown("pageChooser"));
    coordinator->setUrlInput(QStringLiteral("unrelated.test"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return !coordinator->candidateTargets().isEmpty(); }, std::chrono::seconds(60));
    settle();
    ASSERT_TRUE(shown("pageChooser"));
    EXPECT_EQ(find<QGroupBox>("pageChooser")->title(), "Choose Safari Page");
    QPushButton* row = find<QPushButton>("pageRow_1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("targetId").toString(), second.id);
    // Over the title, the hover help shows the page title as it is, never as markup.
    const auto* title = find<QPushButton>("pageRow_0")->findChild<ElidedLabel*>("pageRowTitle");
    EXPECT_EQ(hoverHelpAt(window.get(), title->mapTo(window.get(), title->rect().center())), first.title);

    QTest::mouseClick(row, Qt::LeftButton);
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    ASSERT_FALSE(safari.attached().isEmpty());
    EXPECT_EQ(safari.attached().last(), second);
    EXPECT_FALSE(shown("pageChooser"));
}

TEST_F(WorkspaceViewTest, AFailureShowsItsLinesAndTheMatchingRecoveryButton)
{
    showWindow();
    EXPECT_FALSE(shown("recoveryBlock"));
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
    EXPECT_EQ(safari.activations(), 1);
}

TEST_F(WorkspaceViewTest, TheStatusFooterStaysInSightAtTheSmallestWindowSize)
{
    showWindow();
    window->resize(window->minimumSizeHint());
    settle();
    failStartWith(*this, QStringLiteral("Could not boot the device"),
                  QStringLiteral("Open Safari's Develop menu once manually, then click Re-tile."));
    QWidget* footer = find<QWidget>("statusFooter");
    ASSERT_NE(footer, nullptr);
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
    const int right = viewport->mapTo(&window, QPoint(viewport->width(), 0)).x();
    QStringList cut;
    for (const QWidget* control : scrollArea->widget()->findChildren<QWidget*>()) {
        const bool isControl = control->inherits("QAbstractButton") || control->inherits("QComboBox") ||
                               control->inherits("QLineEdit") || control->inherits("QLabel");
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
    const auto expectNothingCut = [this](const char* when) {
        window->resize(window->minimumSize());
        settle();
        EXPECT_EQ(controlsCutAtTheRight(*window), QStringList()) << when;
    };
    expectNothingCut("idle");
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
    for (int line = 0; line < 500; ++line)
        lines.append(QStringLiteral("A very long page title, line %1").arg(line));
    const QString title = lines.join(QLatin1Char('\n'));
    const QString recovery = QStringLiteral("Check the page.\n") + title;
    failStartWith(*this, title, recovery);

    for (const auto& [name, full] : {std::pair{"statusLabel", title}, std::pair{"recoveryLabel", recovery}}) {
        const QLabel* label = find<QLabel>(name);
        EXPECT_FALSE(label->text().contains(QLatin1Char('\n'))) << name;
        EXPECT_LE(label->text().size(), statusLineLength) << name;
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << name;
        EXPECT_EQ(shownHoverText(label), full) << name;
    }
    EXPECT_TRUE(labelText("recoveryLabel").startsWith(QStringLiteral("Check the page. A very long page title")));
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A wheel turn over the middle of `widget`, as the window system delivers it: what the widget leaves
// goes on to the widgets it lies in.
void sendWheel(QWidget* widget, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF position = QRectF(widget->rect()).center();
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}

TEST_F(WorkspaceViewTest, ThePickerSaysItIsLoadingUntilTheFirstRefreshEnds)
{
    simulator.setDevices({});
    makeWindow().show();
    QCoreApplication::processEvents();
    auto* picker = find<DevicePicker>("devicePicker");
    EXPECT_EQ(picker->currentText(), "Loading simulators…");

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
    const QString shown = picker->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_FALSE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("18.2"))) << "the runtime tells devices apart: " << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("iPhone")));
    EXPECT_EQ(shownHoverText(picker), longName.displayName());
}

TEST_F(WorkspaceViewTest, TheAddressFieldShowsTheStartOfTheAddressWhenNotBeingEdited)
{
    showWindow();
    activate(window.get());
    find<QPushButton>("startButton")->setFocus();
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
    field->clear();
    QTest::keyClicks(field, "example.com");
    settle();
    EXPECT_FALSE(shown("addressProblem"));
}

TEST_F(WorkspaceViewTest, DuringAStartTheStartButtonShowsASpinnerAndTheCurrentStep)
{
    showWindow();
    simulator.setDelay(FakeSimulator::Operation::boot, std::chrono::seconds(6));
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::booting; }, std::chrono::seconds(5));
    QCoreApplication::processEvents();
    ASSERT_EQ(coordinator->phase(), WorkspacePhase::booting);

    auto* start = find<QPushButton>("startButton");
    EXPECT_TRUE(shown("startSpinner"));
    EXPECT_FALSE(start->text().isEmpty());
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
    QTest::mouseClick(start, Qt::LeftButton);
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    auto* search = find<QWidget>("locationSearchField");
    const QList<QWidget*> workspaceControls{start, find<QPushButton>("stopButton"), find<QPushButton>("reloadButton"),
                                            find<QPushButton>("retileButton"), find<QLineEdit>("addressField")};
    EXPECT_NE(QApplication::focusWidget(), search);
    EXPECT_TRUE(workspaceControls.contains(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");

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
    unfoldSetup();
    activate(window.get());
    auto* map = find<LocationMapView>("locationMap");
    QScrollArea* page = window->view().scrollArea();
    page->ensureWidgetVisible(map);
    settle();
    const int scrolled = page->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the map lies below the first screen";
    const double zoom = map->viewport().zoom();

    sendWheel(map, 120);
    EXPECT_EQ(map->viewport().zoom(), zoom) << "passing over, the map keeps its zoom";
    EXPECT_LT(page->verticalScrollBar()->value(), scrolled) << "and the page scrolls";

    page->ensureWidgetVisible(map);
    const int before = page->verticalScrollBar()->value();
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, QRect(QPoint(), map->size()).center());
    ASSERT_TRUE(map->hasFocus());
    EXPECT_TRUE(map->findChild<QWidget*>(QStringLiteral("focusRing"))->isVisible()) << "the map shows it has the wheel";
    sendWheel(map, 120);
    EXPECT_GT(map->viewport().zoom(), zoom);
    EXPECT_EQ(page->verticalScrollBar()->value(), before);

    // Once the focus is elsewhere, a modifier still zooms.
    find<QLineEdit>("addressField")->setFocus();
    const double focusedZoom = map->viewport().zoom();
    sendWheel(map, 120);
    EXPECT_EQ(map->viewport().zoom(), focusedZoom);
    page->ensureWidgetVisible(map);
    sendWheel(map, 120, Qt::ControlModifier);
    EXPECT_GT(map->viewport().zoom(), focusedZoom);
}

TEST_F(WorkspaceViewTest, CheckAgainIsDrawnAsAButtonNotAsACaption)
{
    showWindow();
    auto* button = find<QToolButton>("checkAgainButton");
    ASSERT_TRUE(shown("checkAgainButton"));
    const QImage drawn = button->grab().toImage();
    const QColor background = button->palette().color(QPalette::Window);
    // Its edge, away from the text, is not the plain background: a bezel is drawn there.
    int edge = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x : {0, 1, 2, drawn.width() - 3, drawn.width() - 2, drawn.width() - 1})
            edge += drawn.pixelColor(x, y) != background ? 1 : 0;
    }
    EXPECT_GT(edge, drawn.height());
}

TEST(RecoveryButtonChoice, AccessibilityComesFirstThenSafariOrDevelop)
{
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
    for (WorkspacePhase phase : {WorkspacePhase::preflight, WorkspacePhase::booting, WorkspacePhase::openingPage,
                                 WorkspacePhase::attachingInspector})
        EXPECT_EQ(phaseColor(phase), SemanticColors::blue());
}

TEST_F(WorkspaceViewTest, TheViewHandsItsWindowToTheCoordinator)
{
    showWindow();
    const std::shared_ptr<HostWindow> control = coordinator->controlWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isAlive());
    window->hide();
    EXPECT_FALSE(control->isAlive());
}

TEST_F(WorkspaceViewTest, QuittingStopsTheWorkspace)
{
    startRunning();
    const int restores = arranger.restores();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::idle);
    EXPECT_EQ(arranger.restores(), restores + 1);
}

} // namespace
} // namespace sandlark::testing
