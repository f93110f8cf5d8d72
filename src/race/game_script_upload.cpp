// The race's hand-over of the player's run to the backend client.
#include "race/game_script.h"
#include "shell/game_data.h"

namespace vantrel {

void GameScript::UploadReplay() {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  _upload = game_data->StartRoutine(
      game_data->UploadReplay(game_data->_game_mode, game_data->_replay_recorder), "UploadReplay");
}

}  // namespace vantrel
