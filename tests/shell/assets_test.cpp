// The game's own content files load: a broken file would only show as a missing animation.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <filesystem>

#include "platform/animation/animation_library.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Walks the animation and controller folders of the source tree and asks one AnimationLibrary for
// each .json file by its stem, expecting a non-null result. Finding no clip at all is a failure,
// while a missing controllers folder is accepted.
TEST(GameAssets, EveryAnimationAndControllerLoads) {
  std::filesystem::path root = std::filesystem::path(VANTREL_SOURCE_DIR) / "assets";
  AnimationLibrary library({root});
  int clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "animations")) {
    if (entry.path().extension() != ".json") continue;
    EXPECT_NE(library.Clip(entry.path().stem().string()), nullptr) << entry.path();
    ++clips;
  }
  // Without this count a folder with no .json files would pass, since the loop would check
  // nothing.
  EXPECT_GT(clips, 0);
  std::error_code ec;
  // Given an error code, the iterator does not throw on a missing folder but equals the end
  // iterator, so the loop runs zero times.
  for (const auto& entry :
       std::filesystem::directory_iterator(root / "animations" / "controllers", ec)) {
    if (entry.path().extension() != ".json") continue;
    EXPECT_NE(library.Controller(entry.path().stem().string()), nullptr) << entry.path();
  }
}

}  // namespace
}  // namespace vantrel::testing
