// The team battle's score, written once the battle's last level is raced.
#include "online/backend_records.h"
#include "online/server_data.h"
#include "platform/log.h"
#include "shell/game_data.h"

namespace vantrel {

// Sends the total only when it beats the score this player last wrote, so a total of 40 against a
// record of 40 ends here. Without a battle, a team or a user id there is no path to write to.
void GameData::UploadTeamBattleScore() {
  if (_team_battle_total_score <= _team_battle_my_score_record) return;
  if (_team_battle_id.empty() || _team_battle_my_team_id.empty() || UserID().empty()) return;
  UserBattleScore record;
  record.score = _team_battle_total_score;
  record.team_id = _team_battle_my_team_id;
  try {
    DatabaseReference node = _server_data->_database_reference.Child("team_battles")
                                 .Child("battles")
                                 .ChildKey(_team_battle_id)
                                 .Child("scores")
                                 .ChildKey(UserID());
    _server_data->RestPut(node, RecordToJsonText(record));
    _server_data->RefreshServerData(node);
    // An exception above skips this line, so the same total is still tried at the next call.
    _team_battle_my_score_record = record.score;
    Log::Line("Team battle score " + std::to_string(record.score));
  } catch (const std::exception& e) {
    Log::Line(std::string("DB Update exception=") + e.what());
  }
}

}  // namespace vantrel
