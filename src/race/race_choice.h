#pragma once

#include "shell/game_data.h"

namespace vantrel {

// What the game-wide state chose for the race being run. A race scene started without it (a
// scene opened on its own) races a time trial of level 2.
inline GameData::GameMode CurrentMode() {
  return GameData::game_data ? GameData::game_data->_game_mode : GameData::GameMode::TimeTrial;
}

inline int CurrentLevel() {
  return GameData::game_data ? GameData::game_data->_level : 2;
}

// A rated race against the league's boss: the ghost wears the boss's look.
inline bool BossRace() {
  const GameData* g = GameData::game_data;
  return g && g->_game_mode == GameData::GameMode::Multiplayer && g->_boss_level;
}

}  // namespace vantrel
