#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel {
class RunCheck;
}

// What the fuzz targets share. Each target is one file defining LLVMFuzzerTestOneInput, built
// against libFuzzer in the fuzz preset and against corpus_driver.cpp everywhere else.
namespace vantrel::fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Switches the game's log off: loaders log every refusal, and the fuzzer makes millions.
void Quiet();

// The run check of a catalogue level of the source tree (null when it does not load).
std::unique_ptr<RunCheck> LevelCheck(int level);

// A path in a scratch folder (in memory where the system offers one), this process's own.
std::filesystem::path ScratchPath(std::string_view suffix);

// A file of this process's own for loaders that read only from a path; rewritten every call
// (the caller removes it when done).
std::filesystem::path WriteScratchFile(std::string_view bytes, std::string_view suffix);

}  // namespace vantrel::fuzz
