#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "online/backend_records.h"
#include "platform/routine.h"
#include "shell/game_data.h"

namespace vantrel {

class RunCheck;

// Opponent selection and download for the next race. It is owned by the game-wide state
// (_get_replays) and runs its work as routines there, so a download started from the play menu
// survives the change into the race scene.
//
// How a race gets its ghosts (the race's waiting phase), once a second of real time, at most
// 30 times:
//
//   GetReplays& r = *GameData::game_data->_get_replays;
//   if (r._state == GetReplays::GetReplaysState::Done) {
//     if (r._mode == mode && (mode != Multiplayer || (r._level == level &&
//                                                     r._boss_level == boss))) {
//       attach Replays::OpponentPath(0) ... OpponentPath(r._opponents - 1) to the ghost slots;
//     }
//     r._state = GetReplays::GetReplaysState::Ready;  // taken, or not for this race
//   } else {
//     r.StartGetReplays(mode);  // does nothing while a fetch runs
//   }
//
// Modes other than Multiplayer first wait while _state is Running, then set it to Ready, so a
// fresh fetch is made. Error means the backend or the search failed; the next StartGetReplays
// tries again. A fetch ends Done with the received runs in OpponentPath(0 .. _opponents - 1),
// numbered without gaps (possibly none: an empty world gives Done with 0 opponents).
class GetReplays {
 public:
  enum class GetReplaysState { Running = 0, Ready = 1, Error = 2, Done = 3 };
  enum class OpponentState { None = 0, Ready = 1, Downloading = 2 };
  using GameMode = GameData::GameMode;

  static constexpr int MAX_DB_REPLAYS = 30;
  // At most this many more records are asked for in place of known unusable ones.
  static constexpr std::size_t MAX_SKIPPED_RECORDS = 100;
  static constexpr std::size_t MAX_REPLAY_FILE_BYTES = 10485760;  // 10 MiB
  static constexpr int RECORDS_WANTED = 20;
  static constexpr int OPPONENTS_WANTED = 5;
  static constexpr int BOSS_RECORDS_WANTED = 5;
  static constexpr int BOSS_OPPONENTS_WANTED = 1;
  static constexpr int CHALLENGE_OPPONENTS = 5;
  static constexpr int BOSS_RATING_STEP = 50;  // less per boss attempt already played
  static constexpr int UPLOAD_CHECK_RECORDS = 30;
  // Downloads still running this long after the search are given up (90 s: the original
  // 90 x 60 frames at 60 frames a second, counted on the real clock so a headless run that
  // draws faster does not give up sooner).
  static constexpr double DOWNLOAD_GIVE_UP_SECONDS = 90.0;
  static constexpr double DOWNLOAD_TIMEOUT_SECONDS = 60.0;
  static constexpr double BACKEND_START_WAIT_SECONDS = 3.0;

  explicit GetReplays(GameData& game_data);
  ~GetReplays();
  GetReplays(const GetReplays&) = delete;
  GetReplays& operator=(const GetReplays&) = delete;

  GetReplaysState _state = GetReplaysState::Ready;
  int _level = 0;
  int _opponents = 0;
  int _league = 1;
  int _elo_rating = 1500;
  bool _boss_level = false;
  GameMode _mode = GameMode::Multiplayer;
  std::string _player_name;
  std::array<ReplayDB, MAX_DB_REPLAYS> _replay_db_array;
  int _replay_db_size = 0;
  int _replay_index = 0;
  std::string _shared_run_name;  // set by the deep-link handling
  // Runs that cannot be raced: the store holds no such file, or it holds no replay, or one that
  // cannot have been raced on its level (RunCheck). Their records are passed over by later
  // searches and fill no rating window.
  std::shared_ptr<std::set<std::string>> _unusable_files =
      std::make_shared<std::set<std::string>>();

