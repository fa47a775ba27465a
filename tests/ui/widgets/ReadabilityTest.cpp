/*
 * Measures whether texts, buttons and focus rings of the workspace window can be read, in a light
 * and a dark palette. The first tests check the contrast arithmetic and the dimmed palette on
 * their own. ReadabilityTest then installs a palette for the whole application, drives the
 * fixture's coordinator and fake simulator into the state to be measured, and compares colours
 * taken from widget palettes or from grabbed pixels. The palette is shared by the whole process,
 * so tests that replace it put the old one back once their window is gone.
 */
#include "ui/workspace/WorkspaceUiFixture.h"

#include "ui/widgets/Contrast.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SymbolIcons.h"
#include "ui/location/LocationPanel.h"
#include "ui/widgets/SemanticColors.h"

#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QTest>

namespace sandlark::testing {
namespace {

TEST(ContrastRatio, FollowsTheWebGuidelinesFormula)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so white on black is
    // 1.05 / 0.05 = 21 and a colour on itself is 1. The order of the arguments makes no
    // difference.
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::white, Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::white, Qt::black), Contrast::ratio(Qt::black, Qt::white));
    // The grey on light grey that was too faint to read.
    EXPECT_NEAR(Contrast::ratio(QColor(0x8e, 0x8e, 0x93), QColor(0xec, 0xec, 0xec)), 2.8, 0.05);
    // An alpha of 51 is 51 / 255 = 0.2, so black over white leaves 0.8 of 255, which is 204. A
    // fully transparent colour leaves the background as it was.
    EXPECT_EQ(Contrast::composite(QColor(0, 0, 0, 51), Qt::white), QColor(204, 204, 204));
    EXPECT_EQ(Contrast::composite(QColor(0, 0, 0, 0), QColor(1, 2, 3)), QColor(1, 2, 3));
}

TEST(PaletteFollower, AWindowMadeWithItGivesItsWidgetsTheDimmedPaletteAsTheyAreMade)
{
    const QPalette before = QApplication::palette();
    QPalette undimmed = QApplication::style()->standardPalette();
    // Red marks the disabled text as not dimmed, so the label below can have the dimmed colour
    // only if the follower supplied it, not because the application's palette already held it.
    undimmed.setColor(QPalette::Disabled, QPalette::WindowText, Qt::red);
    QApplication::setPalette(undimmed);
    {
        // The inner scope destroys the window before the old palette is restored, so the restored
        // palette is not sent to widgets of this test.
        QWidget window;
        new PaletteFollower(&window);
        // Before any event is handled: the widgets are drawn with what they have when the window is first shown.
        auto* label = new QLabel(&window);
        EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), SemanticColors::disabledText());
    }
    QApplication::setPalette(before);
}

TEST(ContrastRatio, ReadableOnKeepsAReadableColourAndDeepensAFaintOne)
{
    const QColor light(0xec, 0xec, 0xec);
    const QColor dark(0x1e, 0x1e, 0x1e);
    // Black on the light grey already has ample contrast and must come back unchanged; the loop
    // below covers colours that may need to be moved away from the background.
    EXPECT_EQ(Contrast::readableOn(Qt::black, light), QColor(Qt::black));
    // The same three colours are tried on both backgrounds, since one that is readable on the dark
    // grey can be too faint on the light one, and the other way round.
    for (const QColor& background : {light, dark}) {
        for (const QColor& colour : {QColor(0x8e, 0x8e, 0x93), QColor(0x28, 0xa7, 0x45), QColor(0x0a, 0x7a, 0xff)}) {
            const QColor readable = Contrast::readableOn(colour, background);
            EXPECT_GE(Contrast::ratio(readable, background), Contrast::minimumTextRatio)
                << colour.name().toStdString() << " on " << background.name().toStdString();
        }
    }
    // On a dark background a faint colour is lightened, not darkened.
    EXPECT_GT(Contrast::relativeLuminance(Contrast::readableOn(QColor(0x50, 0x50, 0x50), dark)),
              Contrast::relativeLuminance(QColor(0x50, 0x50, 0x50)));
}

