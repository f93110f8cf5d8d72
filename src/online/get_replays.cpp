/*
 * Finds recorded runs for the coming race, downloads and checks their files, and leaves them at
 * the numbered opponent paths with their count in _opponents. RunGetReplays waits for the backend
 * and then follows one way per mode: a search by rating, a list of challenge ids, the records of a
 * team battle, or one shared run. The modes with several opponents pass their candidates to
 * DownloadOpponents, and every download goes through GetReplay. Files found to be missing or unfit
 * are remembered in _unusable_files, which later searches pass over. Progress shows in _state: a
 * fetch that is Running or Done is not started again. CheckUploadReplay uses the same record
 * search, and so the same record array, to decide whether a new run is worth uploading.
 */
#include "online/get_replays.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "economy/gameplay_data.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/net/json_answer.h"
#include "platform/random.h"
#include "platform/resources/resources.h"
#include "replays/player_name_filter.h"
#include "replays/replay_file_format.h"
#include "replays/replays.h"
#include "replays/run_check.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

using Gate = GameData::DB_QUERY_STATUS;
using State = GetReplays::GetReplaysState;
using Slot = GetReplays::OpponentState;

// A league outside the table's 0 to 19 adds nothing to the rating, rather than reading past the
// array.
int LeagueTableValue(const std::array<int, 20>& table, int league) {
  if (league < 0 || league >= static_cast<int>(table.size())) return 0;
  return table[static_cast<std::size_t>(league)];
}

// A file that does not start like a replay is no run, whatever the store held under its name.
bool LooksLikeReplay(const std::string& bytes) {
  // Magic and version take 4 bytes each; anything shorter would be read past its end.
  if (bytes.size() < 8) return false;
  std::int32_t magic = 0;
  std::int32_t version = 0;
  std::memcpy(&magic, bytes.data(), 4);
  std::memcpy(&version, bytes.data() + 4, 4);
  return magic == ReplayFileFormat::MAGIC && version == ReplayData::VERSION_NUMBER;
}

// One download session's slots. Completions that arrive after the session was given up (its
// routine ended or was stopped) change nothing.
struct DownloadSession {
  // The two lists run in parallel, one entry per opponent slot. A slot goes from None to
  // Downloading and then to Ready, or back to None with its name cleared when the download fails.
  std::vector<Slot> states;
  std::vector<std::string> names;
  int received = 0;
  bool abandoned = false;
};

// A destructor does this because it also runs when the routine is stopped in the middle of a wait,
// where no line at the end of the routine would be reached.
struct AbandonOnExit {
  std::shared_ptr<DownloadSession> session;
  ~AbandonOnExit() { session->abandoned = true; }
};

}  // namespace

GetReplays::GetReplays(GameData& game_data) : _game_data(game_data) {}

// The routines use this object after each wait, so they must not outlive it.
GetReplays::~GetReplays() {
  for (std::uint64_t id : _routines)
    _game_data.StopRoutine(id);
}

// Ids of routines that have ended are dropped first, so the list does not grow with each fetch.
void GetReplays::Start(Routine routine, const char* name) {
  std::erase_if(_routines, [this](std::uint64_t id) { return !_game_data.IsRoutineRunning(id); });
  std::uint64_t id = _game_data.StartRoutine(std::move(routine), name);
  if (id != 0) _routines.push_back(id);
}

// After Error or Ready a new fetch may start. RunGetReplays makes the same test again, which
// covers a second start made before the first routine has begun to run.
void GetReplays::StartGetReplays(GameMode game_mode) {
  if (_state == State::Running || _state == State::Done) return;
  Start(RunGetReplays(game_mode), "RunGetReplays");
}

// The rating around which opponents are sought. With a rating of 1500, a league value of 200 and 3
// bosses played, a boss level gives 1700 - 3 * BOSS_RATING_STEP; other levels add just the
// handicap value of the league.
int GetReplays::SearchTarget(int elo_rating, int league, bool boss_level, int played_boss) {
  if (boss_level) {
    return elo_rating + LeagueTableValue(GameplayData::AddedBossRatingPerLeague, league) -
           BOSS_RATING_STEP * played_boss;
  }
  return elo_rating + LeagueTableValue(GameplayData::AddedHandicapRatingPerLeague, league);
}

