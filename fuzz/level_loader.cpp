// Tiled level files: the loader's checks, and the course the run check builds from a level,
// must refuse or hold any text.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "maps/level_map.h"
#include "replays/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static const bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  nlohmann::json doc = nlohmann::json::parse(fuzz::Bytes(data, size), nullptr, false);
  if (doc.is_discarded()) return 0;
  std::string error;
  std::optional<LevelMap> level = LevelMap::Parse(doc, "fuzz.tmj", &error);
  if (!level) return 0;
  (void)level->FindMarker("Start");
  (void)level->FindGroup("Coins");
  RunCheck check(RunCourse::FromLevel(*level));
  (void)check.max_speed();
  return 0;
}
