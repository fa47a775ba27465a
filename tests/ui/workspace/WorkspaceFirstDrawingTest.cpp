/*
 * Checks when the location panel comes into being and where it lands. The window first draws
 * without the panel, which is then made once, either after that drawing or earlier if somebody
 * asks for it. The tests watch the window's signals and count the children of the panel's slot,
 * then walk the focus chain to show that a panel made late still takes its proper place in the Tab
 * order.
 */
#include "WorkspaceUiFixture.h"

#include "ui/location/LocationPanel.h"
#include "ui/workspace/CaptureBar.h"

#include <QToolBar>

namespace sandlark::testing {
namespace {

class WorkspaceFirstDrawingTest : public WorkspaceUiFixture {
public:
    // makeWindow reads the flag, so it is set here, before a test can make a window; the Tab order
    // test needs the capture bar.
    WorkspaceFirstDrawingTest() { withCapture = true; }

    // Where the widget sits among the window's focusable controls, in the order Tab visits them.
    static qsizetype tabPlace(QWidget* window, const QWidget* part)
    {
        qsizetype place = 0;
        // The focus chain is a ring, so the walk ends when it is back at the window.
        for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
            if (next->focusPolicy() & Qt::TabFocus) {
                // A container has the place of the first control in it that takes the Tab focus.
                // One without such a control gives -1.
                if (part == next || part->isAncestorOf(next))
                    return place;
                ++place;
            }
        }
        return -1;
    }
};

TEST_F(WorkspaceFirstDrawingTest, TheLocationPanelIsMadeAfterTheFirstDrawingAndBeforeTheWorkThatWaitsForIt)
{
    makeWindow();
    EXPECT_FALSE(window->view().hasLocationPanel());
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("savedLocationsTabs")), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("localDevelopmentPanel")), nullptr);
    bool madeAtFirstDrawn = false;
    bool drawn = false;
    // Connected before show, so that the signal cannot be missed.
    QObject::connect(window.get(), &WorkspaceWindow::firstDrawn, window.get(), [&] {
        drawn = true;
        // Read inside the signal. After the loop the panel would be there in either order, and the
        // test would prove nothing.
        madeAtFirstDrawn = window->view().hasLocationPanel();
    });
    window->show();
    // The limit on turns makes a window that does not draw fail the assertion below instead of
    // hanging the test.
    for (int turn = 0; turn < 100 && !drawn; ++turn)
        settle();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(madeAtFirstDrawn);
    EXPECT_TRUE(shown(QStringLiteral("savedLocationsTabs")));
    EXPECT_TRUE(shown(QStringLiteral("localDevelopmentPanel")));
    EXPECT_EQ(find<QWidget>(QStringLiteral("locationPanelSlot"))->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(WorkspaceFirstDrawingTest, AskedForBeforeTheFirstDrawingThePanelIsMadeThenAndOnlyOnce)
{
    makeWindow();
    int made = 0;
    QObject::connect(window.get(), &WorkspaceWindow::locationPanelMade, window.get(), [&made] { ++made; });
    LocationPanel& panel = window->locationPanel();
    EXPECT_TRUE(window->view().hasLocationPanel());
    EXPECT_EQ(&window->locationPanel(), &panel);
    window->show();
    // Gives the first drawing time to come and go, since that is the moment a second panel could
    // be made.
    for (int turn = 0; turn < 5; ++turn)
        settle();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(find<QWidget>(QStringLiteral("locationPanelSlot"))->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(WorkspaceFirstDrawingTest, TheLocationControlsFollowTheStatusFooterInTheTabOrderAndComeBeforeTheCaptureBar)
{
    showWindow();
    QWidget* footer = find<QWidget>(QStringLiteral("statusFooter"));
    QWidget* panel = &window->locationPanel();
    auto* bar = find<QToolBar>(QStringLiteral("captureToolBar"))->findChild<CaptureBar*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bar, nullptr);
    const qsizetype address = tabPlace(window.get(), find<QWidget>(QStringLiteral("addressField")));
    const qsizetype footerPlace = tabPlace(window.get(), footer);
    const qsizetype panelPlace = tabPlace(window.get(), panel);
    const qsizetype barPlace = tabPlace(window.get(), bar);
    ASSERT_GE(address, 0);
    ASSERT_GE(panelPlace, 0);
    ASSERT_GE(barPlace, 0);
    EXPECT_LT(address, panelPlace);
    if (footerPlace >= 0) { // the footer's buttons show only with a failure
        EXPECT_LT(footerPlace, panelPlace);
    }
    EXPECT_LT(panelPlace, barPlace);
}

} // namespace
} // namespace sandlark::testing
