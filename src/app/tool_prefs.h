#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

// vantrel-tool prefs: read and change a player's preference store.
int PrefsDump(const std::filesystem::path& data_dir);
// KEY=VALUE: an integer when VALUE reads as one, else a string.
int PrefsSet(const std::filesystem::path& data_dir, const std::vector<std::string>& assignments);
int PrefsDelete(const std::filesystem::path& data_dir, const std::vector<std::string>& keys);

}  // namespace vantrel
