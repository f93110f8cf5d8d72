#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

class GameData;

// The backend client. It is a plain object owned by the game-wide state; its loops run as
// routines on the game-wide state's object. Until the client is connected to a backend the
// clock is unknown (0) and profile pushes wait for a sign-in that never comes.
class ServerData {
 public:
  explicit ServerData(GameData& game_data) : _game_data(game_data) {}

  // Unix seconds of the backend clock; 0 while unknown.
  std::int32_t ServerTime() { return 0; }
  // Pushes the player's profile; does nothing before sign-in.
  void UpdateUserData() {}

 private:
  [[maybe_unused]] GameData& _game_data;
};

}  // namespace vantrel