// Returns the first index at or after from whose name is neither the player's own nor taken, or
// the list's size if there is none. With names A, B, C, own name B and A taken, a search from 0
// gives 2.
std::size_t GetReplays::NextCandidate(const std::vector<std::string>& candidate_names,
                                      std::size_t from, const std::vector<std::string>& taken,
                                      std::string_view own_name) {
  while (from < candidate_names.size()) {
    const std::string& name = candidate_names[from];
    bool used = name == own_name || std::find(taken.begin(), taken.end(), name) != taken.end();
    if (!used) break;
    ++from;
  }
  return from;
}

Routine GetReplays::RunGetReplays(GameMode game_mode) {
  if (_state == State::Running || _state == State::Done) co_return;
  _state = State::Running;
  GameData& g = _game_data;
  PreferenceStore& prefs = g.app().prefs();
  _level = g._level;
  _boss_level = g._boss_level;
  _player_name = g._player_name;
  _league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  _elo_rating = prefs.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING);
  // Named at once, so a waiting race sees whom the running fetch is for.
  _mode = game_mode;
  if (g._backend_state != GameData::BackendState::Ready) {
    g.StartBackend();
    // A start that has ended (a refused connection ends at once) is not waited for further.
    App& app = g.app();
    double until = app.time().realtime + BACKEND_START_WAIT_SECONDS;
    co_await WaitUntil([&g, &app, until] {
      return g._backend_state != GameData::BackendState::CheckingDependencies ||
             app.time().realtime >= until;
    });
    if (g._backend_state != GameData::BackendState::Ready) {
      Log::Error("GetReplays: the backend is not ready ({})", g._backend_error_string);
      _state = State::Error;
      co_return;
    }
  }
  _mode = game_mode;
  Log::Line(std::string("GetReplays, mode=") + GameData::ModeName(game_mode));
  // Counting starts afresh with each fetch; the ways below only add to it.
  _opponents = 0;
  switch (game_mode) {
    case GameMode::Multiplayer:
      // The first level has no online opponents.
      if (_level == 1) {
        // Ready and not Done, so that a later call can still start a fetch for another level.
        _state = State::Ready;
        co_return;
      }
      co_await GetDBData();
      break;
    case GameMode::ChallengeFriends:
      co_await GetChallengeFriendsReplays();
      break;
    case GameMode::TeamBattle:
      co_await GetTeamBattleReplays();
      break;
    default:
      co_await GetSharedRun();
      break;
  }
}

Routine GetReplays::GetSharedRun() {
  auto result = std::make_shared<std::pair<bool, std::string>>();
  auto done = std::make_shared<bool>(false);
  GetReplay(_shared_run_name, Replays::OpponentPath(0),
            [result, done](bool ok, const std::string& error) {
              *result = {ok, error};
              *done = true;
            });
  // GetReplay may refuse the name and call back before it returns; done is then already true and
  // this wait passes.
  co_await WaitUntilTrue(*done);
  if (!result->first) {
    Log::Line("SharedRun File download failed. exception=" + result->second);
    _state = State::Error;
    co_return;
  }
  Log::Line("Shared replay downloaded");
  _opponents += 1;
  _state = State::Done;
}

