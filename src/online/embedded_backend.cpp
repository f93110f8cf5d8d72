/*
 * Runs the backend server inside the game process and reports its address on the main thread.
 * StartAsync creates the server and lets a worker thread start and seed it; the result comes back
 * through the main-thread queue. Stop joins that worker before it destroys the server, so the raw
 * pointer the worker holds stays valid.
 */
#include "online/embedded_backend.h"

#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "server/backend_server.h"
#include "server/ghost_seed.h"

namespace vantrel {

EmbeddedBackend::EmbeddedBackend(std::filesystem::path data_dir,
                                 std::filesystem::path seed_manifest,
                                 std::vector<std::filesystem::path> asset_roots)
    : _data_dir(std::move(data_dir)),
      _seed_manifest(std::move(seed_manifest)),
      _asset_roots(std::move(asset_roots)),
      _alive(std::make_shared<bool>(true)) {}

EmbeddedBackend::~EmbeddedBackend() {
  Stop();
}

void EmbeddedBackend::StartAsync(MainThreadQueue& main_thread, Done done) {
  // Assigning to a thread that is still joinable ends the program, so an earlier starter is joined
  // first.
  if (_starter.joinable()) _starter.join();
  if (!_server) {
    server::ServerOptions options;
    options.data_dir = _data_dir;
    options.bind_address = "127.0.0.1";
    // Port 0 lets the system pick a free one, so the address is known only after Start.
    options.port = 0;
    options.threads = THREADS;
    options.asset_roots = _asset_roots;
    _server = std::make_unique<server::BackendServer>(std::move(options));
  }
  server::BackendServer* backend = _server.get();
  std::shared_ptr<bool> alive = _alive;
  _starter =
      std::thread([backend, alive, &main_thread, done = std::move(done), seed = _seed_manifest] {
        std::string error;
        int port = backend->Start(&error);
        std::string url = port > 0 ? backend->url() : std::string();
        std::string seeded;
        if (!url.empty() && !seed.empty()) {
          std::string seed_error;
          int stored = server::SeedGhostRuns(*backend, seed, &seed_error);
          if (stored < 0) seeded = "The seed of ghost runs was not stored: " + seed_error;
          if (stored > 0) seeded = "Stored the seed of " + std::to_string(stored) + " ghost runs";
        }
        main_thread.Post([alive, done, url, error, seeded] {
          if (!seeded.empty()) Log::Line(seeded);
          // The seed's log line is written either way, but done is skipped if Stop ran before this
          // was delivered.
          if (*alive) done(url, url.empty() ? error : std::string());
        });
      });
}

void EmbeddedBackend::Stop() {
  *_alive = false;
  if (_starter.joinable()) _starter.join();
  if (_server) {
    _server->Stop();
    _server.reset();
    Log::Line("Embedded backend stopped");
  }
  // A fresh flag lets a later start report, while reports still queued from before hold the old
  // one, now false.
  _alive = std::make_shared<bool>(true);
}

}  // namespace vantrel
