#include "online/embedded_backend.h"

#include <random>

#include "online/ghost_run_seed.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "server/backend_server.h"

namespace vantrel {

namespace {

// The operators' access exists only inside this process, for the seed, and only while it runs.
std::string RandomToken() {
  std::random_device device;
  std::string token;
  for (int i = 0; i < 32; ++i)
    token += "0123456789abcdef"[device() % 16];
  return token;
}

}  // namespace

EmbeddedBackend::EmbeddedBackend(std::filesystem::path data_dir,
                                 std::filesystem::path seed_manifest)
    : _data_dir(std::move(data_dir)),
      _seed_manifest(std::move(seed_manifest)),
      _alive(std::make_shared<bool>(true)) {}

EmbeddedBackend::~EmbeddedBackend() {
  Stop();
}

void EmbeddedBackend::StartAsync(MainThreadQueue& main_thread, Done done) {
  if (_starter.joinable()) _starter.join();
  if (!_server) {
    server::ServerOptions options;
    options.data_dir = _data_dir;
    options.bind_address = "127.0.0.1";
    options.port = 0;
    options.threads = THREADS;
    if (!_seed_manifest.empty()) options.operator_token = RandomToken();
    _token = options.operator_token;
    _server = std::make_unique<server::BackendServer>(std::move(options));
  }
  server::BackendServer* backend = _server.get();
  std::shared_ptr<bool> alive = _alive;
  _starter = std::thread([backend, alive, &main_thread, done = std::move(done),
                          seed = _seed_manifest, token = _token] {
    std::string error;
    int port = backend->Start(&error);
    std::string url = port > 0 ? backend->url() : std::string();
    std::string seeded;
    if (!url.empty() && !seed.empty()) {
      std::string seed_error;
      int stored = SeedGhostRuns(url, token, seed, &seed_error);
      if (stored < 0) seeded = "The seed of ghost runs was not stored: " + seed_error;
      if (stored > 0) seeded = "Stored the seed of " + std::to_string(stored) + " ghost runs";
    }
    main_thread.Post([alive, done, url, error, seeded] {
      if (!seeded.empty()) Log::Line(seeded);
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
  _alive = std::make_shared<bool>(true);
}

}  // namespace vantrel
