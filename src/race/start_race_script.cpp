/*
 * Drives the countdown from one animation clip. Reset must come first: it reads the clip's event
 * times, plans the camera curves from the present view to the character and starts the clip.
 * FixedUpdate then turns the clip's progress into camera position, zoom and control alpha, while
 * the clip's events start the sound, release the race and finally switch this object off.
 */
#include "race/start_race_script.h"

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "race/camera_script.h"
#include "race/game_script.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {
constexpr const char* CLIP = "StartRace";
}

void StartRaceScript::Reset() {
  _frame = 0;
  _animator = GetComponent<Animator>();
  float t_s = 1.0f;
  float t_f = 2.0f;
  if (auto clip = app().animations().Clip(CLIP)) {
    for (const auto& e : clip->events) {
      if (e.method == "StartRace") t_s = e.time;
      if (e.method == "AnimationFinish") t_f = e.time;
    }
  }
  // The share of the clip played when the start signal fires: 0.5 with the fallback times of 1 and
  // 2 seconds. A finish time of 0 would divide by zero, so it gives 1.
  _start_race_end_time = t_f > 0.0f ? t_s / t_f : 1.0f;
  GameScript* race = GameScript::_game_script;
  if (race && race->_camera_script) {
    CameraScript& camera = *race->_camera_script;
    Vec2 from = camera.transform().position().xy();
    Vec2 to = race->CharacterPosition();
    // Scales the preview velocity by the number of fixed steps before the signal, so the glide
    // begins with the motion the preview had; a 1 s wait with 0.02 s steps would multiply it by
    // 50.
    Vec2 m = race->_map_preview_camera_velocity * (t_s / Time::FIXED_DELTA_TIME);
    _camera_x_lerp = PolynomialLerp(m.x, 0.0f, from.x, to.x, 1.0f);
    _camera_y_lerp = PolynomialLerp(m.y, 0.0f, from.y, to.y, 1.0f);
    _camera_zoom_lerp =
        PolynomialLerp(0.0f, 0.0f, camera._orthographic_size, race->_start_orthographic_size, 1.0f);
  }
  SetControlsAlpha(0.0f);
  if (_animator) _animator->Play(CLIP);
}

void StartRaceScript::FixedUpdate() {
  GameScript* race = GameScript::_game_script;
  if (!race || !race->_camera_script) return;
  ++_frame;
  CameraScript& camera = *race->_camera_script;
  float normalized = _animator ? _animator->normalized_time() : 1.0f;
  // x is 1 at the start signal, yet the glide ends at 0.66, so the camera is on the character
  // before the race begins. With an end time of 0.5, that is 33 % of the clip.
  float x = normalized / _start_race_end_time;
  if (x >= 0.66f) {
    camera.MoveTo(race->CharacterPosition());
    camera._orthographic_size = race->_start_orthographic_size;
    SetControlsAlpha(1.0f);
  } else {
    float u = x / 0.66f;
    camera.MoveTo({_camera_x_lerp.Position(u), _camera_y_lerp.Position(u)});
    camera._orthographic_size = _camera_zoom_lerp.Position(u);
    // The controls are fully visible at u = 1/3, a third of the way through the glide.
    SetControlsAlpha(std::clamp(3.0f * u, 0.0f, 1.0f));
  }
  camera.UpdateBackgroundPosition();
}

void StartRaceScript::StartSound() {
  GameData::StartRaceSound(0.25f);
}

void StartRaceScript::StartRace() {
  if (GameScript* race = GameScript::_game_script) race->GoFinished();
}

void StartRaceScript::AnimationFinish() {
  SetControlsAlpha(1.0f);
  game_object().SetActive(false);
}

void StartRaceScript::SetControlsAlpha(float alpha) {
  _controls_alpha = alpha;
  GameScript* race = GameScript::_game_script;
  if (!race || !race->_canvas) return;
  for (const char* name : {"JoyButton", "JoyStick"}) {
    GameObject* control = race->_canvas->FindChild(name);
    auto* group = control ? control->GetComponent<CanvasGroup>() : nullptr;
    if (group) group->alpha = alpha;
  }
}

VANTREL_REGISTER_COMPONENT(StartRaceScript, [](auto& t) {
  t.Method("StartSound", &StartRaceScript::StartSound)
      .Method("StartRace", &StartRaceScript::StartRace)
      .Method("AnimationFinish", &StartRaceScript::AnimationFinish);
});

}  // namespace vantrel
