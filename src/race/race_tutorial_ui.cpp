#include "race/race_tutorial_ui.h"

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/ui/canvas.h"
#include "race/game_script.h"
#include "race/race_ui_parts.h"

namespace vantrel {

using namespace race_ui;

void BuildTutorialFade(GameObject& canvas) {
  // A light dimming: the character and the next wall stay readable under it. It takes no
  // touches, so the rope button under it still answers.
  GameObject& fade = FullScreen(canvas, "TutorialFade");
  Picture(fade, nullptr).color = {0.02f, 0.03f, 0.1f, 0.55f};
  Text& hint = LabelChild(fade, "Hint", {0.5f, 0.5f}, {0, 120}, {1400, 110}, 68, "", GOLD);
  hint.outline_width = 6.0f;
  fade.SetActive(false);
}

void BuildTutorialBoards(GameObject& canvas) {
  // The mentor's bubble, high in the middle, clear of the controls.
  GameObject& monolog = Element(canvas, "TutorialMonolog", {0.5f, 0.5f}, {0, 140}, {1000, 430});
  SlicedPicture(monolog, PANEL, true);
  monolog.AddComponent<CanvasGroup>();
  monolog.AddComponent<Animator>().triggers = {"Pop"};
  LabelChild(monolog, "Name", {0.5f, 1}, {0, -62}, {900, 80}, 58, "Mentor", GOLD);
  LabelChild(monolog, "Text", {0.5f, 0.5f}, {0, 20}, {900, 170}, 46,
             "Welcome, rookie! Ropes are all you need here.\n"
             "Race me to the finish - I'll wait for you on the way!",
             LIGHT);
  RaceButton(monolog, "OK", "OK", "UI/Race/button_green", {0, -140}, {300, 110},
             [](GameScript& race) { race.TutorialMonologOKPressed(); });
  monolog.SetActive(false);
}

}  // namespace vantrel
