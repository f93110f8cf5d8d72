// Places: the live place from the route, the finishing order of player and ghosts, and the
// finish area.
#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/race_choice.h"
#include "race/race_route_script.h"
#include "replays/replays.h"
#include "shell/game_data.h"

namespace vantrel {

// *Live place*, after all frame updates.
void GameScript::CheckPlaces() {
  if (!_route_script || !_race_started || _game_ended ||
      CurrentMode() == GameData::GameMode::Bonus) {
    return;
  }
  _player_distance = _route_script->Distance(CharacterPosition(), _current_route_index);
  int place = _replays ? _replays->CheckPlace(_player_distance) : 1;
  GameObject* label = CanvasChild("CurrentPlace");
  Text* text = label ? label->GetComponent<Text>() : nullptr;
  // Racing alone (a time trial without best runs), "1st" would claim a race there is not.
  if (!_replays || !_replays->AnyGhost()) {
    _current_place = place;
    if (text) text->text.clear();
    return;
  }
  if (place == _current_place) return;
  _current_place = place;
  if (!text) return;
  if (!text->text.empty()) {
    if (auto* animator = label->GetComponent<Animator>()) animator->SetTrigger("PopAndBackWeak");
  }
  SetPlaceString(text, place);
}

void GameScript::SetPlaceString(Text* text_gui, int place) {
  if (text_gui) text_gui->text = place >= 1 && place <= 9 ? PlaceText(place) : "10th";
}

// *Reaching the finish*, each fixed step.
void GameScript::CheckEndLevel() {
  GameData::GameMode mode = CurrentMode();
  if (mode == GameData::GameMode::InfinityRun || mode == GameData::GameMode::Bonus ||
      !_end_level_collider) {
    return;
  }
  if (_end_level_collider->OverlapPoint(CharacterPosition())) EndLevel();
}

// *A finisher*: the player, or a ghost whose run has ended. The order of these calls is the
// order of arrival.
int GameScript::FinishedRace(const std::string& player_name, float time_seconds) {
  PopupPlace(PlaceText(_next_place) + " " + player_name + " " + GameData::TimeToText(time_seconds));
  // The winner, ghost or player, takes the chest's star.
  if (_next_place == 1 && CurrentMode() == GameData::GameMode::Multiplayer && _levels) {
    GameObject* star = _levels->FindChild("MissionStar");
    if (star && star->active_self()) {
      if (auto* animator = star->GetComponentInChildren<Animator>()) {
        animator->SetTrigger("Collected");
      }
    }
  }
  ++_next_place;
  return std::min(_next_place - 1, MAX_PODIUM_PLACES);
}

}  // namespace vantrel
