#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/draw_context.h"
#include "platform/render/render_device.h"
#include "platform/render/software_copy.h"
#include "platform/render/texture.h"

namespace vantrel {
namespace {

// A screen drawn by SDL's software renderer, as the headless game draws.
struct Screen {
  Screen(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    device = std::make_shared<RenderDevice>();
    device->sdl = SDL_CreateSoftwareRenderer(surface);
    device->software = true;
    SDL_SetRenderDrawColor(device->sdl, 20, 40, 60, 255);
    SDL_RenderClear(device->sdl);
  }
  ~Screen() {
    texture.reset();
    SDL_DestroyRenderer(device->sdl);
    device->sdl = nullptr;
    SDL_FreeSurface(surface);
  }
  std::string Bytes() const {
    return std::string(static_cast<const char*>(surface->pixels),
                       static_cast<std::size_t>(surface->pitch) * surface->h);
  }
  SDL_Surface* surface = nullptr;
  std::shared_ptr<RenderDevice> device;
  std::shared_ptr<Texture> texture;
};

// Every texel its own colour, so a copy that picks one texel wrongly shows.
Image Picture(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>((x * y) ^ 0x5A);
      p[3] = 255;
    }
  }
  return image;
}

// Opaque copies of the picture onto the screen, through the drawing batch: SDL's own copy on
// one screen, the batch's on the other. The pixels must be the same bytes.
TEST(SoftwareCopy, OpaqueCopiesOntoTheScreenAreSdlsPixels) {
  struct Case {
    const char* label;
    Vec2 p0, p1;  // screen pixels
    Vec2 uv0, uv1;
  };
  const Case cases[] = {
      {"unscaled", {10, 7}, {50, 37}, {0.25f, 0.25f}, {0.875f, 0.875f}},
      {"shrunk", {3, 4}, {60, 30}, {0, 0}, {1, 1}},
      {"enlarged, rows repeated", {2, 1}, {95, 60}, {0.1f, 0.2f}, {0.6f, 0.5f}},
      {"past the left and top edges", {-17, -9}, {70, 40}, {0, 0}, {1, 1}},
      {"past the right and bottom edges", {40, 30}, {130, 90}, {0, 0}, {1, 1}},
      {"past every edge", {-31, -23}, {140, 99}, {0.05f, 0}, {0.95f, 1}},
      {"off the screen", {120, 10}, {150, 40}, {0, 0}, {1, 1}},
  };
  const Image picture = Picture(64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Screen by_sdl(97, 61), by_batch(97, 61);
    for (Screen* s : {&by_sdl, &by_batch}) {
      std::string error;
      s->texture = Texture::FromImage(s->device, picture, false, &error);
      ASSERT_TRUE(s->texture) << error;
      DrawBatch batch(s->device->sdl, true, s == &by_batch ? s->surface : nullptr);
      batch.Copy(s->texture->sdl_texture(), DrawBatch::Blend::Opaque, c.p0, c.p1, c.uv0, c.uv1,
                 Color::White());
      batch.Flush();
    }
    EXPECT_TRUE(by_sdl.Bytes() == by_batch.Bytes());
  }
}

// The copy itself, on plain rows: it draws what it is given, and leaves to SDL what it cannot.
TEST(SoftwareCopy, NearestTexelsAndRefusals) {
  std::vector<std::uint32_t> source = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<std::uint32_t> target(6 * 4, 0);
  PixelRows from{reinterpret_cast<std::uint8_t*>(source.data()), 3, 2, 12};
  PixelRows to{reinterpret_cast<std::uint8_t*>(target.data()), 6, 4, 24};
  std::vector<std::uint32_t> columns;
  ASSERT_TRUE(CopyOpaqueNearest(from, {0, 0, 3, 2}, to, {0, 0, 6, 4}, columns));
  const std::vector<std::uint32_t> doubled = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,
                                              4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
  EXPECT_EQ(target, doubled);
  // A rectangle outside the picture, or an empty one, is SDL's to draw (or not).
  EXPECT_FALSE(CopyOpaqueNearest(from, {1, 0, 3, 2}, to, {0, 0, 6, 4}, columns));
  EXPECT_FALSE(CopyOpaqueNearest(from, {0, 0, 3, 2}, to, {0, 0, 0, 4}, columns));
  EXPECT_EQ(target, doubled);
}

}  // namespace
}  // namespace vantrel