// A dark palette built by hand, so the dark runs do not depend on how the machine is set. setColor
// without a group sets the active, inactive and disabled colours alike, so disabled text starts
// out as bright as enabled text here and any dimming has to come from the window's own code.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x1e, 0x1e, 0x1e);
    const QColor text(0xf2, 0xf2, 0xf2);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    return palette;
}

// The window in a given palette, showing a failure (red status, recovery line), a selected location and a favorite.
class ReadabilityTest : public WorkspaceUiFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The palette is saved in the initialiser list, before the body replaces it. The parameter is
    // turned into a std::string because comparing two const char pointers would compare addresses,
    // not text.
    ReadabilityTest() : m_original(QApplication::palette())
    {
        QApplication::setPalette(std::string(GetParam()) == "dark" ? darkPalette()
                                                                   : QApplication::style()->standardPalette());
    }
    ~ReadabilityTest() override
    {
        // The window belongs to the base fixture, which is destroyed after this body. Without the
        // reset it would still be alive when the palette changes back, and would handle that
        // change during teardown.
        window.reset();
        QApplication::setPalette(m_original);
    }

    // Brings the window to its fullest state for measuring text. The location is selected before
    // saveFavorite, which is given no place of its own, and the boot failure is arranged before
    // the start is requested so that the start runs into it. The setup section is unfolded last so
    // that its rows count among the visible texts.
    void showFailure()
    {
        showWindow();
        window->resize(430, 860);
        coordinator->selectLocation(Coordinate{35.6762, 139.6503}, QStringLiteral("Tokyo"), false);
        coordinator->saveFavorite();
        simulator.fail(FakeSimulator::Operation::boot,
                       TestError(QStringLiteral("Could not boot"), QStringLiteral("Open Safari, then try again.")));
        coordinator->setUrlInput(QStringLiteral("example.com"));
        coordinator->requestStartWorkspace();
        scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::failed; }, std::chrono::seconds(60));
        unfoldSetup();
    }

    // Every visible, enabled text label of the window with the colour it is drawn in.
    QList<std::pair<QWidget*, QColor>> shownTexts() const
    {
        QList<std::pair<QWidget*, QColor>> texts;
        // isVisibleTo asks whether a widget would show if the window did, so texts in folded or
        // hidden sections are left out whatever the state of the window itself. Disabled widgets
        // are skipped because they are dimmed on purpose and have their own test.
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(window.get()) || !widget->isEnabled())
                continue;
            const auto* label = qobject_cast<QLabel*>(widget);
            const auto* elided = qobject_cast<ElidedLabel*>(widget);
            const bool hasText = (label && !label->text().isEmpty()) || (elided && !elided->text().isEmpty());
            // The colour is looked up by the widget's own foreground role, since a label can be
            // set to draw with a role other than WindowText. The pointers in the list are good for
            // as long as the window lives.
            if (hasText)
                texts.append({widget, widget->palette().color(widget->foregroundRole())});
        }
        return texts;
    }

private:
    QPalette m_original;
};

TEST_P(ReadabilityTest, EveryTextReadsAgainstItsBackground)
{
    showFailure();
    const QColor background = window->palette().color(QPalette::Window);
    const QList<std::pair<QWidget*, QColor>> texts = shownTexts();
    // Guards against an empty pass: if the search found few or no labels, the loop below would
    // succeed without having measured much.
    ASSERT_GT(texts.size(), 10);
    for (const auto& [widget, colour] : texts) {
        if (widget == find<QLabel>("phaseBadge"))
            continue; // on its own tinted capsule, below
        EXPECT_GE(Contrast::ratio(colour, background), Contrast::minimumTextRatio)
            << widget->objectName().toStdString() << " " << colour.name().toStdString() << " on "
            << background.name().toStdString();
    }
    // The named colours themselves, each as text on the window.
    for (const QColor& colour : {SemanticColors::primary(), SemanticColors::secondary(), SemanticColors::green(),
                                 SemanticColors::red(), SemanticColors::blue(), SemanticColors::orange()})
        EXPECT_GE(Contrast::ratio(colour, background), Contrast::minimumTextRatio) << colour.name().toStdString();
    // White text on the prominent fill.
    EXPECT_GE(Contrast::ratio(SemanticColors::prominentText(), SemanticColors::prominentFill()),
              Contrast::minimumTextRatio);
}

