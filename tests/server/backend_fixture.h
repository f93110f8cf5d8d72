#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/sql_connection.h"

#include "server/backend_server.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// A real server on a free loopback port with a fresh data folder, and an HTTP client for it. With
// VANTREL_TEST_STORE=postgresql its data is in a fresh database of a private PostgreSQL cluster.
class BackendTest : public ::testing::Test {
 protected:
  static constexpr const char* kOperatorToken = "operator-token-for-tests";

  struct Player {
    std::string uid;
    std::string token;
  };
  struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
  };

  // The next Restart() opens an empty world: data in data_dir (and a new PostgreSQL database
  // when the tests run on PostgreSQL).
  void MoveToFreshStore(const std::filesystem::path& data_dir);
  // Tests that need other limits change _options before calling Restart().
  void SetUp() override;
  void TearDown() override;
  void Restart();

  Player SignIn();
  Player Operator() const { return {"", kOperatorToken}; }

  // method: GET, PUT, PATCH, DELETE or POST; token empty: none sent.
  Reply Call(const std::string& method, const std::string& target, const std::string& body = {},
             const std::string& token = {});
  Reply Get(const std::string& target, const Player& who) {
    return Call("GET", target, {}, who.token);
  }
  Reply Put(const std::string& target, const nlohmann::json& value, const Player& who) {
    return Call("PUT", target, value.dump(), who.token);
  }
  // The value at a database path as the operators see it.
  nlohmann::json Stored(const std::string& path);

  // A reading connection to the store itself (the SQLite file or the PostgreSQL database).
  std::unique_ptr<server::SqlConnection> OpenStore() const;
  std::int64_t CountRows(const std::string& table) const;
  // Every file the stored data lives in: the data folder, and the PostgreSQL cluster's.
  std::vector<std::filesystem::path> StoreFiles() const;
  // An honest run of a level (a seed ghost raced in the game), stored by who as folder/name,
  // with the record the game writes for it in that folder (ReplayDB for "replays", the
  // seconds and file of the others).
  nlohmann::json StoreHonestRun(const std::string& folder, const std::string& name,
                                const Player& who, int level = 2);

  TempDir _dir;
  server::ServerOptions _options;
  std::unique_ptr<server::BackendServer> _server;
  int _port = 0;
};

}  // namespace vantrel::testing
