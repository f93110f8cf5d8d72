#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// A headless engine with a small screen and one camera, for reading back real pixels of the
// software renderer. With a 160 x 90 screen and orthographic size 5, a world unit is 9 pixels
// and the world origin is the pixel (80, 45) counted from the top-left.
struct RenderFixture {
  explicit RenderFixture(int width = 160, int height = 90) {
    AppOptions o;
    o.headless = true;
    o.data_dir = dir.path();
    o.window_width = width;
    o.window_height = height;
    app = std::make_unique<App>(o);
    GameObject& cam = scene().CreateObject("Main Camera");
    cam.set_tag("MainCamera");
    camera = &cam.AddComponent<Camera>();
    camera->background_color = Color::Black();
  }
  Scene& scene() { return app->scenes().active_scene(); }
  Renderer& renderer() { return app->renderer(); }

  // A texture of one colour, or of colours by column band (left to right).
  std::shared_ptr<Texture> Solid(int w, int h, Color c) { return Bands(w, h, {c}); }
  std::shared_ptr<Texture> Bands(int w, int h, std::vector<Color> bands) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Color& c = bands[static_cast<std::size_t>(x) * bands.size() / w];
        std::uint8_t* p = image.pixel(x, y);
        p[0] = Color::ToByte(c.r);
        p[1] = Color::ToByte(c.g);
        p[2] = Color::ToByte(c.b);
        p[3] = Color::ToByte(c.a);
      }
    }
    std::string error;
    auto t = Texture::FromImage(renderer().device(), image, false, &error);
    EXPECT_TRUE(t) << error;
    return t;
  }

  // Draws one frame and reads it back.
  Image Frame() {
    app->RunFrames(1);
    std::string error;
    std::optional<Image> image = renderer().ReadScreen(&error);
    EXPECT_TRUE(image) << error;
    return image ? *image : Image();
  }
  // The pixel under a world point, in the last frame read.
  static const std::uint8_t* At(const Image& image, const Camera& camera, Vec2 world) {
    Vec2 p = camera.View().ToPixel(world);
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    static const std::uint8_t kOutside[4] = {0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kOutside;
    return image.pixel(x, y);
  }
  std::string Rgb(const Image& image, Vec2 world) const {
    const std::uint8_t* p = At(image, *camera, world);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
  }

  TempDir dir;
  std::unique_ptr<App> app;
  Camera* camera = nullptr;
};

}  // namespace vantrel::testing