TEST_P(ReadabilityTest, ThePhaseBadgeReadsOnItsCapsuleInEveryPhase)
{
    showWindow();
    const QColor background = window->palette().color(QPalette::Window);
    for (WorkspacePhase phase :
         {WorkspacePhase::idle, WorkspacePhase::preflight, WorkspacePhase::booting, WorkspacePhase::openingPage,
          WorkspacePhase::attachingInspector, WorkspacePhase::running, WorkspacePhase::failed}) {
        // The capsule is the phase's colour at 0.14 opacity laid over the window, so text is
        // measured against the blended result. With black on white, for example, that is 0.86 of
        // 255, about 219. The same 0.14 goes to onTintedFill, and the two have to agree for the
        // ratio to mean anything.
        const QColor capsule = Contrast::composite(SemanticColors::withOpacity(phaseColor(phase), 0.14), background);
        const QColor text = SemanticColors::onTintedFill(phaseColor(phase), 0.14);
        EXPECT_GE(Contrast::ratio(text, capsule), Contrast::minimumTextRatio) << displayName(phase).toStdString();
    }
    // The badge on screen draws in that colour.
    const QLabel* badge = find<QLabel>("phaseBadge");
    EXPECT_EQ(badge->palette().color(badge->foregroundRole()),
              SemanticColors::onTintedFill(phaseColor(coordinator->phase()), 0.14));
}

TEST_P(ReadabilityTest, AChangeOfAppearanceWhileTheWindowIsOpenRecoloursTheBadgeAndTheSetupHeader)
{
    showWindow();
    // The window opens in the palette of the parameter and is switched to the opposite one, so the
    // two runs cover both directions.
    const bool dark = std::string(GetParam()) == "dark";
    // The system switches between light and dark (at sunset, say) with nothing else changing.
    QApplication::setPalette(dark ? QApplication::style()->standardPalette() : darkPalette());
    // Colours are read after settling, and the expected ones are asked of SemanticColors after the
    // switch, so a widget that kept a colour from the old palette fails.
    settle();
    const QLabel* badge = find<QLabel>("phaseBadge");
    EXPECT_EQ(badge->palette().color(badge->foregroundRole()),
              SemanticColors::onTintedFill(phaseColor(coordinator->phase()), 0.14));
    const QLabel* header = find<QLabel>("setupHeaderLabel");
    const QColor headerColour = header->palette().color(header->foregroundRole());
    // Both colours are accepted because the test does not fix which state the setup is in; what it
    // rules out is a colour left over from the old palette.
    EXPECT_TRUE(headerColour == SemanticColors::primary() || headerColour == SemanticColors::green())
        << headerColour.name().toStdString();
    // The quieter texts coloured when the window was made take the new palette's colour too.
    unfoldSetup();
    const QColor background = window->palette().color(QPalette::Window);
    for (const char* name : {"favoritesEmptyText", "recentsEmptyText", "setupRowDetail", "subtitle",
                             "locationCoordinateSummary"}) {
        const QWidget* text = find<QWidget>(name);
        const QColor colour = text->palette().color(text->foregroundRole());
        EXPECT_EQ(colour, SemanticColors::secondary()) << name;
        EXPECT_GE(Contrast::ratio(colour, background), Contrast::minimumTextRatio) << name;
    }
}