  // Starts RunGetReplays on the game-wide state's object.
  void StartGetReplays(GameMode game_mode);
  // The fetch for the game-wide _level and the mode; ends Done or Error (or Ready at once for a
  // multiplayer race on level 1). Does nothing while a fetch runs or its result waits.
  Routine RunGetReplays(GameMode game_mode);
  // The multiplayer search and download.
  Routine GetDBData();
  // The level's records with elo_rating in [start, end], lowest first, at most db_replays, into
  // _replay_db_array; through the database behind the gate, then its REST interface if that
  // failed. *success tells whether either answered.
  Routine GetDBReplays(int level, int db_replays, int start_at_rating, int end_at_rating,
                       bool* success);
  // Reads a REST answer (one JSON object whose members are the records, in order) into
  // _replay_db_array; false when the text is not such an object.
  bool ParseDatabaseResult(std::string_view database_result);
  // Downloads one run file from the file store folder of _mode into path, checked against the
  // game-wide level as the server checks it (a hostile server cannot make a ghost fly through
  // walls); the continuation receives whether it worked and, if not, the error (a name the
  // store refuses is an error too). The backend must be connected.
  using FileReceived = std::function<void(bool ok, const std::string& error)>;
  void GetReplay(const std::string& replay_name, const std::string& path,
                 FileReceived file_received_task);
  Routine GetChallengeFriendsReplays();
  // The team battle's runs of the current battle level: two of the own team's (not the
  // player's) and three of the opponents', from the query manager, then downloaded; also
  // whether the player has a run of his own on the level and its time.
  static constexpr double TEAM_BATTLE_QUERY_SECONDS = 10.0;
  static constexpr int TEAM_BATTLE_QUERY_LIMIT = 30;
  static constexpr std::size_t TEAM_BATTLE_OWN_RUNS = 2;
  static constexpr std::size_t TEAM_BATTLE_OPPONENT_RUNS = 3;
  Routine GetTeamBattleReplays();
  // Installs the built-in runs "Fake" + level + i (assets/replays/) as opponents 0 ..
  // total_opponents - 1; a missing or unwritable one is logged and not counted.
  void SetupFake(int level, int total_opponents);
  // Whether the player's multiplayer run should be uploaded: no when 30 runs lie within 25 of
  // his Elo rating already or one of them is his. The answer goes to GameData::_upload_replay.
  Routine CheckUploadReplay();

  // The middle of the rating window before the random shift: the Elo rating moved by the
  // league's handicap, or for a boss race by its bonus less BOSS_RATING_STEP per attempt.
  static int SearchTarget(int elo_rating, int league, bool boss_level, int played_boss);
  // The candidate picked for the slot: the first from `from` whose name is neither taken nor
  // the player's own; candidates.size() when none is left.
  static std::size_t NextCandidate(const std::vector<std::string>& candidate_names,
                                   std::size_t from, const std::vector<std::string>& taken,
                                   std::string_view own_name);

 private:
  struct Candidate {
    std::string player_name;
    std::string file_name;
  };
  // The search's last part: downloads into free slots until the wanted number arrived or
  // the candidates ran out, replacing failed downloads, then renumbers the received runs after
  // those received before. Sets the state only on failure (Error); the caller ends the search.
  Routine DownloadOpponents(std::vector<Candidate> candidates, int opponents_wanted,
                            bool one_per_name, std::string failure_log);
  Routine GetSharedRun();
  // The check of runs for the game-wide level; null when the level has no level file here.
  std::shared_ptr<const RunCheck> CheckFor(int level);
  bool StoreRecord(const nlohmann::ordered_json& record);
  void Start(Routine routine, const char* name);

  GameData& _game_data;
  std::vector<std::uint64_t> _routines;
  std::shared_ptr<const RunCheck> _run_check;
  int _run_check_level = 0;  // the level _run_check was made for (null: no level file)
  std::vector<std::string> _received_names;  // runners of the runs the last download received
};

}  // namespace vantrel
