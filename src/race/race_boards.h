#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameObject;

// The race's result board: "PodiumBoard" on the canvas, a full-screen layer that takes the touch
// to continue, with the panel "PodiumBoard/PodiumBoard" (place, trophies, coins, time, best
// time, new record, team-battle score, the boost offer) and "PodiumBoard/TouchToContinue",
// in the look of the race's other boards; the race counts its numbers up.
void BuildPodiumBoard(GameObject& canvas);
// The field shown on "Ready": rows "PlayerInfo1" (the player) to "PlayerInfo6", each with
// "PlayerName", "Skin" and "League".
void BuildPlayerInfoList(GameObject& ready);

// The left edge of the result board, in interface units from the screen's left edge, on a
// screen `width` units wide: the board keeps to the right and shrinks on narrow screens.
float PodiumBoardLeft(float width);
// The top of "Touch to continue", in interface units above the screen's bottom edge.
inline constexpr float TOUCH_TO_CONTINUE_TOP = 110.0f;

// Keeps "Ready" and the field beside it clear of each other (on "Ready", with its "Panel").
class ReadyBoardLayout : public Component {
 protected:
  void LateUpdate() override;
};

// Forwards a touch on the result board to the race.
class PodiumBoardScript : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown(PointerEventData& e) override;
};

// Stacks the result board's parts that are shown and fits the board's height to them.
class PodiumBoardLayout : public Component {
 protected:
  void LateUpdate() override;
};

}  // namespace vantrel