TEST_P(ReadabilityTest, NoTextIsSmallerThanThePlatformsCaption)
{
    showFailure();
    const double smallestReadable = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
    // The bound is the smaller of the two sizes: with a smallest readable font of 10 points and an
    // application font of 13, captions need at least 10, and with an application font of 9 they
    // need 9.
    EXPECT_GE(ControlStyles::captionPointSize(), std::min(smallestReadable, QApplication::font().pointSizeF()));
    // The 0.01 absorbs rounding in fractional point sizes. A font set in pixels reports a point
    // size of -1, so it fails here as well.
    for (const auto& [widget, colour] : shownTexts())
        EXPECT_GE(widget->font().pointSizeF(), ControlStyles::captionPointSize() - 0.01)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " in "
            << widget->parentWidget()->objectName().toStdString();
    // The smallest texts by name: setup details, the coordinate line, the recovery line.
    for (const char* name : {"setupRowDetail", "locationCoordinateSummary", "recoveryLabel"})
        EXPECT_GE(find<QWidget>(name)->font().pointSizeF(), ControlStyles::captionPointSize() - 0.01) << name;
}

// The pixels that change when `button` takes the focus and contrast at least 3:1 with what was there before.
int ringPixels(QWidget* window, QWidget* button)
{
    // The focus goes to the window first, so the first grab shows the button without its ring even
    // if it had the focus already. The button then gets it with the Tab reason, as it would from
    // the keyboard.
    window->setFocus();
    const QImage before = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    const QImage after = button->grab().toImage();
    int count = 0;
    // Stops at the smaller of the two images, so a button that changes size with the focus is not
    // read outside its pixels.
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            const QColor was = before.pixelColor(x, y);
            const QColor now = after.pixelColor(x, y);
            if (was != now && Contrast::ratio(now, was) >= 3.0)
                ++count;
        }
    }
    return count;
}

TEST_P(ReadabilityTest, EveryKindOfButtonShowsAClearFocusRing)
{
    showWindow();
    window->activateWindow();
    // Focus takes effect in the active window, so without this wait the second grab could show a
    // button that has no focus yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The address, the location and the favorite give the buttons below something to act on; the
    // assertion in the loop checks that each is enabled, as a disabled button takes no focus.
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->selectLocation(Coordinate{35.6762, 139.6503}, QStringLiteral("Tokyo"), false);
    coordinator->saveFavorite();
    settle();
    // The prominent, a bordered, a borderless and a plain button, and the panel's own tool button.
    for (const char* name :
         {"startButton", "clearLocationButton", "checkAgainButton", "favoriteSelectButton", "saveFavoriteButton"}) {
        QWidget* button = find<QWidget>(name);
        ASSERT_TRUE(button->isEnabled()) << name;
        // At least half of the button's outline.
        EXPECT_GE(ringPixels(window.get(), button), button->width() + button->height()) << name;
    }
}

// The most common colour inside the widget's edge as drawn (its face) and the strongest contrast any pixel
// there makes with it (its text or symbol).
std::pair<QColor, double> faceAndStrongestContrast(QWidget* widget)
{
    // Leaves out the outer 6 pixels on each side, so that the border and a focus ring do not count
    // as the button's text.
    constexpr int edge = 6;
    const QImage image = widget->grab(widget->rect().adjusted(edge, edge, -edge, -edge)).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    // The face is found by counting because it covers more pixels than any single shade of the
    // text does. Between equal counts the hash's own order decides.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    }
    // Starts at 1, the ratio of a colour with itself, which is also the answer when the widget is
    // drawn in a single colour.
    double strongest = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        strongest = std::max(strongest, Contrast::ratio(QColor(it.key()), QColor(face)));
    }
    return {QColor(face), strongest};
}

