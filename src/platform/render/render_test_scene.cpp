/*
 * Builds one scene that puts the drawing paths side by side, so that a glance at the picture shows
 * whether they work. Build creates the objects and hands raw pointers to RenderTestMotion, which
 * moves the star, trail and coins in its Update, and sprites to RenderTestOverlay, which draws the
 * interface through the renderer's screen calls. The star, trail, coin sound and screen capture
 * may still be empty, so they are checked before use. The motion is computed from unscaled time
 * alone and carries nothing over from one frame to the next.
 */
#include "platform/render/render_test_scene.h"

#include <cmath>
#include <numbers>

#include "platform/app.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace vantrel {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Moves the scene's pieces: a turning star mesh, a circling trail, spinning coins.
class RenderTestMotion : public Component {
 public:
  // These point at pieces of the scene and are not owned here. Build sets them after this
  // component exists, so Update takes null to mean there is nothing to move yet.
  MeshRenderer* star = nullptr;
  GameObject* trail = nullptr;
  std::vector<GameObject*> coins;
  AudioSource* coin_sound = nullptr;

 protected:
  void Update() override {
    // Unscaled time, so the headless picture after N frames is always the same one.
    float t = static_cast<float>(app().time().unscaled_time);
    if (star) {
      Mesh& m = star->mesh;
      m.Clear();
      m.vertices.push_back({0, 0});
      m.colors.push_back(Color::White());
      // Vertex 0 is the centre and this loop adds rim vertices 1 to 11. Even steps lie at radius
      // 1.1 and odd ones at 0.45, which gives five tips and five notches. Step 10 is a full turn
      // from step 0, so vertex 11 repeats the place of vertex 1 and closes the star.
      for (int i = 0; i <= 10; ++i) {
        float a = kTau * i / 10.0f + t * 0.8f;
        float r = i % 2 ? 0.45f : 1.1f;
        m.vertices.push_back({r * std::cos(a), r * std::sin(a)});
        m.colors.push_back(Color{0.5f + 0.5f * std::cos(a), 0.4f, 0.5f + 0.5f * std::sin(a), 1});
      }
      // A fan of ten triangles around the centre, from {0, 1, 2} to {0, 10, 11}. The last one
      // needs the repeated rim vertex; without it the index 11 would point past the end.
      for (int i = 1; i <= 10; ++i)
        m.triangles.insert(m.triangles.end(), {0, i, i + 1});
    }
    if (trail) {
      float a = t * 2.2f;
      // The vertical part runs at twice the angle of the horizontal one, so the path is a figure
      // of eight around (4.2, -0.4), gone through once in about 2.9 seconds.
      trail->transform().local_position = {4.2f + 1.3f * std::cos(a),
                                           -0.4f + 0.9f * std::sin(a * 2), 0};
    }
    for (std::size_t i = 0; i < coins.size(); ++i) {
      // Each coin is 0.7 radians ahead of the one before it, so the turn runs along the row like a
      // wave.
      float s = std::cos(t * 3.0f + static_cast<float>(i) * 0.7f);
      // The width follows the size of the cosine, which looks like a coin turning about its
      // upright axis. It stops at 0.08, so a coin seen edge on stays a thin line and never gets a
      // zero scale.
      coins[i]->transform().local_scale = {std::fabs(s) < 0.08f ? 0.08f : std::fabs(s), 1};
    }
    Input& input = app().input();
    if (coin_sound && (input.GetKeyDown(Key::Space) || input.GetMouseButtonDown()))
      coin_sound->Play();
  }
};

// The interface layer: a sliced panel with a title, a filled bar, a radial fill and the screen
// captured on the third frame.
class RenderTestOverlay : public Component, public Overlay {
 public:
  std::shared_ptr<Sprite> panel;
  std::shared_ptr<Sprite> coin;
  std::shared_ptr<Sprite> capture;

