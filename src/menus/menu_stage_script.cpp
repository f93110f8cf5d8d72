/*
 * Keeps a small world of racers beside the menu, films it with a camera of its own and shows the
 * result as this element's sprite. The world is built by Awake or by the first AddRacer, whichever
 * comes first, and the owner then dresses, fades or hangs the racers it was handed. Update fits
 * the render target to the element, moves the racers on ropes and then steers the arms, in that
 * order, because the arm targets are measured from the body positions of the same frame. The world
 * is created on the scene and not under the element, so enabling, disabling and destroying are
 * passed on to it by hand.
 */
#include "menus/menu_stage_script.h"

#include <algorithm>
#include <cmath>

#include "character/character_look.h"
#include "character/dynamic_hand.h"
#include "character/rope_thread_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

// The menus' world falls as a race on an ordinary level does, whatever the last race left.
constexpr Vec2 MENU_GRAVITY{0.0f, -9.81f};

}  // namespace

void MenuStageScript::Awake() {
  BuildWorld();
}

// The early return lets both Awake and AddRacer call this, so an owner may add racers before this
// component has woken.
void MenuStageScript::BuildWorld() {
  if (_world) return;
  _world = &game_object().scene().CreateObject(_world_name);
  // The raw pointer serves normal use; OnDisable and OnDestroy ask the reference instead, since
  // the world may be gone by then.
  _world_ref = _world->ref();
  _world->transform().set_position(Vec3(_stage_position, 0.0f));
  GameObject& camera = _world->CreateChild("Camera");
  _camera = &camera.AddComponent<Camera>();
  // The orthographic size is half the visible height: a view of 2.8 units shows 1.4 above and 1.4
  // below the centre.
  _camera->orthographic_size = _view_height / 2.0f;
  _camera->clear = true;
  _camera->background_color = Color{0.0f, 0.0f, 0.0f, 0.0f};
  // Drawn before the interface that shows it.
  _camera->depth = -10;
  // Off until there is a picture to draw into.
  _camera->set_enabled(false);
  camera.transform().set_position(Vec3(_stage_position, -10.0f));
  // The element may be inactive when the world is built, so the world starts in the same state
  // instead of being drawn behind a hidden panel.
  _world->SetActive(game_object().ActiveInHierarchy());
}

// The returned reference stays valid when more racers are added, because a deque does not move its
// elements on emplace_back. With the stage at (1000, 0), a position of (0, -0.22) puts the body at
// (1000, -0.22).
MenuStageScript::Racer& MenuStageScript::AddRacer(const std::string& name, Vec2 position) {
  BuildWorld();
  Racer& racer = _racers.emplace_back();
  if (!_world) return racer;
  GameObject& sprite = _world->CreateChild(name);
  sprite.transform().set_position(Vec3(_stage_position + position, 0.0f));
  racer.sprite = &sprite;
  racer.animation = &character_look::BuildDrawnCharacter(sprite, BODY_SORTING);
  // The arms are numbered across the stage: DynamicHand1 and 2 on the first racer, 3 and 4 on
  // the second.
  for (std::size_t i = 0; i < racer.hands.size(); ++i) {
    // The new racer is already counted in the size. For the second one, i = 0 gives 2 * (2 - 1) +
    // 0 + 1 = 3.
    std::string arm = "DynamicHand" + std::to_string(2 * (_racers.size() - 1) + i + 1);
    racer.hands[i] = &character_look::BuildArm(*_world, arm.c_str(), nullptr);
  }
  HangArms(racer);
  return racer;
}

void MenuStageScript::HangArms(Racer& racer) {
  for (std::size_t i = 0; i < racer.hands.size(); ++i) {
    DynamicHand* hand = racer.hands[i];
    if (!hand || !racer.sprite) continue;
    hand->Init(racer.sprite, racer.animation, SHOULDERS[i], HAND_SORTING_BEHIND,
               HAND_SORTING_IN_FRONT, GameData::HANDS_HEIGHT, GameData::HANDS_WIDTH,
               ARM_MESH_POINTS);
    // The menus draw on drawn frames, whatever the fixed clock does.
    hand->_update_timescale = DynamicRope::TimeScale::Update;
  }
}