// Searches records in a window around the target rating and downloads runs from it. The window
// widens for two reasons: too few records, or records whose files turned out unusable.
Routine GetReplays::GetDBData() {
  Log::Line("GetDBData");
  PreferenceStore& prefs = _game_data.app().prefs();
  int records_wanted = RECORDS_WANTED;
  int opponents_wanted = OPPONENTS_WANTED;
  int played = 0;
  if (_boss_level) {
    played = prefs.GetInt(PrefKeys::PlayedBoss(_league), 0);
    Log::Line("PlayedBoss" + std::to_string(_league) + "=" + std::to_string(played));
    records_wanted = BOSS_RECORDS_WANTED;
    opponents_wanted = BOSS_OPPONENTS_WANTED;
  }
  // The random shift of up to 100 either way varies the window between searches at the same
  // rating. A target of 1500 and a width of 200 search from 1300 to 1700.
  int target = SearchTarget(_elo_rating, _league, _boss_level, played) + Random::Range(-100, 100);
  // The rating window widens until enough records are found.
  const auto& widths = _game_data.RATING_DIFF;
  _received_names.clear();
  // Both ways to another round require k + 1 to be below widths.size(), so widths[k] stays in
  // range although the loop has no condition of its own.
  for (std::size_t k = 0;; ++k) {
    bool success = false;
    co_await GetDBReplays(_level, records_wanted, target - widths[k], target + widths[k], &success);
    if (!success) {
      Log::Line("Error GetDBReplays");
      _state = State::Error;
      co_return;
    }
    // At the widest window the search goes on with whatever was found, even if that is nothing.
    if (_replay_db_size < records_wanted && k + 1 < widths.size()) continue;
    Log::Line("GetReplayFiles");
    GameData::ShuffleArray(_replay_db_array, _replay_db_size);
    std::vector<Candidate> candidates;
    for (int i = 0; i < _replay_db_size; ++i) {
      const ReplayDB& r = _replay_db_array[static_cast<std::size_t>(i)];
      bool received = std::find(_received_names.begin(), _received_names.end(), r.player_name) !=
                      _received_names.end();
      // A wider window contains the narrower one, so players whose runs were already received turn
      // up again and are left out here.
      if (!received) candidates.push_back({r.player_name, r.file_name});
    }
    // Taken before the download, so that growth of the set afterwards shows that some files were
    // unusable.
    std::size_t unusable = _unusable_files->size();
    // Asks just for what is still missing: with 3 wanted and 2 received by the first window, the
    // next round fills one slot.
    co_await DownloadOpponents(std::move(candidates), opponents_wanted - _opponents, true,
                               "Multiplayer File download failed. exception=");
    if (_state == State::Error) co_return;
    // Records of runs that cannot be raced filled the window: the rest come from a wider one.
    bool short_of_runs = _opponents < opponents_wanted;
    // If no file was newly marked unusable, the shortage has another cause, and the search settles
    // for the runs it has.
    if (!short_of_runs || _unusable_files->size() == unusable || k + 1 >= widths.size()) break;
  }
  _state = State::Done;
}

// Challenge ids are file names without a player, so the candidates have empty names and the rule
// of one run per name is off.
Routine GetReplays::GetChallengeFriendsReplays() {
  std::vector<Candidate> candidates;
  for (const std::string& id : _game_data._challenge_replay_ids) {
    if (!id.empty()) candidates.push_back({{}, id});
  }
  if (_game_data._challenge_replay_ids.empty()) {
    _state = State::Done;
    co_return;
  }
  co_await DownloadOpponents(std::move(candidates), CHALLENGE_OPPONENTS, false,
                             "ChallengeFriend File download failed. exception=");
  if (_state != State::Error) _state = State::Done;
}

