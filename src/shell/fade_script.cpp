/*
 * Darkens the screen when a scene is left and reveals the next one, through animator clips or
 * through routines timed on unscaled time. FadeOut leads to FadeOutEnd, which starts the scene
 * activation, with an interstitial before it when one is due. FadeIn leads through the animator,
 * the swipe or a plain timer to FadeInEnd, which calls the scene's handler and deactivates the
 * object. The swipe flag, the screenshot and the loading and fading flags sit in GameData, where
 * both scenes can reach them.
 */
#include "shell/fade_script.h"

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/sprite.h"
#include "platform/resources/resources.h"
#include "platform/ui/graphic.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// The mask and the wedge are looked up through the fade's parent; a fade without a parent yields
// null, which callers treat as no swipe.
GameObject* Sibling(GameObject& fade, std::string_view name) {
  return fade.parent() ? fade.parent()->FindChild(name) : nullptr;
}

void SetFill(GameObject* o, float fill) {
  if (auto* image = o ? o->GetComponent<UIImage>() : nullptr) image->fill_amount = fill;
}

}  // namespace

void FadeScript::Awake() {
  if (!fade_in_end_event) fade_in_end_event = [] {};
  // Entering with the swipe: the frozen picture of the old screen covers the new one at once.
  GameData* game_data = GameData::game_data;
  GameObject* mask = Sibling(game_object(), "ScreenMask");
  // Leaving here does not activate the mask, and FadeInRoutine swipes only if it finds the mask
  // active, so a missing piece leads to the plain timer.
  if (!game_data || !game_data->_swipe_scene || !game_data->_screen_shot_texture || !mask) return;
  GameObject* screen = mask->FindChild("Screen");
  auto* picture = screen ? screen->GetComponent<UIImage>() : nullptr;
  if (!picture) return;
  picture->SetSprite(Sprite::Create(game_data->_screen_shot_texture));
  mask->SetActive(true);
  SetFill(mask, 1.0f);
  SetFill(screen, 1.0f);
}

void FadeScript::Start() {
  if (fade_in_on_start) FadeIn();
}

void FadeScript::FadeOut() {
  // FadeInEnd deactivates this object, so it has to be switched on again before it can darken
  // anything.
  game_object().SetActive(true);
  _animation_enabled = true;
  if (auto* image = GetComponent<UIImage>()) image->set_enabled(true);
  // With an animator the clip's event finishes the fade; returning before the routine starts keeps
  // FadeOutEnd from being reached a second time by the timer.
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
    // A frame can land past the end: after 0.42 s of a 0.35 s fade t is 1.2, and the clamp keeps
    // alpha at 1.
    _alpha = static_cast<float>(t < 1.0 ? t : 1.0);
    if (t >= 1.0) break;
    co_await NextFrame();
  }
  FadeOutEnd();
}

void FadeScript::ShowHalfDark() {
  game_object().SetActive(true);
  // A running FadeOutAnimation sees this flag on its next frame and returns without calling
  // FadeOutEnd, so it does not activate the scene.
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
    game_data->_showed_ad = true;
    game_data->StartRoutine(LoadInterstitial(*game_data), "LoadInterstitial");
    return;
  }
  game_data->_showed_ad = false;
  game_data->StartRoutine(game_data->ActivateScene(), "ActivateScene");
}

Routine FadeScript::LoadInterstitial(GameData& game_data) {
  // On the game-wide object: this fade goes with the scene it darkens.
  co_await game_data.ShowInterstitialAd();
  // Activation waits until the interstitial routine has completed, so the two run in sequence.
  co_await game_data.ActivateScene();
}

