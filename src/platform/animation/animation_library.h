#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"

namespace vantrel {

// Clips (animations/NAME.json) and controllers (animations/controllers/NAME.json) by name, read
// once from the asset folders and shared. A missing or malformed file is logged once and yields
// null; callers carry on without the animation.
class AnimationLibrary {
 public:
  explicit AnimationLibrary(std::vector<std::filesystem::path> roots) : _roots(std::move(roots)) {}

  std::shared_ptr<const AnimationClip> Clip(std::string_view name);
  std::shared_ptr<const AnimatorController> Controller(std::string_view name);

 private:
  std::filesystem::path Locate(const std::filesystem::path& relative) const;
  template <class T, class Parse>
  std::shared_ptr<const T> Cached(
      std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache, std::string_view name,
      const std::filesystem::path& folder, const char* what, Parse parse);

  std::vector<std::filesystem::path> _roots;
  std::mutex _mutex;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> _clips;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> _controllers;
};

}  // namespace vantrel
