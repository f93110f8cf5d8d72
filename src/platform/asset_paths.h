#pragma once

#include <filesystem>
#include <vector>

namespace vantrel {

// The folders assets are read from, in order: beside an installed program
// (PREFIX/share/vantrel/assets, or assets/ next to it), then the source tree's assets/ and the
// build folder's generated assets/ when the program runs from a build. Only folders that exist.
std::vector<std::filesystem::path> DefaultAssetRoots();

}  // namespace vantrel
