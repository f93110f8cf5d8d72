#pragma once

#include <string_view>

namespace vantrel {

class Settings;

// The online side's time-outs, in seconds. Their defaults are the game's; tests and slow
// networks may change them (docs/settings.md).
struct OnlineSettings {
  // How long a database read behind the game-wide gate may take before it is given up.
  static constexpr std::string_view DB_READ_TIMEOUT = "db_read_timeout";
  // REST reads and the server clock.
  static constexpr std::string_view HTTP_READ_TIMEOUT = "http_read_timeout";
  // REST writes (records, friendships, feedback).
  static constexpr std::string_view HTTP_WRITE_TIMEOUT = "http_write_timeout";

  // "1": an embedded backend without any run is given the game's seed of ghost runs.
  static constexpr std::string_view SEED_GHOST_RUNS = "seed_ghost_runs";

  static void Define(Settings& settings);
  // The setting as a positive number of seconds; the fallback when it is not one.
  static double Seconds(const Settings& settings, std::string_view name, double fallback);
};

}  // namespace vantrel
