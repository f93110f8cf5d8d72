#pragma once

#include <filesystem>

namespace vantrel::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return _path / p; }

 private:
  std::filesystem::path _path;
};

}  // namespace vantrel::testing
