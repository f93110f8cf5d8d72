#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::server {

// Bounds on what one request may ask of the server. Every value has a documented default
// (docs/backend.md) and may be changed by the program's flags or by the embedding game.
struct ServerLimits {
  std::size_t max_body_bytes = 1024 * 1024;       // a database write's JSON body
  std::size_t max_file_bytes = 10 * 1024 * 1024;  // one file in the file store
  std::size_t max_key_bytes = 768;                // one key of a database path
  int max_depth = 32;                             // keys from the root to the deepest value
  std::size_t max_link_bytes = 2048;              // a long link given to POST /links
  std::size_t max_analytics_events = 100;         // events in one POST /analytics batch
  double signups_per_minute = 10;                 // anonymous sign-ups per address
  double signup_burst = 20;                       // sign-ups an address may make at once
  double requests_per_second = 2000;              // all requests per address; 0 = no limit
  double request_burst = 4000;
  // Deadlines of a connection: for a request's header (from its first byte), for its body, for
  // the wait between requests of a kept-alive connection, and for writing an answer.
  std::chrono::milliseconds header_timeout{10000};
  std::chrono::milliseconds body_timeout{60000};
  std::chrono::milliseconds idle_timeout{30000};
  std::chrono::milliseconds write_timeout{60000};
};

// How one embedded or stand-alone server runs. Nothing here is global: two servers in one
// process keep apart as long as their data folders differ.
struct ServerOptions {
  std::filesystem::path data_dir;  // database, files; created when missing
  // A PostgreSQL database (postgresql://...) holding the data instead of data_dir's SQLite
  // file; files stay in data_dir, which servers sharing the database share too.
  std::string database;
  std::string bind_address = "127.0.0.1";
  int port = 0;                      // 0: any free port; Start() tells which
  std::string operator_token;        // empty: nobody has operator access
  std::string public_url;            // base of short links; empty: http://bind:port
  std::filesystem::path rules_file;  // empty: the built-in access rules
  // Folders whose levels/level<n>.tmj are the levels players' runs are checked on; empty: the
  // game's asset folders (DefaultAssetRoots).
  std::vector<std::filesystem::path> asset_roots;
  int threads = 0;  // threads serving every connection; 0: one per core
  ServerLimits limits;
};

}  // namespace vantrel::server
