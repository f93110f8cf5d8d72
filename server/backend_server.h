#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/server_limits.h"

namespace vantrel::server {

// The Vantrel backend: the JSON tree database with its REST interface, the file store,
// anonymous sign-in, the clock, short links, analytics and metrics, over HTTP. The program
// vantrel-server and the game's embedded backend both run one of these.
//
// Start() and Stop() may be called from any thread; requests are served on the server's own
// worker threads. Destroying a running server stops it.
class BackendServer {
 public:
  explicit BackendServer(ServerOptions options);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Opens the data folder and starts listening. Returns the bound port (the chosen one when the
  // options asked for port 0), or -1 with *error. Starting a running server returns its port.
  int Start(std::string* error = nullptr);
  // Stops listening, finishes the requests under way and closes the database.
  void Stop();

  bool running() const;
  int port() const;
  // The address clients use, "http://127.0.0.1:PORT"; empty while stopped.
  std::string url() const;

  // A fresh world's content, stored in-process as an operator would store it: the files (in
  // one batch, file_store.h), then the database values (`children`, keyed by paths below
  // `under`, in one write), unless `under` holds something already. Returns the number of files
  // stored (0 when it held something), or -1 with *error. The server must be running.
  struct SeedFile {
    std::string name;
    std::string bytes;
  };
  int SeedIfEmpty(const std::string& under, const nlohmann::json& children,
                  const std::string& folder, const std::vector<SeedFile>& files,
                  std::string* error = nullptr);

  struct Parts;

 private:
  ServerOptions _options;
  mutable std::mutex _mutex;
  std::unique_ptr<Parts> _parts;
  int _port = -1;
};

}  // namespace vantrel::server