void MenuStageScript::HangOnRope(Racer& racer, int rope, float length) {
  if (!racer.sprite) return;
  Resources& resources = app().resources();
  if (!racer.rope) {
    GameObject& thread = _world->CreateChild(racer.sprite->name() + "Rope");
    racer.rope = &thread.AddComponent<RopeThreadScript>();
    racer.rope->SetLayer(ROPE_SORTING);
    // Anchor and length are taken on the first call alone. Later the body is somewhere along its
    // swing, and measuring from there would shift the knot. A body at y = -0.22 with a length of 2
    // is tied at y = 1.78.
    racer.anchor = racer.sprite->transform().position().xy() + Vec2{0.0f, length};
    racer.rope_length = length;
  }
  std::string n = std::to_string(rope);
  std::shared_ptr<Texture> picture = resources.LoadTexture("Rope" + n + "/rope" + n);
  if (!picture) picture = resources.LoadTexture("Rope0/rope0");
  racer.rope->SetTexture(picture);
  racer.rope->SetEnabled(true);
  character_look::SetPose(racer.animation, false, false, true);
  // Lines up body and rope at once instead of leaving them apart until the next Update.
  Swing();
}

void MenuStageScript::Swing() {
  float t = static_cast<float>(app().time().unscaled_time);
  constexpr float TWO_PI = 6.2831853f;
  for (Racer& racer : _racers) {
    if (!racer.rope || !racer.sprite) continue;
    float angle = SWING_ANGLE * std::sin(t * TWO_PI / SWING_SECONDS);
    // Angle 0 hangs the body straight below the anchor, and since (sin, -cos) has length 1, the
    // distance stays `rope_length` at every angle.
    Vec2 body = racer.anchor + Vec2{std::sin(angle), -std::cos(angle)} * racer.rope_length;
    racer.sprite->transform().set_position(Vec3(body, 0.0f));
    racer.sprite->transform().set_rotation(angle * 180.0f / 3.14159265f);
    racer.rope->SetPosition(body, racer.anchor, 0.0f);
  }
}

void MenuStageScript::Dress(Racer& racer, int skin, int hand) {
  if (!racer.animation) return;
  Resources& resources = app().resources();
  character_look::ApplySkin(*racer.animation, nullptr, skin, resources);
  for (DynamicHand* arm : racer.hands) {
    if (arm) arm->SetHand(hand, DynamicHand::HandMaterialType::Menu);
  }
  // Puts the stored opacity back on body and arms, so a racer dressed while faded stays faded.
  SetAlpha(racer, racer.alpha);
}

// The value is stored as given and clamped just for drawing: 1.3 is remembered as 1.3 but shown as
// 1.
void MenuStageScript::SetAlpha(Racer& racer, float alpha) {
  racer.alpha = alpha;
  float shown = std::clamp(alpha, 0.0f, 1.0f);
  if (auto* body = racer.animation ? racer.animation->GetComponent<SpriteRenderer>() : nullptr) {
    body->color = body->color.WithAlpha(shown);
  }
  for (DynamicHand* arm : racer.hands) {
    if (auto* mesh = arm ? arm->mesh_renderer() : nullptr)
      mesh->color = mesh->color.WithAlpha(shown);
  }
}

void MenuStageScript::OnEnable() {
  if (_world) _world->SetActive(true);
  // Stepping and gravity belong to the app's physics world, not to this stage, and the arms need
  // both to hang and swing. OnDisable does not put the earlier values back.
  PhysicsWorld& world = PhysicsWorld::Of(app());
  world.set_stepping(true);
  world.set_gravity(MENU_GRAVITY);
}

void MenuStageScript::OnDisable() {
  // At the scene's end the world may have gone first.
  if (GameObject* world = _world_ref.get(); world && !world->destroyed()) world->SetActive(false);
}

void MenuStageScript::OnDestroy() {
  if (GameObject* world = _world_ref.get(); world && !world->destroyed()) {
    app().scenes().Destroy(*world);
  }
  _world = nullptr;
  _camera = nullptr;
}

void MenuStageScript::FitPicture() {
  auto* rect = GetComponent<RectTransform>();
  auto* image = GetComponent<UIImage>();
  if (!rect || !image || !_camera) return;
  Vec2 size = rect->ScreenSize();
  int w = std::max(1, static_cast<int>(std::lround(size.x)));
  int h = std::max(1, static_cast<int>(std::lround(size.y)));
  // An element without a real size, as before its first layout, keeps whatever picture it has.
  if (size.x < 1.0f || size.y < 1.0f) return;
  // Sizes are compared after rounding, so a change from 400.2 to 400.4 pixels does not build a new
  // render target.
  if (_picture && _picture->width() == w && _picture->height() == h) return;
  std::string error;
  _picture = Texture::CreateRenderTarget(app().renderer().device(), w, h, &error);
  if (!_picture) {
    Log::Warn("The menu's stage cannot be drawn: {}", error);
    // The camera goes off with its target, and while `_picture` is null Update leaves it off. The
    // next Update tries again to make a picture.
    _camera->target_texture.reset();
    _camera->set_enabled(false);
    return;
  }
  _camera->target_texture = _picture;
  // The stage's height always fits; a wider view shows more of its sides.
  _camera->orthographic_size = _view_height / 2.0f;
  image->SetSprite(Sprite::Create(_picture, 100.0f, {0.5f, 0.5f}));
  // The element is see-through until it has a picture to show.
  image->color = Color::White();
}

