#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

class MainThreadQueue;

namespace server {
class BackendServer;
}

// The backend inside the game: the server library on a free loopback port, its data in the
// player's data folder, with few workers (one player needs few). It is started on a worker
// thread, since opening its database may take a moment, and stopped when this object goes:
// requests under way are finished and nothing written is lost.
class EmbeddedBackend {
 public:
  static constexpr int THREADS = 6;
  using Done = std::function<void(const std::string& url, const std::string& error)>;

  // seed_manifest: the ghost runs stored when the server holds no run yet (server/ghost_seed.h);
  // empty for none. asset_roots: the game's asset folders, whose levels the server checks the
  // players' runs on (empty: the default ones).
  explicit EmbeddedBackend(std::filesystem::path data_dir, std::filesystem::path seed_manifest = {},
                           std::vector<std::filesystem::path> asset_roots = {});
  ~EmbeddedBackend();
  EmbeddedBackend(const EmbeddedBackend&) = delete;
  EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

  // Main thread. Starts the server unless it runs, then stores the seed when it holds no run;
  // `done` is posted to the main-thread queue with its address, or an empty address and the
  // reason. A seed that cannot be stored is logged and the server used as it is.
  void StartAsync(MainThreadQueue& main_thread, Done done);
  // Stops the server; a start under way is waited for.
  void Stop();

  const std::filesystem::path& data_dir() const { return _data_dir; }

 private:
  std::filesystem::path _data_dir;
  std::filesystem::path _seed_manifest;
  std::vector<std::filesystem::path> _asset_roots;
  std::unique_ptr<server::BackendServer> _server;
  std::thread _starter;
  std::shared_ptr<bool> _alive;  // main thread only: drops a late report after Stop
};

}  // namespace vantrel