// Reads both teams' runs of the current battle level, picks some of each at random and downloads
// them. It also fetches the player's own earlier time on this level.
Routine GetReplays::GetTeamBattleReplays() {
  GameData& g = _game_data;
  ServerData& server = *g._server_data;
  while (g._backend_state != GameData::BackendState::Ready)
    co_await NextFrame();
  // A negative index turns into a huge number in this cast, so the one comparison with size()
  // below catches both ends.
  auto index = static_cast<std::size_t>(g._team_battle_level_index);
  if (index >= g._team_battle_levels.size() || g._team_battle_id.empty() ||
      g._team_battle_my_team_id.empty() || g._team_battle_opponent_team_id.empty()) {
    // A battle race started without a battle (from the command line) races the level alone.
    Log::Line("GetTeamBattleReplays: no team battle to race, so no ghosts");
    g._team_battle_has_my_record = false;
    g._team_battle_replay_ids.clear();
    _state = State::Done;
    co_return;
  }
  int level = g._team_battle_levels[index];
  std::string me = g.UserID();
  std::optional<DatabaseQuery> mine, theirs;
  std::optional<DatabaseReference> my_record;
  // ChildKey can reject a stored id by throwing; the fetch then ends in Error before any query is
  // sent.
  try {
    DatabaseReference runs = server._database_reference.Child("team_battles")
                                 .Child("battles")
                                 .ChildKey(g._team_battle_id)
                                 .Child("replays")
                                 .ChildKey("level" + std::to_string(level));
    DatabaseReference my_team = runs.ChildKey(g._team_battle_my_team_id);
    mine = my_team.OrderByKey().LimitToFirst(TEAM_BATTLE_QUERY_LIMIT);
    theirs = runs.ChildKey(g._team_battle_opponent_team_id)
                 .OrderByKey()
                 .LimitToFirst(TEAM_BATTLE_QUERY_LIMIT);
    my_record = my_team.ChildKey(me);
  } catch (const std::exception& e) {
    Log::Line(std::string("GetTeamBattleReplays: ") + e.what());
    _state = State::Error;
    co_return;
  }
  // Each query is asked in turn until it answers; after the time is up, what arrived is used.
  DataSnapshot my_runs, their_runs;
  std::optional<TeamBattleReplay> my_run;
  bool have_mine = false, have_theirs = false, have_my_run = false;
  double until = server.GameTime() + TEAM_BATTLE_QUERY_SECONDS;
  // One query is asked per frame, and the next has its turn only after the one before has
  // answered. If time runs out, those not yet answered leave their results empty and the race goes
  // on without them.
  while (server.GameTime() < until && !(have_mine && have_theirs && have_my_run)) {
    if (!have_mine) {
      have_mine = server.GetQueryFromDatabaseAsSnapshot(*mine, my_runs);
    } else if (!have_theirs) {
      have_theirs = server.GetQueryFromDatabaseAsSnapshot(*theirs, their_runs);
    } else {
      have_my_run = server.GetQueryFromDatabase(*my_record, my_run);
    }
    co_await NextFrame();
  }
  g._team_battle_has_my_record = have_my_run;
  // my_run may be empty even after an answer, so the seconds then fall back to 0.
  g._team_battle_my_record_seconds = have_my_run && my_run ? my_run->seconds : 0.0f;
  // Collects the run ids of one team, leaving out the player's own run and records that do not
  // read or name no file. Shuffling before the cut makes the choice random: of 6 ids with keep at
  // 2, any two may stay.
  auto pick = [&me](const DataSnapshot& runs, std::size_t keep) {
    std::vector<std::string> ids;
    for (const DataSnapshot& child : runs.Children()) {
      if (child.Key() == me) continue;
      std::optional<TeamBattleReplay> run = RecordFromJson<TeamBattleReplay>(child.Value());
      if (run && !run->replay_id.empty()) ids.push_back(run->replay_id);
    }
    GameData::ShuffleArray(ids, static_cast<int>(ids.size()));
    if (ids.size() > keep) ids.resize(keep);
    return ids;
  };
  // The own team's runs go first and the opponent team's after them; DownloadOpponents hands out
  // candidates in this order.
  g._team_battle_replay_ids = pick(my_runs, TEAM_BATTLE_OWN_RUNS);
  for (std::string& id : pick(their_runs, TEAM_BATTLE_OPPONENT_RUNS))
    g._team_battle_replay_ids.push_back(std::move(id));
  std::vector<Candidate> candidates;
  for (const std::string& id : g._team_battle_replay_ids)
    candidates.push_back({{}, id});
  co_await DownloadOpponents(std::move(candidates), CHALLENGE_OPPONENTS, false,
                             "TeamBattle File download failed. exception=");
  if (_state != State::Error) _state = State::Done;
}

