// vantrel-server: the backend for many players. Flags and VANTREL_* variables become
// ServerOptions; everything else is the library's.
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/asset_paths.h"
#include "server/access_rules.h"
#include "server/backend_server.h"
#include "server/ghost_seed.h"
#include "server/postgres_db.h"
#include "version.h"

namespace {

// The seed built with the game: the first asset folder that holds one.
std::filesystem::path GameSeedManifest() {
  for (const std::filesystem::path& root : vantrel::DefaultAssetRoots()) {
    std::filesystem::path manifest = root / "seed" / "seed_runs.json";
    if (std::filesystem::exists(manifest)) return manifest;
  }
  // The empty path tells main that no asset folder holds a manifest.
  return {};
}

}  // namespace

// Works in stages whose order matters: read the options, settle the token and the descriptor
// limit, block the signals, start the server, seed it if asked, then wait for a signal. Returns 0
// after an ordinary stop or after printing the rules, and 1 when the database address, the token
// file, the start or the seeding fails.
int main(int argc, char** argv) {
  using vantrel::server::ServerOptions;
  ServerOptions options;
  // Set before the options are declared, because capture_default_str records the value a variable
  // holds at that moment as the default shown in the help.
  options.port = 8080;
  options.data_dir = "vantrel-data";
  std::string data = options.data_dir.string();
  std::string rules;
  std::string token_file;
  bool print_rules = false;
  bool seed_ghosts = false;
  std::string seed_manifest;

  CLI::App cli{"vantrel-server: the Vantrel backend (database, files, sign-in, clock, links)"};
  cli.set_version_flag("--version", std::string("vantrel-server ") + VANTREL_VERSION);
  // A value on the command line wins over the environment variable, which in turn wins over the
  // default.
  cli.add_option("--port", options.port, "port to listen on; 0 picks a free one")
      ->envname("VANTREL_PORT")
      ->capture_default_str();
  cli.add_option("--data", data, "folder of the database and the stored files")
      ->envname("VANTREL_DATA")
      ->capture_default_str();
  cli.add_option("--database", options.database,
                 "PostgreSQL database holding the data (postgresql://...); default: a SQLite "
                 "file in the data folder")
      ->envname("VANTREL_DATABASE");
  cli.add_option("--bind", options.bind_address, "address to listen on")
      ->envname("VANTREL_BIND")
      ->capture_default_str();
  cli.add_option(
         "--public-url", options.public_url,
         "address players reach this server by, for short links (default: http://BIND:PORT)")
      ->envname("VANTREL_PUBLIC_URL");
  cli.add_option("--rules", rules, "access rule file (default: the built-in rules)")
      ->envname("VANTREL_RULES");
  cli.add_option("--operator-token-file", token_file,
                 "file holding the operators' token (or set VANTREL_OPERATOR_TOKEN); none: no "
                 "operator access")
      ->envname("VANTREL_OPERATOR_TOKEN_FILE");
  cli.add_option("--assets", options.asset_roots,
                 "asset folder whose levels/ the players' runs are checked on (repeatable; "
                 "default: the game's asset folders)")
      ->envname("VANTREL_ASSETS");
  cli.add_option("--threads", options.threads, "threads serving all connections; 0: one per core")
      ->envname("VANTREL_THREADS")
      ->capture_default_str();
  cli.add_option("--max-body", options.limits.max_body_bytes, "largest database write, bytes")
      ->envname("VANTREL_MAX_BODY")
      ->capture_default_str();
  cli.add_option("--max-file", options.limits.max_file_bytes, "largest stored file, bytes")
      ->envname("VANTREL_MAX_FILE")
      ->capture_default_str();
  cli.add_option("--signups-per-minute", options.limits.signups_per_minute,
                 "anonymous sign-ups per address and minute")
      ->envname("VANTREL_SIGNUPS_PER_MINUTE")
      ->capture_default_str();
  cli.add_option("--signup-burst", options.limits.signup_burst,
                 "sign-ups an address may make at once")
      ->envname("VANTREL_SIGNUP_BURST")
      ->capture_default_str();
  cli.add_option("--rate-limit", options.limits.requests_per_second,
                 "requests per second per address; 0: no limit")
      ->envname("VANTREL_RATE_LIMIT")
      ->capture_default_str();
  cli.add_option("--rate-burst", options.limits.request_burst,
                 "requests an address may make at once")
      ->envname("VANTREL_RATE_BURST")
      ->capture_default_str();
  cli.add_flag("--seed-ghosts", seed_ghosts,
               "a server that holds no run yet is given the game's ghost runs (a field of "
               "opponents on every level) before it serves");
  cli.add_option("--seed-manifest", seed_manifest,
                 "the seed's seed_runs.json (default: the one built with the game)")
      ->envname("VANTREL_SEED_MANIFEST");
  cli.add_flag("--print-rules", print_rules, "print the built-in access rules and exit");
  // The macro returns from main itself on a parse error and also for --help and --version, so
  // nothing below runs then.
  CLI11_PARSE(cli, argc, argv);

  // Comes before the checks that follow, so the rules can be printed even with an unreadable token
  // file or a wrong database address.
  if (print_rules) {
    std::cout << vantrel::server::AccessRules::BuiltInText();
    return 0;
  }
  // The parser filled plain strings; they become paths only now, after a flag or variable has had
  // its chance to replace the default.
  options.data_dir = data;
  if (!options.database.empty() && !vantrel::server::PostgresSource::IsAddress(options.database)) {
    std::cerr << "vantrel-server: --database takes a postgresql:// address\n";
    return 1;
  }
  options.rules_file = rules;
  // The variable is read first and the file second, so a named token file replaces the token from
  // VANTREL_OPERATOR_TOKEN.
  if (const char* token = std::getenv("VANTREL_OPERATOR_TOKEN")) options.operator_token = token;
  if (!token_file.empty()) {
    std::ifstream in(token_file);
    // Only the first line is taken. An empty one counts as a failure, since the server would
    // otherwise start without operator access although a token file was named.
    if (!in || !std::getline(in, options.operator_token) || options.operator_token.empty()) {
      std::cerr << "vantrel-server: cannot read a token from " << token_file << "\n";
      return 1;
    }
  }

  // Every open connection takes a descriptor; the usual soft limit of 1024 would turn players
  // away long before the machine is busy, so take what the hard limit allows.
  rlimit files{};
  // Failure here is not fatal: the server goes on with the limit it was given.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // A client or a reader of the output that went away is an error to handle, not a reason to die.
  std::signal(SIGPIPE, SIG_IGN);
  // Signals are taken by this thread alone, so the server's threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before the server creates threads, as a new thread inherits the mask of its creator.
  // A SIGTERM arriving during the start or the seeding stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  vantrel::server::BackendServer server(options);
  std::string error;
  int port = server.Start(&error);
  if (port < 0) {
    std::cerr << "vantrel-server: " << error << "\n";
    return 1;
  }
  if (seed_ghosts) {
    std::filesystem::path manifest =
        seed_manifest.empty() ? GameSeedManifest() : std::filesystem::path(seed_manifest);
    // A missing manifest is given the same -1 as a failed seeding, so the one test below handles
    // both; its message is filled in on the next line.
    int stored = manifest.empty() ? -1 : vantrel::server::SeedGhostRuns(server, manifest, &error);
    if (manifest.empty()) error = "no seed_runs.json in the game's assets";
    if (stored < 0) {
      std::cerr << "vantrel-server: the ghost runs were not stored: " << error << "\n";
      server.Stop();
      return 1;
    }
    std::cout << (stored > 0 ? "stored " + std::to_string(stored) + " ghost runs"
                             : std::string("the server holds runs already; no ghost runs added"))
              << std::endl;
  }
  // Prints url() rather than the options, since with port 0 the real port is known only after
  // Start. std::endl flushes, so a program reading the output through a pipe sees the line at
  // once.
  std::cout << "vantrel-server listening on " << server.url()
            << (options.operator_token.empty() ? " (no operator token)" : "") << std::endl;
  int received = 0;
  // Blocks this thread until SIGINT or SIGTERM arrives. Both lead to the same stop, so received is
  // not looked at.
  sigwait(&signals, &received);
  std::cout << "vantrel-server stopping" << std::endl;
  server.Stop();
  return 0;
}
