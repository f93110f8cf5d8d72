#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The game's two folders and whole-file operations. Every write replaces the file atomically
// (temporary file in the same folder, flushed to disk, renamed over the old one), so a reader or
// a crash sees either the whole old file or the whole new one.
class Files {
 public:
  // data_dir empty: $XDG_DATA_HOME/vantrel (or ~/.local/share/vantrel) and the matching cache
  // folder; otherwise DIR and DIR/cache. Both are created.
  explicit Files(const std::filesystem::path& data_dir = {});

  const std::filesystem::path& persistent_data_path() const { return _data; }
  const std::filesystem::path& cache_path() const { return _cache; }

  static bool Exists(const std::filesystem::path& path);
  static std::optional<std::string> ReadAllBytes(const std::filesystem::path& path,
                                                 std::string* error = nullptr);
  static bool WriteAllBytes(const std::filesystem::path& path, std::string_view bytes,
                            std::string* error = nullptr);
  static bool Copy(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* error = nullptr);
  static bool CreateDirectories(const std::filesystem::path& path, std::string* error = nullptr);
  static bool Delete(const std::filesystem::path& path);
  // Removes the temporary files that writes of path by processes now gone left behind (a write
  // killed before its rename); a running process's may be mid-write and stay. Returns how many.
  static int RemoveStaleTemporaries(const std::filesystem::path& path);

  static std::filesystem::path DefaultDataPath();
  static std::filesystem::path DefaultCachePath();

 private:
  std::filesystem::path _data;
  std::filesystem::path _cache;
};

}  // namespace vantrel