  void DrawOverlay(Renderer& r) override {
    float w = static_cast<float>(r.screen_width()), h = static_cast<float>(r.screen_height());
    // Every size and offset below is multiplied by this, so the layout keeps its look at other
    // heights: at 1440 pixels k is 2 and the title's font size becomes 52.
    float k = h / 720.0f;  // designed for 720 pixels high
    float t = static_cast<float>(app().time().unscaled_time);
    ScreenImage bar;
    bar.sprite = panel.get();
    bar.type = ScreenImage::Type::Sliced;
    bar.border_scale = k;
    // Screen rectangles count y from the bottom. The panel is centred across, and its top edge is
    // at h - 70k + 60k, ten design pixels below the top of the screen.
    bar.rect = {w * 0.5f - 280 * k, h - 70 * k, 560 * k, 60 * k};
    r.DrawImage(bar);
    ScreenText title;
    title.text = "RenderTest: every kind of drawing";
    title.font_size = 26 * k;
    title.rect = bar.rect;
    title.color = Color::Bytes(255, 236, 160);
    title.outline_width = 2 * k;
    r.DrawText(title);

    ScreenImage back;
    back.rect = {24 * k, 24 * k, 320 * k, 28 * k};
    back.color = Color{0, 0, 0, 0.5f};
    r.DrawImage(back);
    // Copying the backing keeps the same rectangle, so the filled part lies exactly over it.
    ScreenImage fill = back;
    fill.type = ScreenImage::Type::Filled;
    // Swings between 0.15 and 0.85, so the bar is never quite empty or full and both of its ends
    // can be seen.
    fill.fill_amount = 0.5f + 0.35f * std::sin(t);
    fill.color = Color::Bytes(90, 200, 120);
    r.DrawImage(fill);
    ScreenText label;
    label.text = "Filled bar, sliced panel, radial fill, screen capture";
    label.font_size = 18 * k;
    label.rect = {24 * k, 56 * k, 640 * k, 24 * k};
    label.align = ScreenText::Align::Left;
    label.outline_width = 1.5f * k;
    r.DrawText(label);

    ScreenImage radial;
    radial.sprite = coin.get();
    radial.type = ScreenImage::Type::Filled;
    radial.fill_method = ScreenImage::FillMethod::Radial360;
    radial.fill_origin = 2;
    radial.fill_amount = 0.7f;
    radial.rect = {370 * k, 14 * k, 48 * k, 48 * k};
    r.DrawImage(radial);

    // Empty until CaptureOnce has finished, and it stays empty if the capture failed.
    if (capture) {
      ScreenImage frame;
      // The coloured backing is four design pixels larger than the picture on each side (252 by
      // 146 around 244 by 138). It must be drawn first to show as a frame.
      frame.rect = {w - 272 * k, 20 * k, 252 * k, 146 * k};
      frame.color = Color::Bytes(245, 183, 0);
      r.DrawImage(frame);
      ScreenImage shot;
      shot.sprite = capture.get();
      shot.rect = {w - 268 * k, 24 * k, 244 * k, 138 * k};
      r.DrawImage(shot);
    }
  }

 protected:
  void OnEnable() override {
    // The renderer keeps only a pointer to this overlay, so OnDisable has to take it out again.
    app().renderer().AddOverlay(*this);
    StartRoutine(CaptureOnce(), "CaptureOnce");
  }
  void OnDisable() override { app().renderer().RemoveOverlay(*this); }

 private:
  Routine CaptureOnce() {
    for (int i = 0; i < 3; ++i)
      co_await NextFrame();
    // The capture reads pixels back from the renderer, so it has to wait until this frame has been
    // drawn.
    co_await WaitEndOfFrame();
    std::string error;
    std::shared_ptr<Texture> shot = app().renderer().CaptureScreen(&error);
    if (!shot) {
      Log::Error("RenderTest screen capture failed: {}", error);
      co_return;
    }
    // Set only after the pixels were read, so the first capture does not contain a picture of
    // itself.
    capture = Sprite::Create(shot);
  }
};

TextLabel& Label(Scene& scene, const char* text, Vec2 at) {
  GameObject& o = scene.CreateObject(std::string("Label ") + text);
  o.transform().local_position = {at, 0};
  auto& label = o.AddComponent<TextLabel>();
  label.text = text;
  label.size = 0.42f;
  label.outline_width = 0.035f;
  label.color = Color::Bytes(255, 255, 255);
  // Above the orders from 5 to 20 given to other pieces here, so those do not cover the text.
  label.sorting_order = 100;
  return label;
}

// The sprite is shared: several objects can show the same one, while flips, colour and material
// belong to the returned component.
SpriteRenderer& SpriteAt(Scene& scene, const char* name, std::shared_ptr<Sprite> sprite, Vec2 at,
                         float scale = 1.0f) {
  GameObject& o = scene.CreateObject(name);
  o.transform().local_position = {at, 0};
  o.transform().local_scale = {scale, scale};
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = std::move(sprite);
  r.sorting_order = 10;
  return r;
}

