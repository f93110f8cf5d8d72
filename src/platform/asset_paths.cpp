/*
 * Collects candidate asset folders from compile-time definitions and from the running program's
 * location, then filters out the missing ones in one pass, so the result can be empty.
 */
#include "platform/asset_paths.h"
#include "build_paths.h"

#include "platform/files.h"

namespace vantrel {

namespace fs = std::filesystem;

std::vector<fs::path> DefaultAssetRoots() {
  std::vector<fs::path> roots;
#ifdef VANTREL_BUILD_ASSETS_DIR
  roots.emplace_back(VANTREL_BUILD_ASSETS_DIR);
#endif
#ifdef VANTREL_SOURCE_ASSETS_DIR
  roots.emplace_back(VANTREL_SOURCE_ASSETS_DIR);
#endif
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    roots.push_back(exe.parent_path() / "assets");
    // For /opt/game/bin/vantrel this gives /opt/game/share/vantrel/assets.
    roots.push_back(exe.parent_path().parent_path() / "share" / "vantrel" / "assets");
  }
  std::erase_if(roots, [](const fs::path& p) { return !Files::Exists(p); });
  return roots;
}

}  // namespace vantrel
