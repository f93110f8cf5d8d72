/*
 * Checks the ring of small race captures on a real renderer: which frames it keeps, the order they
 * come back in, how the preview walks the slots and how a picture is shrunk. Each test paints the
 * ring's render texture, calls Store, and then looks at the result through ReadFrames or
 * NextReady. Grey levels double as capture numbers, so a frame's place in the order can be read
 * from one pixel. Painting has to come before Store, which takes what the texture holds at that
 * moment.
 */
#include "capture/gif_ring.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"
#include "platform/render_fixture.h"

namespace vantrel {
namespace {

using testing::RenderFixture;

// Fills the ring's capture target with one grey level, as a camera draw would, and stores it.
void CaptureGrey(RenderFixture& f, GifRing& ring, int level, bool keep = true) {
  std::shared_ptr<Texture> picture =
      f.Solid(ring._gif_render_texture->width(), ring._gif_render_texture->height(),
              Color::Bytes(level, level, level));
  // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
  ASSERT_TRUE(f.renderer().CopyTexture(*picture, ring._gif_render_texture.get()));
  ASSERT_TRUE(ring.Store(f.renderer(), keep));
}

// One channel is enough because the captures are grey, and the centre lies furthest from any
// blending at the edges.
int GreyOf(const Image& image) {
  return image.pixel(image.width / 2, image.height / 2)[0];
}

TEST(GifRing, HoldsTheLatestCapturesOldestFirst) {
  RenderFixture f(160, 90);
  std::string error;
  std::unique_ptr<GifRing> ring = GifRing::Create(f.renderer(), 160, 90, &error);
  ASSERT_TRUE(ring) << error;
  // A quarter of 160 by 90 is 40 by 22.5, and the half row is dropped.
  EXPECT_EQ(ring->GIF_WIDTH, 40);
  EXPECT_EQ(ring->GIF_HEIGHT, 22);
  EXPECT_EQ(ring->ReadyCount(), 0);
  EXPECT_FALSE(ring->NextReady(0));

  // 130 captures: the ring keeps the last 105 (numbers 25 ... 129).
  for (int i = 0; i < 130; ++i)
    CaptureGrey(f, *ring, i);
  EXPECT_EQ(ring->ReadyCount(), GifRing::MAX_IMAGE_FRAMES);
  // 130 % 105 is 25, the slot written next. In a full ring that slot holds the oldest capture:
  // number 25 is still there, while 105 to 129 have replaced slots 0 to 24.
  EXPECT_EQ(ring->_saved_image_arrays_index, 130 % GifRing::MAX_IMAGE_FRAMES);
  std::vector<Image> frames = ring->ReadFrames(&error);
  ASSERT_EQ(frames.size(), 105u) << error;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(frames[k].width, 40);
    EXPECT_EQ(GreyOf(frames[k]), 25 + static_cast<int>(k)) << k;
  }
  // The preview starts at the oldest and wraps after the newest.
  auto first = ring->NextReady(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->slot, ring->_saved_image_arrays_index);
  EXPECT_EQ(ring->NextReady(GifRing::MAX_IMAGE_FRAMES)->slot, first->slot);
}

TEST(GifRing, ShortRaceShowsOnlyWhatWasCapturedAndTheFirstCaptureIsReplaced) {
  RenderFixture f(160, 90);
  std::string error;
  std::unique_ptr<GifRing> ring = GifRing::Create(f.renderer(), 160, 90, &error);
  ASSERT_TRUE(ring) << error;
  // With keep false the capture does not count: four stores leave three ready frames, and the
  // first of them is 10, not 200.
  CaptureGrey(f, *ring, 200, false);  // the scene's first capture
  CaptureGrey(f, *ring, 10);
  CaptureGrey(f, *ring, 20);
  CaptureGrey(f, *ring, 30);
  EXPECT_EQ(ring->ReadyCount(), 3);
  std::vector<Image> frames = ring->ReadFrames(&error);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(GreyOf(frames[0]), 10);
  EXPECT_EQ(GreyOf(frames[2]), 30);
  // The preview skips the empty slots and goes round the three.
  std::vector<int> slots;
  int ordinal = 0;
  for (int i = 0; i < 7; ++i) {
    auto pick = ring->NextReady(ordinal);
    ASSERT_TRUE(pick);
    slots.push_back(pick->slot);
    // NextReady passes over empty slots, so the ordinal it returns can be later than the one asked
    // for. Going on from the returned one keeps the same slot from being found twice.
    ordinal = (pick->ordinal + 1) % GifRing::MAX_IMAGE_FRAMES;
  }
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  ring->Clear();
  EXPECT_EQ(ring->ReadyCount(), 0);
}

TEST(GifRing, ShrinkingAveragesBlocksLikeAMipmap) {
  RenderFixture f(160, 96);
  std::string error;
  std::unique_ptr<GifRing> ring = GifRing::Create(f.renderer(), 160, 96, &error);
  ASSERT_TRUE(ring) << error;
  // Single-pixel black and white stripes: a nearest-pixel shrink would keep one of the two.
  Image stripes(160, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 160; ++x) {
      // Columns alternate between 255 and 0, so an averaged block comes out near 127.5, while
      // picking single pixels would give one of the extremes.
      std::uint8_t v = x % 2 == 0 ? 255 : 0;
      std::uint8_t* p = stripes.pixel(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  auto texture = Texture::FromImage(f.renderer().device(), stripes, false, &error);
  ASSERT_TRUE(texture) << error;
  ASSERT_TRUE(f.renderer().CopyTexture(*texture, ring->_gif_render_texture.get()));
  ASSERT_TRUE(ring->Store(f.renderer(), true));
  std::vector<Image> frames = ring->ReadFrames(&error);
  ASSERT_EQ(frames.size(), 1u) << error;
  // Samples columns 2 to 37 of 40, away from the side edges, in a row halfway down the 24.
  for (int x = 2; x < 38; x += 5)
    EXPECT_NEAR(frames[0].pixel(x, 12)[0], 128, 12) << x;
}

}  // namespace
}  // namespace vantrel
