#include "shell/fade_script.h"

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/ui/graphic.h"
#include "shell/game_data.h"

namespace vantrel {

void FadeScript::Awake() {
  if (!fade_in_end_event) fade_in_end_event = [] {};
}

void FadeScript::Start() {
  if (fade_in_on_start) FadeIn();
}

void FadeScript::FadeOut() {
  game_object().SetActive(true);
  _animation_enabled = true;
  if (auto* image = GetComponent<UIImage>()) image->set_enabled(true);
  if (auto* animator = GetComponent<Animator>()) {
    animator->set_enabled(true);
    animator->SetTrigger("FadeOut");  // its clip calls FadeOutEnd when the screen is dark
    return;
  }
  StartRoutine(FadeOutAnimation(), "FadeOut");
}

float FadeScript::alpha() const {
  if (auto* image = GetComponent<UIImage>()) return image->alpha;
  return _alpha;
}

Routine FadeScript::FadeOutAnimation() {
  double start = app().time().unscaled_time;
  while (true) {
    if (!_animation_enabled) co_return;  // the race entry took over with a screenshot
    double t = (app().time().unscaled_time - start) / FADE_OUT_SECONDS;
    _alpha = static_cast<float>(t < 1.0 ? t : 1.0);
    if (t >= 1.0) break;
    co_await NextFrame();
  }
  FadeOutEnd();
}

void FadeScript::ShowHalfDark() {
  game_object().SetActive(true);
  _animation_enabled = false;
  _alpha = 0.5f;
  if (auto* animator = GetComponent<Animator>()) animator->set_enabled(false);
  if (auto* image = GetComponent<UIImage>()) {
    image->set_enabled(true);
    image->alpha = 0.5f;
  }
}

void FadeScript::FadeOutEnd() {
  Log::Line("FadeOutEnd");
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  if (RunInterstitialAd()) {
    // Interstitials arrive with the ads service; until then none is ever due.
    game_data->_showed_ad = true;
  } else {
    game_data->_showed_ad = false;
  }
  game_data->StartRoutine(game_data->ActivateScene(), "ActivateScene");
}

bool FadeScript::RunInterstitialAd() {
  return false;
}

void FadeScript::FadeIn() {
  game_object().SetActive(true);
  StartRoutine(FadeInRoutine(), "FadeIn");
}

Routine FadeScript::FadeInRoutine() {
  // What the old scene left behind goes first.
  app().resources().UnloadUnused();
  co_await NextFrame();
  GameData* game_data = GameData::game_data;
  bool swipe = game_data && game_data->_swipe_scene;
  auto* animator = GetComponent<Animator>();
  auto* image = GetComponent<UIImage>();
  if (!swipe && animator && image) {
    image->set_enabled(true);
    animator->set_enabled(true);
    animator->SetTrigger("FadeIn");  // its clip calls FadeInEnd
    co_return;
  }
  if (swipe) {
    Log::Line("Swiping screen");
    if (image) image->set_enabled(false);
  }
  double length = swipe ? SWIPE_SECONDS : FADE_IN_SECONDS;
  double start = app().time().unscaled_time;
  _alpha = 1.0f;
  while (app().time().unscaled_time - start < length) {
    _alpha = static_cast<float>(1.0 - (app().time().unscaled_time - start) / length);
    co_await NextFrame();
  }
  _alpha = 0.0f;
  FadeInEnd();
}

void FadeScript::FadeInEnd() {
  GameData* game_data = GameData::game_data;
  if (game_data) game_data->_loading_scene = false;
  if (fade_in_end_event) fade_in_end_event();
  game_object().SetActive(false);
  if (game_data) game_data->_is_fading = false;
}

VANTREL_REGISTER_COMPONENT(FadeScript, [](auto& t) {
  t.Field("fade_in_on_start", &FadeScript::fade_in_on_start)
      .Method("FadeOut", &FadeScript::FadeOut)
      .Method("FadeOutEnd", &FadeScript::FadeOutEnd)
      .Method("FadeIn", &FadeScript::FadeIn)
      .Method("FadeInEnd", &FadeScript::FadeInEnd);
});

}  // namespace vantrel
