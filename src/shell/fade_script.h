#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/routine.h"

namespace vantrel {

class GameData;

// The full-screen fade object "Fade" under the canvas tagged "MainCanvas". Leaving a scene it
// darkens the screen and then lets the loaded scene appear; entering one it fades in and hands
// control to the scene. Its picture is an interface image driven by the animator's "FadeOut" and
// "FadeIn" clips, whose events call FadeOutEnd and FadeInEnd; without them it runs on a timer of
// unscaled time.
class FadeScript : public Component {
 public:
  static constexpr double FADE_OUT_SECONDS = 0.35;
  static constexpr double FADE_IN_SECONDS = 0.35;
  static constexpr double SWIPE_SECONDS = 1.0;
  // Half the wedge, as a share of the full turn of the mask's radial fill.
  static constexpr float SWIPE_HALF_WIDTH = 0.15f;

  // Invoked when the fade-in ends; the scene binds its own handler.
  std::function<void()> fade_in_end_event;
  // Scenes without a controller of their own fade in by themselves.
  bool fade_in_on_start = false;

  void FadeOut();
  void FadeOutEnd();
  void FadeIn();
  void FadeInEnd();
  bool RunInterstitialAd();
  // The interstitial between two scenes, then the new scene; runs on the game-wide object.
  static Routine LoadInterstitial(GameData& game_data);

  // The race entry shows the fade half dark with its animation off (the screenshot takes over).
  void ShowHalfDark();
  bool animation_enabled() const { return _animation_enabled; }
  float alpha() const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  Routine FadeOutAnimation();
  Routine FadeInRoutine();
  // The frozen old screen ("ScreenMask") shrinks behind a turning wedge ("RopeTransition").
  Routine Swipe(GameObject& mask, GameObject& wedge);

  bool _animation_enabled = true;
  float _alpha = 0.0f;
};

}  // namespace vantrel
