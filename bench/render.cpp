// A race-like frame on the software renderer at 1280 x 720: a level background, 200 wall
// triangles, 6 characters each with a rope of 20 segments, two hands and a trail, 30 coins,
// 20 interface images and 10 texts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "capture/gif_ring.h"
#include "capture/record_camera_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace vantrel {
namespace {

std::shared_ptr<Texture> Picture(Renderer& r, int w, int h, std::uint8_t shade, bool repeat,
                                 bool opaque = false) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(shade + (x * 7) % 40);
      p[1] = static_cast<std::uint8_t>(shade / 2 + (y * 5) % 60);
      p[2] = static_cast<std::uint8_t>(120 + (x + y) % 50);
      // Round pictures: transparent corners, as sprites have.
      float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
      p[3] = repeat || opaque || dx * dx + dy * dy < 0.25f ? 255 : 0;
    }
  }
  auto t = Texture::FromImage(r.device(), image, false, nullptr);
  if (repeat) t->wrap_mode = Texture::WrapMode::Repeat;
  return t;
}

// The interface of a race: images and texts over the world.
class RaceInterface : public Component, public Overlay {
 public:
  std::shared_ptr<Sprite> button;
  void DrawOverlay(Renderer& r) override {
    for (int i = 0; i < 20; ++i) {
      ScreenImage im;
      im.sprite = button.get();
      im.rect = {20.0f + (i % 10) * 120.0f, i < 10 ? 20.0f : 620.0f, 80, 80};
      if (i % 3 == 0) {
        im.type = ScreenImage::Type::Filled;
        im.fill_amount = 0.6f;
      }
      r.DrawImage(im);
    }
    for (int i = 0; i < 10; ++i) {
      ScreenText t;
      t.text = i == 0 ? "1st" : "Player " + std::to_string(i);
      t.font_size = 28;
      t.outline_width = 2;
      t.rect = {40.0f + (i % 5) * 240.0f, i < 5 ? 300.0f : 360.0f, 200, 40};
      r.DrawText(t);
    }
  }

 protected:
  void OnEnable() override { app().renderer().AddOverlay(*this); }
  void OnDisable() override { app().renderer().RemoveOverlay(*this); }
};

enum Parts : unsigned {
  BACKGROUND = 1,
  WALLS = 2,
  CHARACTERS = 4,
  COINS = 8,
  INTERFACE = 16,
  // The race picture's capture as the race runs it (15 frames a second of 60), or on every
  // frame (each frame then stands for a fifteenth of a second): what a captured frame costs.
  CAPTURE = 32,
  CAPTURE_EVERY_FRAME = 64,
};

struct RaceScene {
  std::unique_ptr<App> app;
  std::vector<GameObject*> characters;
  std::unique_ptr<GifRing> ring;

