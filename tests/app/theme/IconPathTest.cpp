#include "app/theme/IconPath.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(IconPathTest, IconOutlinesAsPainterPaths) {
    const QPainterPath chevron = IconGeometry("ChevronDownIcon");
    ASSERT_EQ(chevron.elementCount(), 3);
    // An open path: it ends where it was drawn to, not back at its start.
    EXPECT_EQ(chevron.currentPosition(), QPointF(7, 2));
    EXPECT_EQ(chevron.boundingRect(), QRectF(1, 2, 6, 3));
    const QPainterPath fill = IconGeometry("FillIcon");
    EXPECT_TRUE(fill.contains(QPointF(11.5, 11.5)));
    EXPECT_TRUE(fill.contains(QPointF(12, 21)));
    EXPECT_FALSE(fill.contains(QPointF(3, 3)));
    EXPECT_TRUE(IconGeometry("NoSuchIcon").isEmpty());
}

}  // namespace
}  // namespace zamo