// Creates the pieces in turn and wires them to the motion and overlay components as they appear. A
// picture that cannot be loaded is replaced, and a missing glow material or render target only
// leaves out its own part, so the rest of the scene is still built.
void Build(Scene& scene) {
  App& app = scene.manager().app();
  Resources& res = app.resources();
  // Turns a missing picture into a white block of 4 by 4 pixels. Code below relies on getting a
  // sprite back: the ground reads its texture straight from the pointer.
  auto fallback = [&](std::shared_ptr<Sprite> s) {
    if (s) return s;
    Image white(4, 4);
    std::fill(white.rgba.begin(), white.rgba.end(), 255);
    return Sprite::Create(Texture::FromImage(app.renderer().device(), white, false, nullptr), 4);
  };

  GameObject& cam = scene.CreateObject("Main Camera");
  // Renderer::main_camera looks for this tag first; without it the answer would be the camera that
  // registered first.
  cam.set_tag("MainCamera");
  cam.transform().local_position = {0, 0, -10};
  auto& camera = cam.AddComponent<Camera>();
  camera.orthographic_size = 5;
  camera.background_color = Color::Bytes(58, 96, 150);

  auto& motion = scene.CreateObject("Motion").AddComponent<RenderTestMotion>();

  // Ground: a closed sprite shape, filled with a repeating picture under a rope edge.
  auto rope = fallback(res.LoadSprite("Rope3/rope3"));
  std::shared_ptr<Sprite> ground = fallback(res.LoadSprite("RenderTest/ground"));
  GameObject& hill = scene.CreateObject("Ground");
  auto& shape = hill.AddComponent<SpriteShapeRenderer>();
  shape.fill_texture = ground->texture;
  shape.fill_pixels_per_unit = 32;
  shape.edge_sprite = rope;
  shape.edge_height = 0.5f;
  shape.spline.is_open_ended = false;
  // Runs counter-clockwise from the bottom left corner. Points 0 and 1 are the underside, and 3 to
  // 5 are the upper surface, walked from right to left.
  const Vec2 outline[] = {{-10, -6}, {10, -6}, {10, -3.2f}, {3, -2.6f}, {-3, -3.6f}, {-10, -3.0f}};
  for (int i = 0; i < 6; ++i) {
    // Each index equals the number of points so far, so this appends. The point has to exist
    // before its tangents and height are set.
    shape.spline.InsertPointAt(i, outline[i]);
    if (i >= 3) {
      shape.spline.SetTangentMode(i, ShapeTangentMode::Continuous);
      // The surface is walked from right to left here, so the left tangent, towards the previous
      // point, aims at +x. The rope below runs the other way and has the signs swapped.
      shape.spline.SetLeftTangent(i, {1.8f, 0});
      shape.spline.SetRightTangent(i, {-1.8f, 0});
    }
  }
  shape.spline.SetHeight(2, 0.4f);
  // A height near zero at both bottom corners all but hides the rope edge along the underside.
  for (int i : {0, 1})
    shape.spline.SetHeight(i, 0.01f);

  // An open sprite shape: a rope hanging in a curve.
  GameObject& wave = scene.CreateObject("Rope shape");
  auto& rope_shape = wave.AddComponent<SpriteShapeRenderer>();
  rope_shape.edge_sprite = rope;
  rope_shape.edge_height = 1.0f;
  rope_shape.sorting_order = 5;
  const Vec2 path[] = {{-8.2f, 0.2f}, {-5.5f, -1.2f}, {-2.6f, 0.2f}};
  for (int i = 0; i < 3; ++i) {
    rope_shape.spline.InsertPointAt(i, path[i]);
    rope_shape.spline.SetTangentMode(i, ShapeTangentMode::Continuous);
    rope_shape.spline.SetLeftTangent(i, {-1.1f, 0});
    rope_shape.spline.SetRightTangent(i, {1.1f, 0});
    rope_shape.spline.SetHeight(i, i == 1 ? 0.5f : 0.32f);
  }
  Label(scene, "Sprite shapes", {-5.4f, -1.9f});

  // Sprites: an SVG character, flipped and turned copies, a see-through one, a PNG chest.
  auto character = fallback(res.LoadSprite("character10/idle/animation1"));
  SpriteAt(scene, "Character", character, {-7.2f, 2.6f}, 1.1f);
  auto& flipped = SpriteAt(scene, "Character flipped", character, {-5.6f, 2.6f}, 1.1f);
  flipped.flip_x = true;
  flipped.transform().local_rotation = 20;
  auto& ghost = SpriteAt(scene, "Character ghost", character, {-4.0f, 2.6f}, 1.1f);
  ghost.color = Color{1, 1, 1, 0.45f};
  SpriteAt(scene, "Chest", fallback(res.LoadSprite("LootBoxes/gold sprite")), {-5.6f, 0.9f}, 0.9f);
  Label(scene, "Sprites (SVG, flip, turn, alpha)", {-5.6f, 3.6f});

  // A dynamic mesh, rebuilt every frame.
  GameObject& star = scene.CreateObject("Star mesh");
  star.transform().local_position = {-0.6f, 2.3f, 0};
  motion.star = &star.AddComponent<MeshRenderer>();
  Label(scene, "Mesh", {-0.6f, 3.6f});

  // Materials: a tint and an additive glow from a material file.
  auto coin = fallback(res.LoadSprite("RenderTest/coin"));
  auto& tinted = SpriteAt(scene, "Tinted coin", coin, {1.6f, 2.6f}, 1.4f);
  // The coin gets a material of its own, so the tint does not reach the other coins that share its
  // sprite.
  tinted.material = std::make_shared<Material>("tint");
  tinted.material->SetColor(Material::COLOR, Color{0.5f, 1.0f, 0.6f, 1});
  if (auto glow = res.LoadMaterial("RenderTest/glow")) {
    auto& additive = SpriteAt(scene, "Glowing coin", coin, {2.9f, 2.6f}, 1.4f);
    additive.material = glow;
  }
  Label(scene, "Materials", {2.25f, 3.6f});

  // A render target: a second camera looks at the star and the coins into a texture, which a
  // sprite then shows.
  std::string error;
  if (auto target = Texture::CreateRenderTarget(app.renderer().device(), 256, 144, &error)) {
    GameObject& rt = scene.CreateObject("Target camera");
    rt.transform().local_position = {0.6f, 2.2f, -10};
    auto& c = rt.AddComponent<Camera>();
    c.orthographic_size = 1.6f;
    c.depth = -1;  // before the main camera, so the picture is ready when it draws
    c.background_color = Color::Bytes(30, 30, 46);
    // The camera draws into the same texture that the sprite below shows, so no copy is needed
    // between them.
    c.target_texture = target;
    auto& shown = SpriteAt(scene, "Render target", Sprite::Create(target, 64), {6.4f, 2.1f});
    shown.sorting_order = 20;
    Label(scene, "Render target", {6.4f, 3.6f});
  } else {
    Log::Error("RenderTest: no render target ({})", error);
  }

  // A trail behind a circling coin.
  GameObject& mover = scene.CreateObject("Trail");
  auto& trail = mover.AddComponent<TrailRenderer>();
  trail.time = 0.6f;
  trail.start_width = 0.45f;
  trail.start_color = Color::Bytes(255, 230, 120);
  trail.end_color = Color::Bytes(255, 90, 40, 0);
  trail.sorting_order = 8;
  auto& head = mover.AddComponent<SpriteRenderer>();
  head.sprite = coin;
  // One above the trail's order of 8, so the coin covers the start of its own trail.
  head.sorting_order = 9;
  mover.transform().local_scale = {0.6f, 0.6f};
  motion.trail = &mover;
  Label(scene, "Trail", {4.2f, -1.9f});

  // Coins spinning on a row.
  for (int i = 0; i < 7; ++i) {
    // Seven coins, 0.62 apart, from x = -1.4 to x = 2.32.
    auto& c = SpriteAt(scene, "Coin", coin, {-1.4f + 0.62f * i, -0.5f}, 0.7f);
    motion.coins.push_back(&c.game_object());
  }
  Label(scene, "World text with outline", {0.45f, 0.35f});

  // Sound: the first music loop, and a coin on Space or a click.
  GameObject& sound = scene.CreateObject("Sound");
  auto& music = sound.AddComponent<AudioSource>();
  music.clip = res.LoadAudioClip("Music/track1");
  music.loop = true;
  music.volume = 0.3f;
  music.play_on_awake = true;
  // A second source on the same object, so the coin sound has its own clip and volume and leaves
  // the music's settings alone.
  auto& ding = sound.AddComponent<AudioSource>();
  ding.clip = res.LoadAudioClip("Sounds/coin");
  ding.volume = 0.6f;
  motion.coin_sound = &ding;

  auto& overlay = scene.CreateObject("Interface").AddComponent<RenderTestOverlay>();
  overlay.panel = fallback(res.LoadSprite("RenderTest/panel"));
  overlay.coin = coin;
}

}  // namespace

// Only hands over the name and the Build function; no object is created in this call.
void RegisterRenderTestScene(SceneManager& scenes) {
  scenes.RegisterScene("RenderTest", Build);
}

}  // namespace vantrel