bool FadeScript::RunInterstitialAd() {
  GameData* game_data = GameData::game_data;
  // Asked of the scene being left (a load that did not wait for a fade may already have
  // activated the new one).
  return game_data && game_data->InterstitialDue(game_data->_scene_left);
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
  // A swipe bypasses the animator even when there is one, since the frozen picture does the
  // covering instead of the dark image.
  if (!swipe && animator && image) {
    image->set_enabled(true);
    animator->set_enabled(true);
    animator->SetTrigger("FadeIn");  // its clip calls FadeInEnd
    co_return;
  }
  if (swipe) {
    Log::Line("Swiping screen");
    if (image) image->set_enabled(false);
    GameObject* mask = Sibling(game_object(), "ScreenMask");
    GameObject* wedge = Sibling(game_object(), "RopeTransition");
    if (mask && mask->active_self() && wedge) {
      co_await Swipe(*mask, *wedge);
      co_return;
    }
  }
  // A swipe that lacks its mask or wedge still ends in FadeInEnd, after 1 s rather than 0.35 s.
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

Routine FadeScript::Swipe(GameObject& mask, GameObject& wedge) {
  // The player's character and rope ride the wedge that wipes the old screen away.
  PreferenceStore& prefs = app().prefs();
  std::string rope = std::to_string(prefs.GetInt(PrefKeys::CURRENT_ROPE, 0));
  std::string skin = std::to_string(prefs.GetInt(PrefKeys::CURRENT_SKIN, 10));
  auto show = [this](GameObject* o, const std::string& sprite, const std::string& fallback) {
    auto* picture = o ? o->GetComponent<UIImage>() : nullptr;
    if (!picture) return;
    // The picture takes a sprite name, so loading serves as a test that the name exists; a stored
    // skin without a sprite falls back to character10.
    picture->sprite = app().resources().LoadSprite(sprite) ? sprite : fallback;
  };
  show(wedge.FindChild("Character"), "character" + skin + "/idle/animation1",
       "character10/idle/animation1");
  show(wedge.FindChild("Rope"), "Rope" + rope + "/rope" + rope, "Rope0/rope0");
  GameObject* screen = mask.FindChild("Screen");
  constexpr float START = 0.5f + SWIPE_HALF_WIDTH;
  // Keeps the wedge over the moving edge of the fill. Fill 0.65 turns it to -54 degrees, 0.5 to 0
  // and 0.35 to 54, so the edge and the wedge travel together.
  auto place = [&](float fill) {
    SetFill(&mask, fill);
    SetFill(screen, fill);
    wedge.transform().local_rotation = fill * -360.0f + 180.0f;
  };
  place(START);
  wedge.SetActive(true);
  double start = app().time().unscaled_time;
  while (true) {
    double t = (app().time().unscaled_time - start) / SWIPE_SECONDS;
    if (t >= 1.0) break;
    // Fill falls from 0.65 towards 0.35, twice the half width; halfway through the second it is
    // 0.5.
    place(START - 2.0f * SWIPE_HALF_WIDTH * static_cast<float>(t));
    co_await NextFrame();
  }
  wedge.SetActive(false);
  mask.SetActive(false);
  FadeInEnd();
}

// The order matters to the handler: it runs with _loading_scene already cleared but _is_fading
// still set, and while this object is still active.
void FadeScript::FadeInEnd() {
  GameData* game_data = GameData::game_data;
  if (game_data) game_data->_loading_scene = false;
  if (fade_in_end_event) fade_in_end_event();
  game_object().SetActive(false);
  if (game_data) game_data->_is_fading = false;
}

// These strings are the names reflection knows the members by, so renaming a C++ method does not
// change what a clip event has to ask for.
VANTREL_REGISTER_COMPONENT(FadeScript, [](auto& t) {
  t.Field("fade_in_on_start", &FadeScript::fade_in_on_start)
      .Method("FadeOut", &FadeScript::FadeOut)
      .Method("FadeOutEnd", &FadeScript::FadeOutEnd)
      .Method("FadeIn", &FadeScript::FadeIn)
      .Method("FadeInEnd", &FadeScript::FadeInEnd);
});

}  // namespace vantrel