// Fills up to opponents_wanted slots from the candidates in order, several downloads at a time,
// giving the slot of a failed one to the next candidate. Success adds the received runs to
// _opponents. Running out of time sets _state to Error, so callers must look at _state before they
// report Done.
Routine GetReplays::DownloadOpponents(std::vector<Candidate> candidates, int opponents_wanted,
                                      bool one_per_name, std::string failure_log) {
  ServerData& server = *_game_data._server_data;
  auto session = std::make_shared<DownloadSession>();
  AbandonOnExit guard{session};
  // Without the max, a negative count would become an enormous number of slots.
  auto slots = static_cast<std::size_t>(std::max(0, opponents_wanted));
  session->states.assign(slots, Slot::None);
  session->names.assign(slots, std::string());
  std::vector<std::string> candidate_names;
  for (const Candidate& c : candidates)
    candidate_names.push_back(c.player_name);
  _replay_index = 0;
  int tries = 0;
  double started = server.DeviceTime();
  // A second download of the same search adds to the runs the first one received.
  const int base = _opponents;
  // Each round fills the free slots, then ends the search once nothing is downloading and either
  // no slot is free or no candidate is left. Otherwise it waits a frame and looks again.
  for (;;) {
    // Free slots take the next candidates.
    for (std::size_t slot = 0; slot < slots; ++slot) {
      if (session->states[slot] != Slot::None) continue;
      auto next = static_cast<std::size_t>(_replay_index);
      // The slot being filled has an empty name itself, so with one_per_name a candidate without a
      // name counts as taken and is passed over.
      if (one_per_name) next = NextCandidate(candidate_names, next, session->names, _player_name);
      _replay_index = static_cast<int>(next);
      if (next >= candidates.size()) break;
      session->names[slot] = candidates[next].player_name;
      session->states[slot] = Slot::Downloading;
      // Callbacks of earlier slots may run during this wait. A slot they free is filled in the
      // next round of the outer loop.
      co_await NextFrame();
      int index = _replay_index;
      int opponent = base + static_cast<int>(slot);
      // Clearing the name allows another run by the same player to be tried later in the list.
      auto failed = [session, slot, failure_log](const std::string& error) {
        Log::Line(failure_log + error);
        session->states[slot] = Slot::None;
        session->names[slot].clear();
      };
      // Paths begin at base: if an earlier download left 2 runs at paths 0 and 1, slot 0 writes to
      // path 2 and overwrites neither.
      GetReplay(candidates[next].file_name, Replays::OpponentPath(opponent),
                [session, slot, index, opponent, failed](bool ok, const std::string& error) {
                  if (session->abandoned) return;
                  if (!ok) return failed(error);
                  Log::Line("File downloaded, replay_index=" + std::to_string(index) +
                            ", opponent=" + std::to_string(opponent));
                  session->states[slot] = Slot::Ready;
                  session->received += 1;
                });
      _replay_index += 1;
    }
    bool downloading = std::find(session->states.begin(), session->states.end(),
                                 Slot::Downloading) != session->states.end();
    // A download that failed at once (a name the store refuses) freed its slot already: it
    // takes the next candidate before the search may end.
    bool slot_free = std::find(session->states.begin(), session->states.end(), Slot::None) !=
                     session->states.end();
    bool candidates_left = static_cast<std::size_t>(_replay_index) < candidates.size();
    if (!downloading && !(slot_free && candidates_left)) break;
    tries += 1;
    // The limit covers the whole search, not a single download. Leaving here places nothing, so
    // even runs already received are not counted.
    if (server.DeviceTime() - started > DOWNLOAD_GIVE_UP_SECONDS) {
      Log::Line("File download failed for unknown reason aborting. try_frames=" +
                std::to_string(tries));
      _state = State::Error;
      co_return;
    }
    co_await NextFrame();
  }
  // The received runs move to the first paths, in slot order.
  int placed = 0;
  // Closes the gaps left by failed slots. With base 0 and slots 0 and 2 ready, the run of slot 2
  // is copied to path 1. The target number never exceeds the slot's own, so no run still to be
  // moved is overwritten.
  for (std::size_t slot = 0; slot < slots; ++slot) {
    if (session->states[slot] != Slot::Ready) continue;
    std::string from = Replays::OpponentPath(base + static_cast<int>(slot));
    std::string to = Replays::OpponentPath(base + placed);
    std::string error;
    if (from != to && !Files::Copy(from, to, &error)) {
      Log::Error("Cannot renumber {}: {}", from, error);
      // A run that cannot be copied is left out, and its number goes to the next one.
      continue;
    }
    _received_names.push_back(session->names[slot]);
    placed += 1;
  }
  _opponents += placed;
  Log::Line("Replays downloaded");
}

