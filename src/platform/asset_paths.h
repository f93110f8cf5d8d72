#pragma once

#include <filesystem>
#include <vector>

namespace vantrel {

// The folders assets are read from, in order: the build folder's generated assets/ and the source
// tree's assets/ when the program runs from a build, then assets/ next to the program and
// PREFIX/share/vantrel/assets for an installed game. Only folders that exist.
std::vector<std::filesystem::path> DefaultAssetRoots();

}  // namespace vantrel
