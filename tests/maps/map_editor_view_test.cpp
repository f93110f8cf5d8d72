// The editor's walls overlay: the traced outlines land where the picture shows them, the right
// way up, at the size they are drawn.
#include <gtest/gtest.h>

#include "maps/map_editor_view.h"

namespace vantrel::testing {
namespace {

TEST(MapEditorView, WallsAreDrawnWhereThePictureHasThemAndTheRightWayUp) {
  // A 100x50 picture whose only wall is the square x 10..30, y 5..20 from its centre (y up):
  // in the picture's rows that is columns 60..80 and rows 5..20.
  OutlinePaths walls{{{10, 5}, {30, 5}, {30, 20}, {10, 20}}};
  const std::array<std::uint8_t, 4> red{255, 0, 0, 255};
  for (int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    Image out = RasteriseOutlines(walls, 100, 50, 100 * scale, 50 * scale, red);
    ASSERT_EQ(out.width, 100 * scale);
    auto lit = [&](int x, int y) { return out.pixel(x * scale, y * scale)[3] == 255; };
    EXPECT_TRUE(lit(70, 20)) << "the lower edge (y 5) is row 20";
    EXPECT_TRUE(lit(70, 5)) << "the upper edge (y 20) is row 5";
    EXPECT_TRUE(lit(60, 12));
    EXPECT_TRUE(lit(80, 12));
    EXPECT_FALSE(lit(70, 12)) << "inside stays clear";
    EXPECT_FALSE(lit(20, 40));
    EXPECT_EQ(out.pixel(70 * scale, 20 * scale)[0], 255);
  }
  // Nothing to draw on a picture without size, and no fault either.
  EXPECT_EQ(RasteriseOutlines(walls, 0, 0, 4, 4, red).pixel(0, 0)[3], 0);
}

}  // namespace
}  // namespace vantrel::testing
