/*
 * Silences the log, builds a level's run check and names scratch files by process id and suffix,
 * so that fuzzers running side by side do not overwrite each other's inputs.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <fstream>

#include "build_paths.h"
#include "platform/log.h"
#include "replays/run_check.h"

namespace vantrel::fuzz {

void Quiet() {
  Log::Logger().set_level(spdlog::level::off);
}

std::unique_ptr<RunCheck> LevelCheck(int level) {
  std::string error;
  return RunCheck::ForLevel({VANTREL_SOURCE_ASSETS_DIR}, level, &error);
}

std::filesystem::path ScratchPath(std::string_view suffix) {
  // In memory where the system offers it: a file is written once for every input.
  static const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                  ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path();
  return folder / ("vantrel-fuzz-" + std::to_string(::getpid()) + std::string(suffix));
}

std::filesystem::path WriteScratchFile(std::string_view bytes, std::string_view suffix) {
  std::filesystem::path path = ScratchPath(suffix);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a loader opens the returned path.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace vantrel::fuzz