  explicit RaceScene(unsigned parts = ~0u) {
    AppOptions o;
    o.headless = true;
    o.data_dir = "/tmp/vantrel-bench-render";
    if (parts & CAPTURE_EVERY_FRAME) o.headless_frame_time = 1.0 / GifRing::RECORD_GIF_FPS;
    app = std::make_unique<App>(o);
    Renderer& r = app->renderer();
    Scene& s = app->scenes().active_scene();
    GameObject& cam = s.CreateObject("Main Camera");
    cam.set_tag("MainCamera");
    cam.AddComponent<Camera>().orthographic_size = 8.25f;
    if (parts & (CAPTURE | CAPTURE_EVERY_FRAME)) {
      ring = GifRing::Create(r, r.screen_width(), r.screen_height(), nullptr);
      cam.AddComponent<RecordCameraScript>().Attach(ring.get(), nullptr);
    }

    // The level background: one big picture behind everything.
    auto& bg = s.CreateObject("Background").AddComponent<SpriteRenderer>();
    bg.set_enabled(parts & BACKGROUND);
    bg.sprite = Sprite::Create(Picture(r, 1024, 576, 60, false, true), 30);
    bg.sorting_layer = -1;

    // Walls: 200 triangles of the level's rock.
    auto& walls = s.CreateObject("Walls").AddComponent<MeshRenderer>();
    walls.set_enabled(parts & WALLS);
    walls.texture = Picture(r, 64, 64, 90, true);
    for (int i = 0; i < 100; ++i) {
      float x = -15.0f + 0.3f * i, y = -8.2f + 1.2f * std::sin(i * 0.4f);
      int b = static_cast<int>(walls.mesh.vertices.size());
      walls.mesh.vertices.insert(
          walls.mesh.vertices.end(),
          {{x, -8.25f}, {x + 0.3f, -8.25f}, {x, y + 1.5f}, {x + 0.3f, y + 1.6f}});
      for (const Vec2& v :
           {Vec2{x, -8.25f}, Vec2{x + 0.3f, -8.25f}, Vec2{x, y + 1.5f}, Vec2{x + 0.3f, y + 1.6f}})
        walls.mesh.uvs.push_back(v * 0.25f);
      walls.mesh.triangles.insert(walls.mesh.triangles.end(),
                                  {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }

    auto rope = Picture(r, 32, 64, 180, true);
    auto body = Sprite::Create(Picture(r, 128, 128, 200, false), 128);
    auto coin = Sprite::Create(Picture(r, 64, 64, 230, false), 100);
    for (int c = 0; c < ((parts & CHARACTERS) ? 6 : 0); ++c) {
      GameObject& ch = s.CreateObject("Character");
      ch.transform().local_position = {-10.0f + 4.0f * c, 1.0f, 0};
      ch.AddComponent<SpriteRenderer>().sprite = body;
      auto& trail = ch.AddComponent<TrailRenderer>();
      trail.time = 0.5f;
      trail.min_vertex_distance = 0.05f;
      characters.push_back(&ch);
      // The rope: 20 textured segments up to the ceiling.
      auto& r20 = s.CreateObject("Rope").AddComponent<MeshRenderer>();
      r20.texture = rope;
      for (int k = 0; k < 20; ++k) {
        float y0 = 1.0f + 0.35f * k, y1 = y0 + 0.35f;
        float x0 = -10.0f + 4.0f * c + 0.1f * k, x1 = x0 + 0.1f;
        int b = static_cast<int>(r20.mesh.vertices.size());
        r20.mesh.vertices.insert(
            r20.mesh.vertices.end(),
            {{x0 - 0.12f, y0}, {x0 + 0.12f, y0}, {x1 - 0.12f, y1}, {x1 + 0.12f, y1}});
        float v0 = y0 * 0.032f * 3.2f, v1 = y1 * 0.032f * 3.2f;
        r20.mesh.uvs.insert(r20.mesh.uvs.end(), {{1, v0}, {0, v0}, {1, v1}, {0, v1}});
        r20.mesh.triangles.insert(r20.mesh.triangles.end(), {b, b + 2, b + 1, b + 1, b + 2, b + 3});
      }
      // Two hands: strips of 10 points.
      for (int h = 0; h < 2; ++h) {
        auto& hand = ch.CreateChild("Hand").AddComponent<MeshRenderer>();
        hand.color = Color::Bytes(255, 200, 160);
        for (int k = 0; k < 10; ++k) {
          float y = -0.07f * k, x = (h ? 0.35f : -0.35f) + 0.02f * k;
          hand.mesh.vertices.insert(hand.mesh.vertices.end(), {{x - 0.12f, y}, {x + 0.12f, y}});
          if (k < 9) {
            int b = 2 * k;
            hand.mesh.triangles.insert(hand.mesh.triangles.end(),
                                       {b, b + 1, b + 2, b + 2, b + 1, b + 3});
          }
        }
      }
      auto& name = ch.CreateChild("Name").AddComponent<TextLabel>();
      name.text = "Racer";
      name.size = 0.5f;
      name.outline_width = 0.04f;
      name.transform().local_position = {0, 1, 0};
    }
    for (int i = 0; i < ((parts & COINS) ? 30 : 0); ++i) {
      GameObject& o = s.CreateObject("Coin");
      o.transform().local_position = {-14.0f + i, 4.0f + std::sin(static_cast<float>(i)), 0};
      o.AddComponent<SpriteRenderer>().sprite = coin;
    }
    auto& ui = s.CreateObject("Canvas").AddComponent<RaceInterface>();
    ui.set_enabled(parts & INTERFACE);
    ui.button = Sprite::Create(Picture(r, 128, 128, 150, false), 100);
    app->RunFrames(2);  // rasters and trails in place
  }

  void Step(int frame) {
    for (std::size_t i = 0; i < characters.size(); ++i) {
      float t = frame / 60.0f;
      characters[i]->transform().local_position = {-10.0f + 4.0f * i + std::sin(t * 3 + i),
                                                   1.0f + std::cos(t * 2), 0};
    }
    app->RunFrame();
  }
};

void BM_RaceFrame(benchmark::State& state) {
  RaceScene scene(static_cast<unsigned>(state.range(0)));
  int frame = 0;
  for (auto _ : state)
    scene.Step(frame++);
  state.counters["triangles"] = scene.app->renderer().last_triangles();
  state.counters["draw_calls"] = scene.app->renderer().last_draw_calls();
}
// The whole frame, the whole frame with the race picture's capture (at its rate, then captured
// every frame), then each part alone (1 background, 2 walls, 4 characters with ropes, hands,
// trails and names, 8 coins, 16 interface), to see where the time goes.
BENCHMARK(BM_RaceFrame)
    ->Arg(31)
    ->Arg(31 | CAPTURE)
    ->Arg(31 | CAPTURE_EVERY_FRAME)
    ->Arg(BACKGROUND)
    ->Arg(WALLS)
    ->Arg(CHARACTERS)
    ->Arg(COINS)
    ->Arg(INTERFACE)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel
