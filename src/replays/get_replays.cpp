/*
 * Readies opponent runs for a race in one of two ways. The routine moves _state from Running to an
 * end state and notes the level, boss flag and mode it ran for, while the built-in way copies
 * packaged runs to the opponent paths and raises _opponents for each one written.
 */
#include "replays/get_replays.h"

#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resources/resources.h"
#include "replays/replays.h"

namespace vantrel {

Routine GetReplays::RunGetReplays(GameData::GameMode game_mode) {
  // 1.
  if (_state == GetReplaysState::Running || _state == GetReplaysState::Done) co_return;
  // 2.
  _state = GetReplaysState::Running;
  // Noted at the start, since the game-wide state may move on; without one, both keep their
  // earlier values.
  if (GameData* game_data = GameData::game_data) {
    _level = game_data->_level;
    _boss_level = game_data->_boss_level;
  }
  _mode = game_mode;
  _opponents = 0;
  // 3. There is no backend client to ask yet.
  Log::Error("GetReplays: the backend is not ready");
  _state = GetReplaysState::Error;
}

void GetReplays::SetupFake(int level, int total_opponents) {
  GameData* game_data = GameData::game_data;
  for (int i = 0; i < total_opponents; ++i) {
    // Level 3 and i 1 give replays/Fake31.
    std::string name = "replays/Fake" + std::to_string(level) + std::to_string(i);
    auto file = game_data ? game_data->app().resources().Find(name, {".dat"}) : std::nullopt;
    std::string error;
    std::filesystem::path target = Replays::OpponentPath(i);
    std::optional<std::string> bytes;
    if (file) bytes = Files::ReadAllBytes(*file, &error);
    if (!bytes) {
      Log::Error("SetupFake: no built-in run {} {}", name, error);
      continue;
    }
    if (!Files::CreateDirectories(target.parent_path(), &error) ||
        !Files::WriteAllBytes(target, *bytes, &error)) {
      Log::Error("SetupFake: cannot write {}: {}", target.string(), error);
      continue;
    }
    ++_opponents;
  }
}

}  // namespace vantrel
