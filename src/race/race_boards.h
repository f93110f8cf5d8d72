#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameObject;

// The race's result board: "PodiumBoard" on the canvas, a full-screen layer that takes the touch
// to continue, with the panel "PodiumBoard/PodiumBoard" (place, trophies, coins, time, best
// time, new record, team-battle score, the boost offer) and "PodiumBoard/TouchToContinue".
// Plain panels whose numbers the race counts up.
void BuildPodiumBoard(GameObject& canvas);
// The field shown on "Ready": rows "PlayerInfo1" (the player) to "PlayerInfo6", each with
// "PlayerName", "Skin" and "League".
void BuildPlayerInfoList(GameObject& ready);

// Forwards a touch on the result board to the race.
class PodiumBoardScript : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown(PointerEventData& e) override;
};

}  // namespace vantrel
