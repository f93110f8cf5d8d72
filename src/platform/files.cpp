/*
 * Finds the game's data and cache folders and reads and writes whole files. A write goes to a
 * temporary file beside the target and is then renamed onto it, so a reader sees either the old
 * content or the new. A process that dies midway leaves its temporary file behind, and
 * RemoveStaleTemporaries finds such files by the name pattern WriteAllBytes uses. The two must
 * therefore change together.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/log.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

fs::path EnvPath(const char* name) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v ? fs::path(v) : fs::path();
}

fs::path HomePath() {
  fs::path home = EnvPath("HOME");
  return home.empty() ? fs::temp_directory_path() : home;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string ErrnoText(const std::string& what, const fs::path& path) {
  // Reads errno, so it must be called right after the failing call, before another one can
  // overwrite it.
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteFully(int fd, std::string_view bytes) {
  // One write may take fewer bytes than it was given, so the loop drops what was written and goes
  // on with the rest. An interrupted call is repeated.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Flushing the folder makes a rename inside it survive a crash. It is best effort: a failure is
// not reported.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

fs::path Files::DefaultDataPath() {
  fs::path base = EnvPath("XDG_DATA_HOME");
  if (base.empty()) base = HomePath() / ".local" / "share";
  return base / "vantrel";
}

fs::path Files::DefaultCachePath() {
  fs::path base = EnvPath("XDG_CACHE_HOME");
  if (base.empty()) base = HomePath() / ".cache";
  return base / "vantrel";
}

Files::Files(const fs::path& data_dir) {
  if (data_dir.empty()) {
    _data = DefaultDataPath();
    _cache = DefaultCachePath();
  } else {
    _data = data_dir;
    // With an explicit folder the cache sits inside it and the environment is not consulted.
    _cache = data_dir / "cache";
  }
  std::string error;
  if (!CreateDirectories(_data, &error)) Log::Error("Data folder unavailable: {}", error);
  if (!CreateDirectories(_cache, &error)) Log::Error("Cache folder unavailable: {}", error);
}

bool Files::Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::optional<std::string> Files::ReadAllBytes(const fs::path& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrnoText("cannot open", path));
    return std::nullopt;
  }
  std::string bytes;
  struct stat st {};
  // The size only saves reallocations. The loop below reads to the end of the file, so one that
  // reports 0 or has grown is still read in full.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText("cannot read", path));
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

constexpr std::string_view TEMP_MARK = ".tmp-";

// The process id in a temporary file's name "<file>.tmp-<pid>-<n>", if the name is one.
std::optional<pid_t> TemporaryOf(std::string_view name, std::string_view file) {
  // For the file "save", the name "save.tmp-123-4" gives 123, while "save.tmp-123",
  // "save.tmp-123-" and "save.tmp-123-4x" give nothing.
  if (!name.starts_with(file) || !name.substr(file.size()).starts_with(TEMP_MARK)) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(file.size() + TEMP_MARK.size());
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || end == rest.data() || pid <= 0) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  if (rest.size() < 2 || rest[0] != '-') return std::nullopt;
  for (char c : rest.substr(1))
    if (c < '0' || c > '9') return std::nullopt;
  return pid;
}

bool ProcessRuns(pid_t pid) {
  // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it does
  // but may not be signalled.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

int Files::RemoveStaleTemporaries(const fs::path& path) {
  const std::string file = path.filename().string();
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::optional<pid_t> pid = TemporaryOf(entry.path().filename().string(), file);
    // A running process, this one included, may still be writing its file, so that file stays. If
    // a dead writer's id is in use again, its file waits for a later call.
    if (!pid || ProcessRuns(*pid)) continue;
    std::error_code gone;
    if (fs::remove(entry.path(), gone)) ++removed;
  }
  return removed;
}

bool Files::WriteAllBytes(const fs::path& path, std::string_view bytes, std::string* error) {
  static std::atomic<unsigned> counter{0};
  fs::path folder = path.parent_path();
  // Unique per process and call, so two writers never share a temporary file.
  fs::path temp = path;
  // In process 123 the first two calls, if both write "save", use "save.tmp-123-0" and
  // "save.tmp-123-1".
  temp += std::string(TEMP_MARK) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, ErrnoText("cannot create", temp));
    return false;
  }
  // The content is flushed before the rename, so a crash cannot leave the target's name on data
  // that never reached the disk.
  bool ok = WriteFully(fd, bytes) && ::fsync(fd) == 0;
  std::string failure = ok ? std::string() : ErrnoText("cannot write", temp);
  // Closing can still report a write error, but an earlier failure keeps its own message.
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = ErrnoText("cannot close", temp);
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = ErrnoText("cannot rename onto", path);
  }
  // The failure text was built before this point because unlink may change errno.
  if (!ok) {
    ::unlink(temp.c_str());
    SetError(error, failure);
    return false;
  }
  SyncFolder(folder);
  return true;
}

// Holds the whole file in memory, and replaces the target in one step as any other write does.
bool Files::Copy(const fs::path& from, const fs::path& to, std::string* error) {
  auto bytes = ReadAllBytes(from, error);
  return bytes && WriteAllBytes(to, *bytes, error);
}

bool Files::CreateDirectories(const fs::path& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    SetError(error, path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

bool Files::Delete(const fs::path& path) {
  std::error_code ec;
  // Also false when there was nothing to delete; a folder is removed only if it is empty.
  return fs::remove(path, ec);
}

}  // namespace vantrel
