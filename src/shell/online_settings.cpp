/*
 * Registers the online settings with their defaults and turns the stored text of a time-out into
 * seconds.
 */
#include "shell/online_settings.h"

#include <charconv>
#include <string>

#include "platform/settings.h"

namespace vantrel {

void OnlineSettings::Define(Settings& s) {
  s.Define(std::string(DB_READ_TIMEOUT), "30",
           "seconds a backend database read may take before it counts as failed");
  s.Define(std::string(HTTP_READ_TIMEOUT), "15",
           "seconds a REST read or the server clock may take");
  s.Define(std::string(HTTP_WRITE_TIMEOUT), "10", "seconds a REST write may take");
  s.Define(std::string(SEED_GHOST_RUNS), "1",
           "1: an embedded backend that holds no run yet gets the game's seed of ghost runs");
}

double OnlineSettings::Seconds(const Settings& settings, std::string_view name, double fallback) {
  const std::string& text = settings.Get(name);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number above zero: "2.5" passes, while "30s", "0", "-5" and an
  // empty text give the fallback. Written as !(value > 0), the test also turns away NaN.
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0)) return fallback;
  return value;
}

}  // namespace vantrel
