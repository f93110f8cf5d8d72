#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/backend_server.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// A real backend server on a free loopback port with a fresh data folder, shared by the games
// of a test, and the operators' access to it for seeding and checking what the games wrote.
class TestBackend {
 public:
  static constexpr const char* OPERATOR_TOKEN = "operator-token-for-tests";

  TestBackend();
  ~TestBackend();

  const std::string& url() const { return _url; }
  int port() const { return _port; }
  server::BackendServer& server() { return *_server; }
  void Stop() { _server->Stop(); }

  // As the operators: the value at a database path, a write, a stored file.
  nlohmann::json Get(const std::string& path);
  // Returns the HTTP status.
  int Put(const std::string& path, const nlohmann::json& value);
  int PutFile(const std::string& folder, const std::string& name, const std::string& bytes);

 private:
  TempDir _dir;
  std::unique_ptr<server::BackendServer> _server;
  std::string _url;
  int _port = 0;
};

}  // namespace vantrel::testing