TEST_P(ReadabilityTest, DisabledControlsAreDimmedAlikeAndWorkingTextReads)
{
    showWindow();
    window->resize(430, 860);
    settle();
    const QColor background = window->palette().color(QPalette::Window);
    const double disabled = Contrast::ratio(SemanticColors::disabledText(), background);
    // Plainly fainter than any enabled text, yet there.
    EXPECT_GE(disabled, 2.0);
    // The gap is a full 1.0: if secondary text reached 5.0 on the window, disabled text would have
    // to stay below 4.0.
    EXPECT_LT(disabled, Contrast::ratio(SemanticColors::secondary(), background) - 1.0);

    // Nothing to reload, re-tile, stop or set: the prominent and the bordered buttons alike.
    struct Shown {
        const char* name;
        double contrast;
    };
    QList<Shown> seen;
    for (const char* name : {"reloadButton", "retileButton", "stopButton", "setLocationButton"}) {
        auto* button = find<QPushButton>(name);
        ASSERT_FALSE(button->isEnabled()) << name;
        // Checks the palette the button would draw with, while the contrast stored below is
        // measured from its pixels; a style sheet or custom painting could make the two differ.
        EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText), SemanticColors::disabledText())
            << name;
        seen.append({name, faceAndStrongestContrast(button).second});
    }
    ASSERT_GE(seen.size(), 3);
    for (const Shown& button : seen) {
        // Text, symbol and edge together stay under what enabled text reaches.
        EXPECT_LT(button.contrast, Contrast::minimumTextRatio) << button.name;
        // Lower than the 2.0 asked of the colour itself, because this is measured from drawn
        // pixels, where smoothing blends thin strokes with the face.
        EXPECT_GE(button.contrast, 1.8) << button.name;
    }

    // Symbols of disabled controls are dimmed too, even a white one.
    const QImage normal = SymbolIcons::icon(QStringLiteral("play.fill"), Qt::white).pixmap(16).toImage();
    const QImage dimmed = SymbolIcons::icon(QStringLiteral("play.fill"), Qt::white).pixmap(16, QIcon::Disabled).toImage();
    // Dimming is read from the alpha, since a white symbol stays white and only its opacity can
    // tell the two apart.
    int strongestNormal = 0;
    int strongestDimmed = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            strongestNormal = std::max(strongestNormal, normal.pixelColor(x, y).alpha());
            strongestDimmed = std::max(strongestDimmed, dimmed.pixelColor(x, y).alpha());
        }
    }
    EXPECT_EQ(strongestNormal, 255);
    // The 1 allows for rounding to whole alpha values: an opacity of 0.4 would permit up to 103.
    EXPECT_LE(strongestDimmed, 255 * SemanticColors::disabledSymbolOpacity + 1);

    // While a start works, its step shows on the disabled button as readable text.
    coordinator->setUrlInput(QStringLiteral("example.com"));
    // The delay has to be set before the start is requested. It holds the boot open, so that
    // runUntil can stop in the booting phase instead of passing through it.
    simulator.setDelay(FakeSimulator::Operation::boot, std::chrono::seconds(5));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::booting; }, std::chrono::seconds(60));
    settle();
    auto* start = find<QPushButton>("startButton");
    ASSERT_FALSE(start->isEnabled());
    EXPECT_GE(faceAndStrongestContrast(start).second, Contrast::minimumTextRatio) << start->text().toStdString();
}

TEST_P(ReadabilityTest, EveryFocusRingReadsAgainstWhatItLiesOn)
{
    showWindow();
    const QColor background = window->palette().color(QPalette::Window);
    struct Ring {
        const char* name;
        QColor ring;
        QColor surface;
    };
    // Each ring is paired with the surface it is drawn against, because one colour need not stand
    // out on the window, on a button's face and on the prominent fill alike. The bound is 3:1, as
    // in ringPixels, not the higher one for text.
    const QList<Ring> rings{
        {"on the window", focusRingColour(window.get(), FocusRingSurface::window), background},
        {"on a control's face", focusRingColour(window.get(), FocusRingSurface::control),
         window->palette().color(QPalette::Button)},
        {"inside the prominent fill", SemanticColors::prominentText(), SemanticColors::prominentFill()},
    };
    for (const Ring& ring : rings)
        EXPECT_GE(Contrast::ratio(ring.ring, ring.surface), 3.0) << ring.name;
    // The prominent button's outer ring lies on the window.
    QWidget* start = find<QWidget>("startButton");
    ASSERT_NE(start->findChild<QWidget*>(QStringLiteral("focusRing")), nullptr);
}

// Runs each TEST_P once per palette. The fixture compares with "dark" alone, so any other value
// added here would run in the style's standard palette.
INSTANTIATE_TEST_SUITE_P(Palettes, ReadabilityTest, ::testing::Values("light", "dark"));

} // namespace
} // namespace sandlark::testing
