// The tutorial: the first race, on level 1. It teaches on top of the normal race as a row of
// numbered steps: six coins to reach with the joystick while hanging on the rope, a ride along
// the level where the world waits at each release and throw until the rope button is pressed,
// a swing pumped by holding right, then full control with the mentor racing along.
#include <algorithm>
#include <cmath>
#include <string>

#include "character/rope_thread_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "race/coin_script.h"
#include "race/fixed_joystick.h"
#include "race/game_script.h"
#include "race/joy_button_script.h"
#include "race/race_automation.h"
#include "race/race_choice.h"
#include "race/race_keys.h"
#include "race/replay_object_script.h"
#include "race/tutorial_steps.h"
#include "replays/replays.h"

namespace vantrel {

namespace {

bool SameKeys(const RaceKeys& a, const RaceKeys& b) {
  return a.Left() == b.Left() && a.Right() == b.Right() && a.Up() == b.Up() &&
         a.Down() == b.Down() && a.space == b.space;
}

// How the hints name the rope button and holding right on the device the player uses.
std::string PressKey(Input::Device device) {
  switch (device) {
    case Input::Device::Touch:
      return "Tap the rope button";
    case Input::Device::Mouse:
      return "Click the rope button";
    case Input::Device::Gamepad:
      return "Press A";
    default:
      return "Press Space";
  }
}

std::string PressWord(Input::Device device, bool hanging) {
  return PressKey(device) + (hanging ? " to let go" : " to throw the rope");
}

std::string HoldRightWord(Input::Device device) {
  switch (device) {
    case Input::Device::Touch:
    case Input::Device::Mouse:
      return "Hold the joystick right";
    case Input::Device::Gamepad:
      return "Hold the stick right";
    default:
      return "Hold the right arrow";
  }
}

}  // namespace

// *Start.*
void GameScript::StartTutorial() {
  _disable_broken_line = true;
  _tutorial_state = 0;
  _tutorial_state_frames = 0;
  _override_keys = true;
  _override_up = _override_down = _override_left = _override_right = _override_rope = false;
  _tutorial = true;
  _tutorial_transform = _level_object ? _level_object->FindChild("Tutorial") : nullptr;
  GameObject* coins = _level_object ? _level_object->FindChild("Coins") : nullptr;
  for (std::size_t i = 0; i < _tutorial_coin.size(); ++i) {
    std::string name = "coin" + std::to_string(i + 1);
    _tutorial_coin[i] = coins ? coins->FindChild(name) : nullptr;
    if (_tutorial_coin[i]) _tutorial_coin[i]->SetActive(false);
  }
  for (std::size_t i = 0; i < _tutorial_later_coins.size(); ++i) {
    std::string name = "coin" + std::to_string(i + 8);
    _tutorial_later_coins[i] = coins ? coins->FindChild(name) : nullptr;
    if (_tutorial_later_coins[i]) _tutorial_later_coins[i]->SetActive(false);
  }
  _preview_map = false;
  _prev_joybutton_pressed = RealRopePressed();
  _tutorial_prev_keys = _keys;
  SetControlAlpha("JoyButton", 1.0f);
  SetControlAlpha("JoyStick", 1.0f);
  ShowCanvasChild("TutorialFade", false);
  ShowCanvasChild("TutorialMonolog", false);
}

bool GameScript::RealRopePressed() const {
  return _joy_button ? _joy_button->Pressed() : _keys.space;
}

bool GameScript::RealRightPressed() const {
  return _joystick ? _joystick->Right() : _keys.Right();
}

bool GameScript::TutorialQuietImpact() const {
  return _tutorial && tutorial_steps::QuietImpact(_tutorial_state);
}

bool GameScript::TutorialFrozen() const {
  return _tutorial && _race_started && !World().stepping();
}

// *When a call acts.*
void GameScript::TutorialEvent(bool update) {
  if (!_tutorial) return;
  if (tutorial_steps::ActsOn(_tutorial_state, update)) {
    _tutorial_kinematic = false;
    int before = _tutorial_state;
    TutorialStep(update);
    if (_tutorial_state != before) {
      Vec2 p = CharacterPosition();
      Log::Info("Tutorial step {} at ({:.2f}, {:.2f}) {}, rope at ({:.2f}, {:.2f}), step {}",
                _tutorial_state, p.x, p.y, StateName(_core._character._state),
                _core._rope._rope_joint.x, _core._rope._rope_joint.y, clock()._frame_count);
    }
  }
  _prev_joybutton_pressed = RealRopePressed();
}

float GameScript::TutorialMark(const char* name) const {
  GameObject* mark = _tutorial_transform ? _tutorial_transform->FindChild(name) : nullptr;
  // A level without the mark never lets that step pass: the level check refuses such a file.
  return mark ? mark->transform().position().x : INFINITY;
}

void GameScript::SetControlAlpha(const char* path, float alpha) {
  GameObject* o = CanvasChild(path);
  if (auto* group = o ? o->GetComponent<CanvasGroup>() : nullptr) group->alpha = alpha;
}

float GameScript::ControlAlpha(const char* path) const {
  GameObject* o = CanvasChild(path);
  auto* group = o ? o->GetComponent<CanvasGroup>() : nullptr;
  return group ? group->alpha : 1.0f;
}

void GameScript::TutorialHint(const std::string& text) {
  if (GameObject* hint = CanvasChild("TutorialFade/Hint")) {
    if (auto* t = hint->GetComponent<Text>()) t->text = text;
  }
}

void GameScript::TutorialAnalytics(const char* step) {
  if (GameData* game_data = GameData::game_data) {
    game_data->AnalyticsEvent(GameData::AnalyticsType::Complete, "TutorialStages", step,
                              static_cast<int>(clock()._race_time * 1000.0f));
  }
}

void GameScript::StopTutorialPhysics(bool stopped) {
  World().set_stepping(!stopped);
}

// The player's controls as the override for the next step. While the rope button is hidden
// the rope cannot be let go, from the keys either.
void GameScript::TutorialCopyControls() {
  ReleaseKeys();
  GameObject* button = CanvasChild("JoyButton");
  if (button && !button->active_self()) _override_rope = false;
}

void GameScript::TutorialRevealCoin(GameObject* coin) {
  if (!coin) return;
  coin->SetActive(true);
  if (auto* renderer = coin->GetComponent<SpriteRenderer>()) renderer->color.a = 0.0f;
}

void GameScript::TutorialFadeInCoin(GameObject* coin) {
  auto* renderer = coin ? coin->GetComponent<SpriteRenderer>() : nullptr;
  if (renderer) renderer->color.a = std::min(1.0f, renderer->color.a + COIN_ALPHA_INCREASE);
}

bool GameScript::TutorialCoinCollected(GameObject* coin) const {
  // A level without the coin skips its lesson rather than waiting for ever.
  auto* script = coin ? coin->GetComponent<CoinScript>() : nullptr;
  return !script || script->_collected;
}

// *Freeze*: the world waits, dimmed, for the rope button.
void GameScript::TutorialFreeze() {
  ShowCanvasChild("TutorialFade", true);
  TutorialHint(PressWord(app().input().last_device(), state() == State::Rope));
  _override_rope = true;
  ++_tutorial_state;
  StopTutorialPhysics(true);
  if (GameObject* hand = _tutorial_handclick[4]) hand->SetActive(true);
}

void GameScript::TutorialStep(bool update) {
  const float dt = DeltaTime();
  const int steps_per_second = static_cast<int>(1.0f / dt);
  const int s = _tutorial_state;
  float x = CharacterPosition().x;
  // Steps 0 to 5: the six coins round the rope's anchor, one after another.
  if (s <= 5) {
    if (s == 0) {
      if (_tutorial_coin[0]) _tutorial_coin[0]->SetActive(true);
      ShowCanvasChild("JoyButton", false);
    }
    TutorialCopyControls();
    GameObject* coin = _tutorial_coin[static_cast<std::size_t>(s)];
    CheckPress(coin);
    if (s > 0) TutorialFadeInCoin(coin);
    if (!TutorialCoinCollected(coin)) return;
    if (s < 5) TutorialRevealCoin(_tutorial_coin[static_cast<std::size_t>(s + 1)]);
    if (s == 1) TutorialAnalytics("Step02");
    if (s == 3) TutorialAnalytics("Step04");
    if (s == 5) TutorialAnalytics("Step1");
    HideAllHandClicks();
    _tutorial_state = s + 1;
    return;
  }
  if (tutorial_steps::WaitsForPress(s)) {
    bool new_press = RealRopePressed() && !_prev_joybutton_pressed;
    if (!new_press) return;
    _tutorial_state = s + 1;
    StopTutorialPhysics(false);
    if (GameObject* hand = _tutorial_handclick[4]) hand->SetActive(false);
    if (s == 25) {
      ShowCanvasChild("JoyStick", true);
      SetControlAlpha("JoyStick", 0.0f);
    }
    return;
  }
  // A throw or a release the tutorial makes itself: hold the button past the mark, let go of
  // it one unit further, and wait there for the player.
  if (const char* mark = tutorial_steps::HoldMark(s)) {
    ShowCanvasChild("TutorialFade", false);
    _override_up = false;
    _override_rope = true;
    if (x > TutorialMark(mark)) _tutorial_state = s + 1;
    return;
  }
  if (const char* mark = tutorial_steps::LetGoMark(s)) {
    _override_rope = _override_up = false;
    if (x > TutorialMark(mark) + 1.0f) TutorialFreeze();
    return;
  }
  switch (s) {
    case 6:
      // The tutorial takes the controls: a direction held as the last coin was taken is let go
      // too, or it would stay held through the whole ride.
      _override_rope = _override_up = _override_down = _override_left = _override_right = false;
      rigid_body->set_body_type(RigidBody::BodyType::Kinematic);
      rigid_body->set_angular_velocity(0.0f);
      rigid_body->set_velocity({});
      _core._rope._rope_angular_velocity = 0.0f;
      ShowCanvasChild("JoyButton", true);
      SetControlAlpha("JoyButton", 0.0f);
      _tutorial_state_frames = 0;
      TutorialRevealCoin(_tutorial_coin[6]);
      _tutorial_state = 7;
      [[fallthrough]];
    case 7: {
      _override_rope = _override_up = false;
      _tutorial_kinematic = true;
      // The character is carried to the first lesson's start, the rope still on its anchor.
      Vec2 body = CharacterPosition();
      GameObject* mark =
          _tutorial_transform ? _tutorial_transform->FindChild("Tutorial1") : nullptr;
      Vec2 target = mark ? mark->transform().position().xy() : body;
      Vec2 to = target - body;
      float step = 2.5f * dt;
      SetCharacterPosition(to.Length() <= step ? target : body + to.Normalized() * step);
      if (_rope_thread_script) {
        _rope_thread_script->SavePosition(_core._rope._rope_joint, CharacterPosition(),
                                          _core._rope._rope_threads_distance);
      }
      ++_tutorial_state_frames;
      TutorialFadeInCoin(_tutorial_coin[6]);
      if (_tutorial_state_frames > steps_per_second) {
        SetCharacterPosition(target);
        _tutorial_state_frames = 0;
        _disable_broken_line = false;
        for (GameObject* coin : _tutorial_later_coins) {
          if (coin) coin->SetActive(true);
        }
        _tutorial_state = 8;
      }
      return;
    }
    case 8: {
      ShowCanvasChild("TutorialFade", true);
      TutorialHint("");
      _tutorial_kinematic = true;
      _override_rope = _override_up = false;
      ++_tutorial_state_frames;
      SetControlAlpha("JoyButton", std::min(1.0f, ControlAlpha("JoyButton") + dt));
      SetControlAlpha("JoyStick", std::max(0.0f, ControlAlpha("JoyStick") - dt));
      if (_rope_thread_script) {
        _rope_thread_script->SavePosition(_core._rope._rope_joint, CharacterPosition(),
                                          _core._rope._rope_threads_distance);
      }
      if (_tutorial_state_frames > 2 * steps_per_second) {
        _tutorial_state_frames = 0;
        _core._rope._rope_angular_velocity = 0.0f;
        rigid_body->set_angular_velocity(0.0f);
        rigid_body->set_velocity({});
        ShowCanvasChild("JoyStick", false);
        if (_joystick) _joystick->UnPress();
        if (_core._rope._rope_points_count > 0) {
          Vec2 anchor =
              _core._rope
                  ._rope_points[static_cast<std::size_t>(_core._rope._rope_points_count - 1)];
          UpdateRopeJoint(Vec2::Distance(anchor, CharacterPosition()));
        }
        _tutorial_state = 9;
      }
      return;
    }
    case 9:
      ShowCanvasChild("TutorialFade", false);
      _override_rope = _override_up = false;
      if (x > TutorialMark("Tutorial2")) TutorialFreeze();
      return;
    case 26:
      ShowCanvasChild("TutorialFade", false);
      _override_up = false;
      _override_rope = true;
      SetControlAlpha("JoyStick", std::min(1.0f, ControlAlpha("JoyStick") + 2.0f * dt));
      if (x > TutorialMark("Tutorial8")) {
        SetControlAlpha("JoyStick", 1.0f);
        if (GameObject* hand = _tutorial_handclick[3]) hand->SetActive(true);
        _override_rope = _override_up = false;
        _override_right = true;
        TutorialAnalytics("Step21");
        _tutorial_state = 27;
      }
      return;
    case 27:
      if (!update) {
        // Holding right lets the swing go on; letting go of it holds the world again.
        if (RealRightPressed()) {
          ShowCanvasChild("TutorialFade", false);
          StopTutorialPhysics(false);
          if (GameObject* hand = _tutorial_handclick[3]) hand->SetActive(false);
        }
        return;
      }
      _override_up = _override_rope = false;
      _override_right = true;
      if (x > TutorialMark("Tutorial81")) {
        ShowCanvasChild("TutorialFade", true);
        TutorialHint(PressWord(app().input().last_device(), state() == State::Rope));
        _override_rope = true;
        _override_right = false;
        _tutorial_state = 28;
        StopTutorialPhysics(true);
        if (GameObject* hand = _tutorial_handclick[3]) hand->SetActive(false);
        if (GameObject* hand = _tutorial_handclick[4]) hand->SetActive(true);
      } else if (!RealRightPressed()) {
        ShowCanvasChild("TutorialFade", true);
        TutorialHint(HoldRightWord(app().input().last_device()));
        StopTutorialPhysics(true);
        if (GameObject* hand = _tutorial_handclick[3]) hand->SetActive(true);
      }
      return;
    case 32:
      ShowCanvasChild("TutorialFade", false);
      _override_up = false;
      _override_rope = true;
      if (x > TutorialMark("Tutorial83")) {
        ++_loop_state;
        _tutorial_state = 33;
      }
      return;
    case 33:
      // Full control from here on.
      ReleaseKeys();
      _override_keys = false;
      TutorialAnalytics("Step22");
      _tutorial_state = 34;
      [[fallthrough]];
    case 34:
      WeirdoSayHello();
      if (_loop_state == 1 && x > TutorialMark("Tutorial9")) {
        _loop_state = 2;
        TutorialAnalytics("Step3");
      } else if (_loop_state == 2 && x > TutorialMark("Tutorial10")) {
        _loop_state = 3;
        TutorialAnalytics("Step4");
      }
      return;
    default:
      return;
  }
}

// *Mentor greeting*: once, when the player has caught up with the mentor early in the level.
void GameScript::WeirdoSayHello() {
  if (_tutorial_mentor_spoke || !_replays || _replays->_replay_objects_scripts.empty()) return;
  auto* mentor = dynamic_cast<ReplayObjectScript*>(_replays->_replay_objects_scripts[0]);
  if (!mentor || !mentor->_initialized || !mentor->_character_sprite) return;
  float m = mentor->_character_sprite->transform().position().x;
  if (!(CharacterPosition().x < m + 5.0f && m < 99.0f && mentor->_race_time != 0.0f)) return;
  _tutorial_mentor_spoke = true;
  ShowCanvasChild("TutorialMonolog", true);
  if (GameObject* bubble = CanvasChild("TutorialMonolog")) {
    if (auto* animator = bubble->GetComponent<Animator>()) animator->SetTrigger("Pop");
  }
  PopupSound();
  app().time().time_scale = 0.0f;
  if (RaceAutomation* automation = RaceAutomation::Active()) automation->MonologShown(*this);
}

void GameScript::TutorialMonologOKPressed() {
  GameObject* bubble = CanvasChild("TutorialMonolog");
  if (!bubble || !bubble->active_self()) return;
  PopupSound();
  bubble->SetActive(false);
  app().time().time_scale = 1.0f;
  // The press that closed the bubble does not also throw the rope.
  _core._rope._space_pressed = true;
}

// While the world waits, the fixed step still reads the controls: the keys and the pad have no
// touch events of their own, so a change of them is the tutorial's control event.
void GameScript::TutorialFrozenStep() {
  RaceAutomation* automation = RaceAutomation::Active();
  if (automation && automation->scripted()) {
    _keys = automation->KeysForNextStep();
  } else if (_read_live_keyboard) {
    _keys = LiveControls::ForStep(app().input());
  }
  if (!SameKeys(_keys, _tutorial_prev_keys)) {
    _tutorial_prev_keys = _keys;
    TutorialEvent(false);
  }
  // A script runs on through the waits, so its presses come in time.
  if (automation && automation->AfterRaceStep(*this)) {
    _automation_stopped = true;
    World().set_stepping(false);
  }
}

}  // namespace vantrel
