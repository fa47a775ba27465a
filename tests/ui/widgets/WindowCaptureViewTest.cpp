/*
 * Checks when a WindowCaptureView tells its callback which top-level window holds it.
 * WindowAccessor makes a view or updates it with a callback; reparenting, showing or updating the
 * view then adds entries to a Reports list, which the tests read in order.
 */
#include "ui/widgets/WindowCaptureView.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace sandlark {
namespace {

struct Reports {
    QList<QWidget*> windows;
    WindowCallback callback()
    {
        // The lambda keeps a pointer to this object, so a Reports must stay in place and outlive
        // the view that calls it.
        return [this](QWidget* window) { windows.append(window); };
    }
};

TEST(WindowCaptureView, CreatingTheViewAloneReportsNothing)
{
    Reports reports;
    QWidget window;
    const WindowAccessor accessor(reports.callback());
    WindowCaptureView* view = accessor.makeView(&window);
    EXPECT_TRUE(view->hasOnWindow());
    EXPECT_TRUE(reports.windows.isEmpty());

    accessor.updateView(*view);
    EXPECT_EQ(reports.windows, QList<QWidget*>{&window});
}

TEST(WindowCaptureView, PlacingAndRemovingTheViewReportsTheWindowThenNone)
{
    Reports reports;
    QWidget window;
    auto* inner = new QWidget(&window);
    // Made without a parent, so the unique_ptr owns it; declared after the window, it is destroyed
    // first.
    const std::unique_ptr<WindowCaptureView> view(WindowAccessor(reports.callback()).makeView(nullptr));

    view->setParent(inner);
    ASSERT_EQ(reports.windows.size(), 1);
    EXPECT_EQ(reports.windows.last(), &window) << "the top-level window, not the direct parent";

    view->setParent(nullptr);
    ASSERT_EQ(reports.windows.size(), 2);
    EXPECT_EQ(reports.windows.last(), nullptr);
}

TEST(WindowCaptureView, ShowingTheWindowReportsItAgain)
{
    Reports reports;
    QWidget window;
    WindowCaptureView* view = WindowAccessor(reports.callback()).makeView(&window);
    ASSERT_NE(view, nullptr);
    window.show();
    EXPECT_FALSE(reports.windows.isEmpty());
    EXPECT_EQ(reports.windows.last(), &window);
}

TEST(WindowCaptureView, AfterAnUpdateWithANewCallbackOnlyTheNewOneHears)
{
    Reports first;
    Reports second;
    QWidget window;
    QWidget other;
    WindowCaptureView* view = WindowAccessor(first.callback()).makeView(&window);
    // The update reports the current window to the new callback at once, which is why window comes
    // before other in the list below.
    WindowAccessor(second.callback()).updateView(*view);
    view->setParent(&other);
    EXPECT_TRUE(first.windows.isEmpty());
    EXPECT_EQ(second.windows, (QList<QWidget*>{&window, &other}));
    view->setParent(nullptr);
    delete view;
}

} // namespace
} // namespace sandlark
