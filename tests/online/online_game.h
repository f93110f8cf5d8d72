#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/server_data.h"
#include "shell/game_data.h"
#include "support/headless_game.h"

namespace vantrel::testing {

// The whole game, headless, on a backend: "embedded", "offline" or a server's address.
struct OnlineGame {
  // A scene with the game-wide state and nothing of its own, for tests of requests the main
  // menu would also make (it starts the opponent search and asks for the server's clock).
  static constexpr const char* QUIET_SCENE = "CreateMapScene";
  HeadlessGame game;

  explicit OnlineGame(std::string backend, std::vector<std::string> settings = {},
                      double frame_time = 1.0 / 60.0, std::filesystem::path data_dir = {},
                      std::string first_scene = "MainMenuScene")
      : game(HeadlessGame::Options{std::move(data_dir), std::move(first_scene), std::move(backend),
                                   std::move(settings), frame_time}) {
    game.Frames(1);
  }

  GameData& g() { return game.game_data(); }
  ServerData& server() { return *g()._server_data; }
  bool Until(const std::function<bool()>& condition, double seconds = 10.0) {
    return game.FramesUntil(condition, seconds);
  }
  bool SignedIn() {
    return Until([this] { return g()._backend_state == GameData::BackendState::Ready; });
  }
  // Polls the query manager each frame, as a panel does, until it answers.
  template <class T>
  std::optional<T> Query(const DatabaseQuery& query) {
    std::optional<T> record;
    EXPECT_TRUE(Until([&] { return server().GetQueryFromDatabase(query, record); }))
        << ServerData::QueryPath(query);
    return record;
  }
};

}  // namespace vantrel::testing