// One scale serves both axes because the picture has the element's proportions. An element 560
// pixels high showing 2.8 units gives 0.005 units per pixel, so a point 100 pixels right of its
// centre lies 0.5 units right of the stage's. Without a camera or a height the answer is the
// stage's centre.
Vec2 MenuStageScript::ScreenToStage(Vec2 screen) const {
  auto* rect = GetComponent<RectTransform>();
  if (!rect || !_camera) return _stage_position;
  Vec2 size = rect->ScreenSize();
  if (size.y <= 0.0f) return _stage_position;
  Vec2 from_centre = screen - rect->ScreenCenter();
  float units_per_pixel = _view_height / size.y;
  return _stage_position + from_centre * units_per_pixel;
}

// A finger wins over the mouse, and of several fingers the first in the list leads. When the
// result is false, `screen` is left as it was.
bool MenuStageScript::LeadingPoint(Vec2& screen) const {
  const Input& input = app().input();
  if (input.touch_count() > 0) {
    screen = input.touches()[0].position;
    return true;
  }
  if (input.GetMouseButton() || app().time().unscaled_time - _mouse_moved_at < MOUSE_LEAD_SECONDS) {
    screen = input.mouse_position();
    return true;
  }
  return false;
}

void MenuStageScript::Reach() {
  Vec2 mouse = app().input().mouse_position();
  if (mouse != _last_mouse) {
    // The first sighting is where the pointer already was, not a move.
    if (_last_mouse.x >= 0.0f) _mouse_moved_at = app().time().unscaled_time;
    _last_mouse = mouse;
  }
  Vec2 screen;
  bool led = _follow_pointer && LeadingPoint(screen);
  Vec2 target = led ? ScreenToStage(screen) : Vec2{};
  float t = static_cast<float>(app().time().unscaled_time);
  for (Racer& racer : _racers) {
    for (std::size_t i = 0; i < racer.hands.size(); ++i) {
      DynamicHand* arm = racer.hands[i];
      // Without points there is no tip to pull and no shoulder point to read below.
      if (!arm || !arm->HasPoints()) continue;
      if (led && racer.follow) {
        arm->ReachToward(target, REACH_PULL, REACH_MAX_PULL);
        continue;
      }
      if (racer.rope) {
        // Idle on a rope: both hands hold it above the head, one each side.
        Vec2 body = racer.sprite->transform().position().xy();
        // Both directions follow the rope, so the grip tilts with the swing. For a rope hanging
        // straight, up is (0, 1) and across is (1, 0), which puts the first arm's hand at body +
        // (0.1, 0.85).
        Vec2 up = (racer.anchor - body).Normalized();
        Vec2 across{up.y, -up.x};
        float side = SHOULDERS[i].x > 0.0f ? 1.0f : -1.0f;
        arm->ReachToward(body + up * GRIP_HEIGHT + across * (GRIP_SPREAD * side), REACH_PULL,
                         REACH_MAX_PULL);
        continue;
      }
      // Idle: each arm swings slowly out and back, the two out of step.
      Vec2 shoulder = arm->point(0);
      float side = SHOULDERS[i].x > 0.0f ? 1.0f : -1.0f;
      // The swing runs from -1 to 1, which moves the target between 0.10 and 0.60 out from the
      // shoulder and between 0.60 and 0.30 below it. The second arm is 2.1 radians ahead of the
      // first.
      float swing = std::sin(t * 1.7f + static_cast<float>(i) * 2.1f);
      Vec2 idle = shoulder + Vec2{side * (0.35f + 0.25f * swing), -0.45f + 0.15f * swing};
      arm->ReachToward(idle, IDLE_PULL, IDLE_PULL);
    }
  }
}

void MenuStageScript::Update() {
  if (!_world) return;
  FitPicture();
  // Runs after FitPicture, so the camera has its target before it draws, whether this is the first
  // picture or one made after a failure.
  if (_camera && _picture && !_camera->enabled()) _camera->set_enabled(true);
  Swing();
  Reach();
}

// `_follow_pointer` is not registered: the owner's code sets it while the menu runs.
VANTREL_REGISTER_COMPONENT(MenuStageScript, [](auto& t) {
  t.Field("_view_height", &MenuStageScript::_view_height)
      .Field("_stage_position", &MenuStageScript::_stage_position)
      .Field("_world_name", &MenuStageScript::_world_name);
});

}  // namespace vantrel
