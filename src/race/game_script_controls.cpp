// The controls as the race reads them: the predicates with the override flags, the touch poll,
// the rope button's picture, the aim guide that stops at walls, the swing arrow and the hint
// hands.
#include <cmath>
#include <string>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/controls_math.h"
#include "race/fixed_joystick.h"
#include "race/game_script.h"
#include "race/joy_button_script.h"
#include "race/race_automation.h"
#include "race/rope_math.h"

namespace vantrel {

using rope_math::PI;

bool GameScript::LeftPressed() const {
  if (_override_keys) return _override_left;
  return _joystick ? _joystick->Left() : _keys.Left();
}

bool GameScript::RightPressed() const {
  if (_override_keys) return _override_right;
  return _joystick ? _joystick->Right() : _keys.Right();
}

bool GameScript::UpPressed() const {
  if (_override_keys) return _override_up;
  return _joystick ? _joystick->Up() : _keys.Up();
}

bool GameScript::DownPressed() const {
  if (_override_keys) return _override_down;
  return _joystick ? _joystick->Down() : _keys.Down();
}

bool GameScript::RopePressed() const {
  if (_override_keys) return _override_rope;
  return _joy_button ? _joy_button->Pressed() : _keys.space;
}

void GameScript::ReleaseKeys() {
  _override_up = _joystick ? _joystick->Up() : _keys.Up();
  _override_down = _joystick ? _joystick->Down() : _keys.Down();
  _override_left = _joystick ? _joystick->Left() : _keys.Left();
  _override_right = _joystick ? _joystick->Right() : _keys.Right();
  _override_rope = _joy_button ? _joy_button->Pressed() : _keys.space;
}

// *Multi-touch poll*: the joystick follows whichever finger is on it, so the other finger can
// hold the rope button.
void GameScript::HandleJoystick() {
  if (!_joystick || _joystick->Dragged || app().time().time_scale == 0.0f) return;
  // The endless run's retry board takes the touches.
  if (InfinityRetryBoardShown()) return;
  RaceAutomation* automation = RaceAutomation::Active();
  if (automation && automation->scripted()) return;
  GameObject* stick = CanvasChild("JoyStick");
  GameObject* zone = CanvasChild("JoyStickHitZone");
  bool pressed = false;
  for (const RaceTouch& touch : _touches) {
    GameObject* hit = touch.element;
    if (!hit) continue;
    bool on_stick = (stick && (hit == stick || hit->IsDescendantOf(*stick))) ||
                    (zone && (hit == zone || hit->IsDescendantOf(*zone)));
    if (on_stick) {
      _joystick->Press(touch.position);
      pressed = true;
    }
  }
  if (!pressed) _joystick->UnPress();
}

namespace {

// How the hints name a press on the device the player uses.
std::string Press(Input::Device device) {
  switch (device) {
    case Input::Device::Touch:
      return "Tap";
    case Input::Device::Mouse:
      return "Click";
    case Input::Device::Gamepad:
      return "Press A";
    default:
      return "Press Space";
  }
}

void SetText(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

// Hidden, the picture still takes the finger that lands on it (and shows it again).
void ShowPicture(GameObject* o, bool shown) {
  if (UIImage* image = o ? o->GetComponent<UIImage>() : nullptr) image->color.a = shown ? 1 : 0;
}

}  // namespace

void GameScript::UpdateControlsLook() {
  Input::Device device = app().input().last_device();
  if (static_cast<int>(device) == _controls_device) return;
  _controls_device = static_cast<int>(device);
  // The joystick and the rope button would only cover the level for a player at the keys.
  // The tutorial shows them on every device: its hints point at them.
  bool touch = device == Input::Device::Touch || device == Input::Device::Mouse || _tutorial;
  ShowPicture(CanvasChild("JoyStick"), touch);
  ShowPicture(CanvasChild("JoyStick/Handle"), touch);
  ShowPicture(CanvasChild("JoyButton"), touch);
  std::string press = Press(device);
  SetText(CanvasChild("Ready/Panel/Hint"), press + " to start");
  SetText(CanvasChild("PodiumBoard/TouchToContinue"), press + " to continue");
  SetText(CanvasChild("ServerError/Text"),
          _server_error_reason + "\n" + press + " to go back to the menu.");
}

void GameScript::HandleUIButtons() {
  if (!_joy_button || !_race_started || _game_ended) return;
  bool rope = state() == State::Rope;
  // The let-go picture while hanging; swapped only when it changes.
  if (rope && _joy_button->_state_rope) {
    _joy_button->SetFlyButton();
  } else if (!rope && !_joy_button->_state_rope) {
    _joy_button->SetRopeButton();
  }
}

// *Aim guide* set-up: two sets of seven dots along the guide's up axis, copies of the template
// dot "Dot" (hidden), white on a dark map and black otherwise.
void GameScript::InitBrokenLine() {
  if (!_broken_line) return;
  GameObject* templ = _broken_line->FindChild("Dot");
  auto* templ_renderer = templ ? templ->GetComponent<SpriteRenderer>() : nullptr;
  bool dark = IsDarkMap();
  Color colour = dark ? Color::White() : Color::Black();
  for (auto* set : {&_broken_line_circles, &_broken_line_circles2}) {
    set->clear();
    for (int i = 0; i < controls_math::BROKEN_LINE_DOTS; ++i) {
      GameObject& dot = _broken_line->CreateChild(
          (set == &_broken_line_circles ? "Dot" : "DotRope") + std::to_string(i));
      dot.transform().local_position = Vec3(0.0f, static_cast<float>(i + 1), 0.0f);
      float scale = 0.5f - 0.03f * static_cast<float>(i);
      dot.transform().local_scale = {scale, scale};
      float alpha = 0.3f - 0.03f * static_cast<float>(i);
      if (set == &_broken_line_circles2) alpha /= 3.0f;
      if (dark) alpha *= 2.0f;
      auto& renderer = dot.AddComponent<SpriteRenderer>();
      renderer.sprite = templ_renderer ? templ_renderer->sprite : nullptr;
      renderer.color = colour.WithAlpha(alpha);
      renderer.sorting_order = 61;
      set->push_back(&dot);
    }
  }
  _movement_arrow = _broken_line->FindChild("Arrow");
  if (auto* arrow = _movement_arrow ? _movement_arrow->GetComponent<SpriteRenderer>() : nullptr) {
    arrow->color = colour.WithAlpha(dark ? 0.55f : 0.35f);
    arrow->sorting_order = 61;
  }
}

void GameScript::UpdateBrokenLine() {
  if (!_broken_line) return;
  Vec2 origin = _character_sprite->transform().position().xy();
  // Dots behind a wall stay hidden, so the guide never shows a path through one.
  bool hidden = _core._rope._throwing_rope || _game_ended || _disable_broken_line;
  std::bitset<controls_math::BROKEN_LINE_DOTS> shown;
  if (!hidden) {
    // One ray as long as the guide: the first wall it meets hides every dot beyond it.
    std::array<RaycastHit, 1> hit{};
    Vec2 direction{std::cos(_core._rope._throw_rope_rotation),
                   std::sin(_core._rope._throw_rope_rotation)};
    float reach = static_cast<float>(controls_math::BROKEN_LINE_DOTS);
    int hits = World().Raycast(origin, direction, reach, _wall_mask, hit);
    shown = controls_math::VisibleGuideDots(hits > 0 ? hit[0].distance : INFINITY);
  }
  bool rope = state() == State::Rope;
  for (std::size_t i = 0; i < _broken_line_circles.size(); ++i) {
    _broken_line_circles[i]->SetActive(!hidden && !rope && shown[i]);
    _broken_line_circles2[i]->SetActive(!hidden && rope && shown[i]);
  }
  _broken_line->transform().set_position(origin);
  _broken_line->transform().set_rotation(_core._rope._throw_rope_rotation * 180.0f / PI - 90.0f);
  // The swing arrow turns with the rope.
  if (!_movement_arrow) return;
  Vec2 joystick = _joystick ? _joystick->Direction() : Vec2{};
  bool any_direction = LeftPressed() || RightPressed() || UpPressed() || DownPressed();
  bool arrow_hidden = app().time().time_scale == 0.0f || !rope || joystick == Vec2{} ||
                      (_override_keys && !any_direction);
  _movement_arrow->SetActive(!arrow_hidden);
  if (arrow_hidden) return;
  controls_math::SwingArrow arrow =
      controls_math::SwingArrowFor(joystick, _core._rope._rope_rotation);
  _movement_arrow->transform().set_position(
      origin + arrow.direction * (arrow.distance_in_radii * character_radius()));
  _movement_arrow->transform().set_rotation(
      std::atan2(arrow.direction.y, arrow.direction.x) * 180.0f / PI - 90.0f);
}

// *Hint hands* for a target coin (the tutorial's).
GameObject* GameScript::CheckPress(GameObject* coin) {
  if (LeftPressed() || RightPressed() || UpPressed() || DownPressed() || RopePressed()) {
    _last_frame_pressed = clock()._frame_count;
  }
  // The hints wait for 3 seconds without input.
  if (clock()._frame_count - _last_frame_pressed <= 3 * static_cast<int>(1.0f / DeltaTime()) ||
      !coin) {
    HideAllHandClicks();
    return nullptr;
  }
  auto show = [&](int i, bool on) {
    if (GameObject* hand = _tutorial_handclick[static_cast<std::size_t>(i)]) hand->SetActive(on);
  };
  Vec2 target = coin->transform().position().xy();
  float d = Vec2::Distance(_core._rope._rope_joint, target);
  GameObject* shown = nullptr;
  if (std::fabs(d - _core._rope._rope_distance) > character_radius() + COINS_RADIUS) {
    show(0, d > _core._rope._rope_distance);
    show(1, d < _core._rope._rope_distance);
    show(2, false);
    show(3, false);
    shown = _tutorial_handclick[d > _core._rope._rope_distance ? 0 : 1];
  } else {
    bool left = target.x < CharacterPosition().x;
    show(0, false);
    show(1, false);
    show(2, left);
    show(3, !left);
    shown = _tutorial_handclick[left ? 2 : 3];
  }
  return shown;
}

void GameScript::HideAllHandClicks() {
  for (GameObject* hand : _tutorial_handclick) {
    if (hand) hand->SetActive(false);
  }
}

}  // namespace vantrel
