/*
 * Checks the Qt side of the platform layer with real screens and widgets: coordinate conversion,
 * the screen list, moving a host window, and the refusal to launch applications. Qt measures y
 * downwards from the top, while Rect measures it upwards from the foot of the primary screen, so
 * the window tests read flipHeight first and use it to turn expected Qt positions into Rects. The
 * host is given a bare widget pointer and the test keeps ownership, which lets it destroy the
 * widget and look at the host afterwards.
 */
#include "platform/qt/QWidgetHostWindow.h"
#include "platform/qt/QtApplicationServices.h"
#include "platform/qt/QtScreenCoordinates.h"
#include "platform/qt/QtScreenList.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QVariantAnimation>
#include <QWidget>

namespace sandlark {
namespace {

// The rule is new y = flip height - y - height, with x and the size unchanged. For the screen
// above the primary one: 900 - (-600) - 600 = 900.
TEST(QtScreenCoordinates, FlipsTopLeftRectanglesAroundThePrimaryScreenBottom)
{
    // A window 100 high whose top is 50 below the top of a 900-high screen has its bottom 750 above its foot.
    EXPECT_EQ(QtScreenCoordinates::fromQt(QRectF(10, 50, 200, 100), 900), (Rect{10, 750, 200, 100}));
    // The same subtraction undoes itself: 900 - 750 - 100 = 50.
    EXPECT_EQ(QtScreenCoordinates::toQt(Rect{10, 750, 200, 100}, 900), QRectF(10, 50, 200, 100));
    // A screen above the primary one has negative Qt coordinates and lies above y = 900.
    EXPECT_EQ(QtScreenCoordinates::fromQt(QRectF(0, -600, 800, 600), 900), (Rect{0, 900, 800, 600}));
}

TEST(QtScreenList, ThePrimaryScreenComesFirstWithItsFrameAtTheOrigin)
{
    const QList<Screen> screens = QtScreenList().screens();
    ASSERT_FALSE(screens.isEmpty());
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // The primary screen's foot is the zero line, so its y is 0, while x is taken over from Qt as
    // it is.
    EXPECT_EQ(screens.first().frame, (Rect{double(primary.x()), 0, double(primary.width()), double(primary.height())}));
    ASSERT_TRUE(QtScreenList().mainScreen().has_value());
}

TEST(QWidgetHostWindow, ReadsAndSetsTheFrameInWindowSystemCoordinates)
{
    const double flip = QtScreenCoordinates::flipHeight();
    auto window = std::make_unique<QWidget>();
    window->setGeometry(40, 60, 300, 200);
    window->show();
    QWidgetHostWindow host(window.get());
    EXPECT_TRUE(host.isAlive());
    const std::optional<Rect> frame = host.frame();
    ASSERT_TRUE(frame.has_value());
    // Compared with the frame geometry, which includes any decoration around the widget, and not
    // with the content area set above.
    EXPECT_EQ(QtScreenCoordinates::toQtRounded(*frame, flip), window->frameGeometry());

    // Chosen so that the top lands at Qt y = 20. With a flip height of 900 the y is 480, and 900 -
    // 480 - 400 = 20.
    host.setFrame(Rect{100, flip - 20 - 400, 500, 400}, false);
    EXPECT_EQ(window->frameGeometry(), QRect(100, 20, 500, 400));
    ASSERT_TRUE(host.screen().has_value());

    // The host outlives its widget here, and must then report no frame instead of reaching for the
    // destroyed one.
    window.reset();
    EXPECT_FALSE(host.isAlive());
    EXPECT_FALSE(host.frame().has_value());
    host.setFrame(Rect{0, 0, 10, 10}, true); // nothing to move, nothing breaks
}

TEST(QWidgetHostWindow, AnAnimatedFrameGlidesAtTheOldSizeAndTakesTheNewOneAtTheEnd)
{
    const double flip = QtScreenCoordinates::flipHeight();
    auto window = std::make_unique<QWidget>();
    window->setGeometry(40, 60, 300, 200);
    window->show();
    QWidgetHostWindow host(window.get());
    int resizes = 0;
    struct ResizeCounter : QObject {
        int& count;
        explicit ResizeCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a resize and 0 for other events; returning false lets the
            // event go on to the window.
            count += event->type() == QEvent::Resize;
            return false;
        }
    } counter(resizes);
    // Installed after the window is shown, so the resizes of its first appearance are not counted.
    window->installEventFilter(&counter);

    host.setFrame(Rect{100, flip - 20 - 400, 500, 400}, true);
    // The animation is found as a child of the window, so this test depends on the host parenting
    // it there.
    auto* animation = window->findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    // Driven by hand, frame by frame, instead of by the clock.
    for (int ms = 20; ms < QWidgetHostWindow::animationMilliseconds; ms += 20) {
        animation->setCurrentTime(ms);
        // Position may change at each step but size may not; the loop stops short of the full
        // duration, where the new size is due.
        EXPECT_EQ(window->geometry().size(), QSize(300, 200)) << ms;
    }
    EXPECT_EQ(resizes, 0);
    EXPECT_NE(window->frameGeometry().topLeft(), QPoint(40, 60)) << "it moved on the way";
    animation->setCurrentTime(QWidgetHostWindow::animationMilliseconds);
    EXPECT_EQ(window->frameGeometry(), QRect(100, 20, 500, 400));
    // One resize for the whole move, since the new size is applied in a single step at the end.
    EXPECT_EQ(resizes, 1);
}

TEST(QtApplicationServices, CannotLaunchOtherApplicationsAndSaysSo)
{
    QtApplicationServices services;
    EXPECT_TRUE(services.runningApplications(QStringLiteral("com.apple.Safari")).isEmpty());
    EXPECT_FALSE(services.applicationPath(QStringLiteral("com.apple.Safari")).has_value());
    ManualScheduler scheduler;
    try {
        testing::runSync(scheduler, services.openApplication(QStringLiteral("/Applications/Safari.app"), true));
        // Reached only if no Error was thrown; FAIL records the failure and leaves the test.
        FAIL() << "the launch succeeded";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("/Applications/Safari.app"));
    }
}

} // namespace
} // namespace sandlark
