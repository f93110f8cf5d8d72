/*
 * Finds animation clips and animator controllers by name under a list of root folders, parses them
 * and shares the results. Clip and Controller both go through Cached, which looks in its map first
 * and otherwise locates, reads and parses the JSON file. Failures are stored as null too, so a
 * missing or broken file is logged on the first request and later requests get null from the map.
 */
#include "platform/animation/animation_library.h"

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// A leading slash has to be refused because joining an absolute path onto a folder discards the
// folder. Names with inner slashes pass and reach subfolders.
bool SafeName(std::string_view name) {
  return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/';
}

// The parser is told not to throw, so bad JSON comes back as a discarded value; error must not be
// null.
std::optional<nlohmann::json> ReadJson(const fs::path& path, std::string* error) {
  auto text = Files::ReadAllBytes(path, error);
  if (!text) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    *error = "not valid JSON";
    return std::nullopt;
  }
  return j;
}

}  // namespace

// Earlier roots win when several hold the same file; an empty path means none does.
fs::path AnimationLibrary::Locate(const fs::path& relative) const {
  for (const fs::path& root : _roots) {
    if (Files::Exists(root / relative)) return root / relative;
  }
  return {};
}

template <class T, class Parse>
std::shared_ptr<const T> AnimationLibrary::Cached(
    std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache, std::string_view name,
    const fs::path& folder, const char* what, Parse parse) {
  // Held through reading and parsing, so threads asking for the same new name load it once.
  std::lock_guard lock(_mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<const T> item;
  // This message stands if the name is refused or no root has the file; later steps overwrite it
  // with their own.
  std::string error = std::string("no such ") + what;
  fs::path path = SafeName(name) ? Locate(folder / (std::string(name) + ".json")) : fs::path();
  if (!path.empty()) {
    if (auto j = ReadJson(path, &error)) {
      if (auto parsed = parse(*j, &error)) item = std::make_shared<const T>(std::move(*parsed));
    }
  }
  if (!item) Log::Error("{} {} unavailable: {}", what, name, error);
  cache.emplace(std::string(name), item);
  return item;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(std::string_view name) {
  return Cached<AnimationClip>(_clips, name, "animations", "animation",
                               [name](const nlohmann::json& j, std::string* error) {
                                 return AnimationClip::FromJson(j, std::string(name), error);
                               });
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name) {
  return Cached<AnimatorController>(_controllers, name, fs::path("animations") / "controllers",
                                    "animator controller", &AnimatorController::FromJson);
}

}  // namespace vantrel
