#pragma once

// A race on the finishing level 906 against a field of ghosts, as the waiting phase finds it
// when the opponent fetcher's downloads are in.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online/get_replays.h"
#include "platform/preference_store.h"
#include "platform/time.h"
#include "race/ghost_runs.h"
#include "race/race_fixture.h"
#include "replays/replays.h"
#include "shell/game_data.h"

namespace vantrel::testing {

using Mode = GameData::GameMode;
using FetchState = GetReplays::GetReplaysState;
constexpr int LEVEL = 906;
inline const char* WALK = "600 R\n";

inline GameData& G() {
  return *GameData::game_data;
}

// The player's own run of level 906, as a finished race saved it: the ghosts are copies of it.
inline const ReplayData& PlayerRun() {
  static std::unique_ptr<ReplayData> run = [] {
    TempDir dir;
    {
      RaceRun race(LEVEL, WALK, Mode::TimeTrial, dir.path());
      race.UntilStarted();
      for (int i = 0; i < 2000 && !race.race()._reached_podium; ++i)
        race.Frames(1);
    }
    std::string error;
    auto data = ReplayData::LoadNow(dir.path() / "replays" / "BestV2906_0.dat", &error);
    EXPECT_TRUE(data) << error;
    return data;
  }();
  return *run;
}

struct Opponent {
  float replay_time = -1.0f;
  int elo = 1500;
  std::string name = "Ghost";
  int rating = 0;
  int skin = 10;
  const ReplayData* run = nullptr;  // null: the player's own run
  int rope = 0;
  int hand = -1;  // below 0: the run's own
};

// The race on level 906 in `mode`, with the fetch of these opponents already done (what the
// opponent fetcher leaves when its downloads are in).
struct FieldRace {
  FieldRace(Mode mode, const std::vector<Opponent>& opponents,
            const std::function<void(PreferenceStore&)>& prefs = {}, int level = LEVEL,
            const char* script = WALK, bool draw = false, std::pair<int, int> screen = {1280, 720})
      : player(PlayerRun()),
        run(RaceRun::Choice(level, std::string(script), mode), {}, draw, "offline", 1.0 / 60.0,
            screen) {
    run.Boot();
    if (prefs) prefs(run.app->prefs());
    for (std::size_t i = 0; i < opponents.size(); ++i) {
      const Opponent& o = opponents[i];
      WriteRun(
          Replays::OpponentPath(static_cast<int>(i)), o.run ? *o.run : player,
          {o.name + std::to_string(i), o.rating, o.elo, o.skin, o.rope, o.replay_time, o.hand});
    }
    GetReplays& fetch = *G()._get_replays;
    fetch._state = FetchState::Done;
    fetch._mode = mode;
    fetch._level = level;
    fetch._boss_level = false;
    fetch._opponents = static_cast<int>(opponents.size());
  }
  GameScript& race() { return run.race(); }
  void UntilFinished() {
    run.UntilStarted();
    for (int i = 0; i < 2000 && !race()._game_ended; ++i)
      run.Steps(1);
    ASSERT_TRUE(race()._game_ended);
  }
  void UntilBoard() {
    UntilFinished();
    for (int i = 0; i < 2000 && race()._finished_race_state != GameScript::FinishState::Waiting;
         ++i) {
      run.Frames(1);
    }
    ASSERT_EQ(race()._finished_race_state, GameScript::FinishState::Waiting);
  }
  PreferenceStore& prefs() { return run.app->prefs(); }
  const ReplayData& player;  // made before this race's game exists: one game at a time
  RaceRun run;
};

}  // namespace vantrel::testing