// Downloads one run, checks it and writes it to path, then reports through the callback. A bad
// name or a folder that cannot be made is reported before this call returns, so callers must have
// their state ready beforehand.
void GetReplays::GetReplay(const std::string& replay_name, const std::string& path,
                           FileReceived file_received_task) {
  Log::Line("Getting replay " + replay_name);
  // The name comes from another player's record: one the store could not hold is no run.
  if (!StorageReference::IsValidName(replay_name)) {
    return file_received_task(false, "invalid file name '" + replay_name + "'");
  }
  std::filesystem::path target(path);
  std::string folder_error;
  if (!Files::CreateDirectories(target.parent_path(), &folder_error)) {
    return file_received_task(false, folder_error);
  }
  // The folder depends on _mode, which must therefore be set before the first download.
  StorageReference file =
      _game_data._server_data->_storage_reference.Child(GameData::StorageFolder(_mode))
          .Child(replay_name);
  // The answer may come after this object is gone: it holds its own references.
  std::shared_ptr<const RunCheck> check = CheckFor(_level);
  file.GetBytesAsync(
      MAX_REPLAY_FILE_BYTES,
      [unusable = _unusable_files, replay_name, check, target,
       task = std::move(file_received_task)](StorageResult r) {
        if (!r.ok) {
          Log::Line("File download error " + r.error);
          // Only a file the store does not have is marked. After another error, such as a timeout,
          // the same file may still arrive on a later try.
          if (r.missing) unusable->insert(replay_name);
          return task(false, "File Download Error Exception");
        }
        // The short header test comes first, and the full check reads only files that pass it.
        // Where no check could be built for the level, the header test alone decides.
        std::string refusal = !LooksLikeReplay(r.bytes) ? std::string("not a replay file")
                              : check                   ? check->CheckFile(r.bytes)
                                                        : std::string();
        if (!refusal.empty()) {
          // Remembered so that StoreRecord passes over this file's record in later searches.
          unusable->insert(replay_name);
          return task(false, "the run cannot be raced: " + refusal);
        }
        std::string error;
        if (!Files::WriteAllBytes(target, r.bytes, &error)) return task(false, error);
        task(true, {});
      },
      {}, DOWNLOAD_TIMEOUT_SECONDS);
}

// Keeps the check of the last level asked for. A failed build is kept as well, so the same level
// is not tried, or logged, again for each download.
std::shared_ptr<const RunCheck> GetReplays::CheckFor(int level) {
  if (_run_check_level == level) return _run_check;
  _run_check_level = level;
  std::string error;
  _run_check = RunCheck::ForLevel(_game_data.app().asset_roots(), level, &error);
  if (!error.empty()) Log::Error("No check of downloaded runs: {}", error);
  return _run_check;
}

// Returns false only when the array is full, which tells the callers to stop. A record that is
// skipped still returns true, so the ones after it are read.
bool GetReplays::StoreRecord(const nlohmann::ordered_json& record) {
  if (_replay_db_size >= MAX_DB_REPLAYS) return false;
  if (!record.is_object()) {
    Log::Line("DB Error parsing2 " + record.dump());
    return true;
  }
  auto parsed = RecordFromJson<ReplayDB>(record);
  if (!parsed) {
    // Another player's record that does not read is skipped, not allowed to spoil the rest.
    Log::Line("DB Error parsing " + record.dump());
    return true;
  }
  if (_unusable_files->count(parsed->file_name)) return true;
  // The name is replaced before storing, so GetDBData compares players by the name as shown.
  parsed->player_name = std::string(PlayerNameFilter::ShownName(parsed->player_name));
  _replay_db_array[static_cast<std::size_t>(_replay_db_size)] = std::move(*parsed);
  _replay_db_size += 1;
  return true;
}

// Reads the REST answer into the record array, replacing what the last search left. No records is
// a success with a count of 0; text that does not parse, or is not an object, is a failure.
bool GetReplays::ParseDatabaseResult(std::string_view database_result) {
  _replay_db_size = 0;
  auto j = ParseAnswer<nlohmann::ordered_json>(database_result);
  // A level without records answers null.
  if (j.is_null()) return true;
  if (j.is_discarded() || !j.is_object()) return false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // A full array ends the reading early but still counts as success.
    if (!StoreRecord(it.value())) break;
  }
  return true;
}

