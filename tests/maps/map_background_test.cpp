// Clearing a picture's background: the colour around the drawing goes, the drawing and what it
// encloses stay, and noise in the background does not stop the clearing.
#include <gtest/gtest.h>

#include "maps/map_background.h"

namespace vantrel {
namespace {

void Fill(Image& image, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
          std::uint8_t b) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  }
}

TEST(MapBackground, TheColourAroundTheDrawingIsClearedAndWhatItEnclosesStays) {
  Image paper(60, 40);
  Fill(paper, 0, 0, 60, 40, 250, 248, 240);    // paper
  paper.pixel(5, 5)[0] = 225;                  // grain within the tolerance
  Fill(paper, 10, 10, 30, 30, 20, 20, 20);     // a dark ring...
  Fill(paper, 15, 15, 25, 25, 250, 248, 240);  // ...around paper it encloses
  EXPECT_DOUBLE_EQ(TransparentShare(paper), 0.0);

  std::size_t cleared = ClearBackground(paper);
  EXPECT_EQ(cleared, std::size_t{60 * 40 - 20 * 20});
  EXPECT_EQ(paper.pixel(0, 0)[3], 0);
  EXPECT_EQ(paper.pixel(5, 5)[3], 0);
  EXPECT_EQ(paper.pixel(12, 12)[3], 255) << "the drawing stays solid";
  EXPECT_EQ(paper.pixel(20, 20)[3], 255) << "the enclosed paper is not reached";
  EXPECT_NEAR(TransparentShare(paper), cleared / 2400.0, 1e-9);
}

TEST(MapBackground, ABorderOfManyColoursClearsOnlyItsMostCommonOne) {
  Image photo(20, 20);
  Fill(photo, 0, 0, 20, 20, 40, 90, 200);   // sky
  Fill(photo, 0, 14, 20, 20, 30, 140, 40);  // grass along the bottom edge, fewer border pixels
  ClearBackground(photo);
  EXPECT_EQ(photo.pixel(10, 2)[3], 0);
  EXPECT_EQ(photo.pixel(10, 18)[3], 255);
  Image empty;
  EXPECT_EQ(ClearBackground(empty), 0u);
}

}  // namespace
}  // namespace vantrel
