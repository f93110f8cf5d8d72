#include "platform/animation/animation_library.h"

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

bool SafeName(std::string_view name) {
  return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/';
}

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

fs::path AnimationLibrary::Locate(const fs::path& relative) const {
  for (const fs::path& root : _roots) {
    if (Files::Exists(root / relative)) return root / relative;
  }
  return {};
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(std::string_view name) {
  std::lock_guard lock(_mutex);
  if (auto it = _clips.find(name); it != _clips.end()) return it->second;
  std::shared_ptr<const AnimationClip> clip;
  std::string error = "no such animation";
  fs::path path =
      SafeName(name) ? Locate(fs::path("animations") / (std::string(name) + ".json")) : fs::path();
  if (!path.empty()) {
    if (auto j = ReadJson(path, &error)) {
      if (auto parsed = AnimationClip::FromJson(*j, std::string(name), &error)) {
        clip = std::make_shared<const AnimationClip>(std::move(*parsed));
      }
    }
  }
  if (!clip) Log::Error("Animation {} unavailable: {}", name, error);
  _clips.emplace(std::string(name), clip);
  return clip;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name) {
  std::lock_guard lock(_mutex);
  if (auto it = _controllers.find(name); it != _controllers.end()) return it->second;
  std::shared_ptr<const AnimatorController> controller;
  std::string error = "no such controller";
  fs::path path =
      SafeName(name)
          ? Locate(fs::path("animations") / "controllers" / (std::string(name) + ".json"))
          : fs::path();
  if (!path.empty()) {
    if (auto j = ReadJson(path, &error)) {
      if (auto parsed = AnimatorController::FromJson(*j, &error)) {
        controller = std::make_shared<const AnimatorController>(std::move(*parsed));
      }
    }
  }
  if (!controller) Log::Error("Animator controller {} unavailable: {}", name, error);
  _controllers.emplace(std::string(name), controller);
  return controller;
}

}  // namespace vantrel
