// The check before racing a map: a start in the open with a way to the finish passes, a start
// inside a wall or a finish walled off is found.
#include <gtest/gtest.h>

#include "maps/map_reach.h"

namespace vantrel {
namespace {

// 200x100 pixels at 10 pixels a unit: 20x10 units, x from -10 to 10, y from -5 to 5.
Image Picture(bool box_around_right_side, bool all_solid) {
  Image image(200, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      bool floor = y >= 90;
      bool box = box_around_right_side && x >= 120 && x < 190 && y >= 10 && y < 90 &&
                 (x < 125 || x >= 185 || y < 15 || y >= 85);
      image.pixel(x, y)[3] = (all_solid || floor || box) ? 255 : 0;
    }
  }
  return image;
}

TEST(MapReach, FindsAStartInAWallAndAFinishWalledOff) {
  struct Case {
    const char* name;
    Image picture;
    Vec2 start;
    MapReach expected;
  };
  // The finish lies inside the box's room on the right: (14..17, -2..1) in pixels 160..170.
  const Vec2 a{6.0f, -2.0f}, b{7.0f, 1.0f};
  for (const Case& c :
       {Case{"open", Picture(false, false), {-6, 0}, MapReach::Ok},
        Case{"walled off", Picture(true, false), {-6, 0}, MapReach::FinishUnreachable},
        Case{"inside the room", Picture(true, false), {5, 0}, MapReach::Ok},
        Case{"in the floor", Picture(false, false), {-6, -4.8f}, MapReach::StartInsideWall},
        Case{"all one wall", Picture(false, true), {-6, 0}, MapReach::StartInsideWall},
        Case{"beyond the picture", Picture(true, false), {-30, 0}, MapReach::FinishUnreachable}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckMapReach(c.picture, 10.0f, c.start, a, b), c.expected);
  }
}

}  // namespace
}  // namespace vantrel
