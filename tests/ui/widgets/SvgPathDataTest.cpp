#include "ui/widgets/SvgPathData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sandlark {
namespace {

// Radii too small or too large to place the arc's centre, or to tell its ends' angles apart, in floating
// point: the arc is a straight line to its end, as a zero radius is, and every point of the outline is a number.
TEST(SvgPathDataTest, AnArcWhoseCentreCannotBePlacedIsALineToItsEnd)
{
    const QList<QByteArray> cases{
        "M0 0A1e-300 1e-300 0 0 0 1 0",
        "M0 0A1e300 1e300 0 0 1 1 0",
        "M0 0A1e150 1e150 0 0 1 1 0",
        "M0 0A1e-300 2 45 1 1 1 0",
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toStdString());
        const std::optional<QPainterPath> path = svgPathData(data);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->currentPosition(), QPointF(1, 0));
        for (int i = 0; i < path->elementCount(); ++i) {
            const QPainterPath::Element point = path->elementAt(i);
            EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << i;
        }
    }
}

} // namespace
} // namespace sandlark