// Fills the record array with runs of one level whose elo_rating lies in the given range, through
// the database client first and over REST if that fails. The limit grows by the number of known
// unusable files, up to a cap: 10 wanted with 3 such files asks for 13. The caller must keep
// success alive until this routine ends.
Routine GetReplays::GetDBReplays(int level, int db_replays, int start_at_rating, int end_at_rating,
                                 bool* success) {
  *success = false;
  ServerData& server = *_game_data._server_data;
  // Records of runs known to be unusable are passed over, so they must not take the places of
  // usable ones in the answer.
  int skipped =
      static_cast<int>(std::min<std::size_t>(_unusable_files->size(), MAX_SKIPPED_RECORDS));
  // Built from our own numbers only, so every key and limit is one the database takes.
  DatabaseQuery query = server._database_reference.Child("replays")
                            .Child("level" + std::to_string(level))
                            .OrderByChild("elo_rating")
                            .LimitToFirst(std::clamp(db_replays, 1, MAX_DB_REPLAYS) + skipped)
                            .StartAt(start_at_rating)
                            .EndAt(end_at_rating);
  QueryParameters level_parameter{{"level", std::to_string(level)}};
  Log::Line("Query url=" + query.RestUrl(level_parameter));
  auto answer = std::make_shared<std::optional<DataSnapshot>>();
  co_await server.ReadBehindGate(query, 0, answer);
  if (*answer) {
    // StoreRecord appends, so the count must go back to 0 first; on the REST path
    // ParseDatabaseResult does this.
    _replay_db_size = 0;
    for (const DataSnapshot& child : (*answer)->Children()) {
      if (!StoreRecord(child.Value())) break;
    }
    *success = true;
    co_return;
  }
  // The REST interface, when the database client failed.
  Log::Line("HTTP Querying");
  std::shared_ptr<PendingHttp> get = server.RestGet(query, level_parameter);
  co_await WaitUntilTrue(get->done);
  const HttpResponse& r = get->response;
  if (!r.ok()) {
    Log::Line("DB Query Error=" + r.error + ", text=" + r.body);
    // success is still false here, which is how the caller learns that both ways failed.
    co_return;
  }
  if (ParseDatabaseResult(r.body)) {
    *success = true;
  } else {
    Log::Line("Error parsing " + r.body);
  }
}

// Copies built-in runs to the opponent paths, where downloaded runs would lie. The resource name
// joins level and index without a separator: level 3 and index 0 give replays/Fake30.
void GetReplays::SetupFake(int level, int total_opponents) {
  Resources& resources = _game_data.app().resources();
  for (int i = 0; i < total_opponents; ++i) {
    std::string name = "replays/Fake" + std::to_string(level) + std::to_string(i);
    auto file = resources.Find(name, {".dat", ".bytes"});
    auto bytes = file ? Files::ReadAllBytes(*file) : std::nullopt;
    if (!bytes) {
      Log::Error("SetupFake: the built-in run {} is missing", name);
      // A missing or unwritable run is logged and skipped, and the others are still set up.
      continue;
    }
    std::filesystem::path path = Replays::OpponentPath(i);
    std::string error;
    if (!Files::CreateDirectories(path.parent_path(), &error) ||
        !Files::WriteAllBytes(path, *bytes, &error)) {
      Log::Error("SetupFake: {}", error);
      continue;
    }
    _opponents += 1;
  }
}

// Sets _upload_replay to true only if the window around the player's rating holds fewer than
// UPLOAD_CHECK_RECORDS records and none under _player_name. The caller sets _level and
// _player_name first.
Routine GetReplays::CheckUploadReplay() {
  // Starting from false means that a failed query leads to no upload.
  _game_data._upload_replay = false;
  int elo = _game_data.app().prefs().GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING);
  co_await NextFrame();
  // Half the first window on each side.
  int half = _game_data.RATING_DIFF[0] / 2;
  bool success = false;
  co_await GetDBReplays(_level, UPLOAD_CHECK_RECORDS, elo - half, elo + half, &success);
  if (success) {
    // Records that StoreRecord passed over are not in this count, so unusable runs do not make the
    // window look full.
    bool full = _replay_db_size >= UPLOAD_CHECK_RECORDS;
    bool mine = false;
    for (int i = 0; i < _replay_db_size; ++i) {
      if (_replay_db_array[static_cast<std::size_t>(i)].player_name == _player_name) mine = true;
    }
    _game_data._upload_replay = !full && !mine;
  }
  Log::Line(std::string("Upload Replay = ") + (_game_data._upload_replay ? "True" : "False"));
}

}  // namespace vantrel
