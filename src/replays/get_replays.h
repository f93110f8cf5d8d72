#pragma once

#include <string>

#include "platform/routine.h"
#include "shell/game_data.h"

namespace vantrel {

// Opponent selection and download for the next race. It is owned by the game-wide state and
// runs its work as routines there, so a download survives the change into the race scene.
//
// The race's waiting phase polls _state and, once it is Done for the race's mode (and, in the
// rated mode, level and boss flag), attaches OpponentPath(0) .. OpponentPath(_opponents - 1) to
// its ghost slots and sets _state back to Ready. Until the backend client lands, RunGetReplays
// has no backend to ask and ends in Error at once, so the online modes reach their server-error
// panel after the waiting phase's checks. SetupFake needs no network.
class GetReplays {
 public:
  enum class GetReplaysState { Running = 0, Ready = 1, Error = 2, Done = 3 };

  GetReplays() = default;

  GetReplaysState _state = GetReplaysState::Ready;
  int _level = 0;
  int _opponents = 0;
  bool _boss_level = false;
  GameData::GameMode _mode = GameData::GameMode::Multiplayer;

  // A routine: fetches the opponents for the game-wide state's level and this mode. Does
  // nothing while a fetch runs or a finished one waits to be taken.
  Routine RunGetReplays(GameData::GameMode game_mode);
  // Installs the built-in runs "Fake" + level + i (assets/replays/) as opponents 0 ..
  // total_opponents - 1; a missing or unwritable one is logged and not counted.
  void SetupFake(int level, int total_opponents);
};

}  // namespace vantrel
