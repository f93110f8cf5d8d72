/*
 * Stores one uid and token per backend in a single JSON file, under "sessions" and keyed by
 * backend id. Save and Forget read the whole file, change one entry and write it all back through
 * a private temporary file; Load checks what it reads before returning it. Nothing is cached, so
 * each call sees the file as it is, but no lock guards the read and write, so two writers at once
 * can lose a change.
 */
#include "platform/net/backend_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace vantrel {

namespace {

// A missing, unreadable or wrongly shaped file reads as an empty object, so callers test for
// "sessions" before using it.
nlohmann::json ReadSessions(const std::filesystem::path& file) {
  auto bytes = Files::ReadAllBytes(file);
  if (!bytes) return nlohmann::json::object();
  auto j = nlohmann::json::parse(*bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("sessions") || !j["sessions"].is_object())
    return nlohmann::json::object();
  return j;
}

// Like Files::WriteAllBytes, but the file never exists with wider permissions than its owner's.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& bytes,
                      std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // The temporary file sits in the target's folder because rename cannot move a file across file
  // systems.
  std::filesystem::path temp = path;
  temp += ".tmp";
  ::unlink(temp.c_str());
  // The mode applies only when open creates the file. O_EXCL makes sure of that by failing if the
  // name exists, which is why a leftover from an earlier run is unlinked first.
  int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return fail("cannot create");
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked: if 600 of 1000 go out, the next round starts at 600
    // with 400 left. An interrupted call is tried again.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot write");
  }
  // The data was synced before this step and rename replaces the target in one go, so a reader
  // finds either the whole old file or the whole new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot replace");
  }
  return true;
}

}  // namespace

// With no '/', '.' or '%' allowed, a uid can stand as one segment of a request path.
bool BackendSessionStore::IsValidUid(std::string_view uid) {
  if (uid.empty() || uid.size() > 128) return false;
  for (char c : uid) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Spaces and line breaks are refused, so the token fits into a single header line unchanged.
bool BackendSessionStore::IsValidToken(std::string_view token) {
  if (token.empty() || token.size() > 512) return false;
  for (char c : token) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
    if (!ok) return false;
  }
  return true;
}

std::optional<BackendUser> BackendSessionStore::Load(std::string_view backend_id) const {
  nlohmann::json j = ReadSessions(_file);
  if (!j.contains("sessions")) return std::nullopt;
  auto it = j["sessions"].find(std::string(backend_id));
  if (it == j["sessions"].end() || !it->is_object()) return std::nullopt;
  // A missing field becomes an empty string, which the checks below refuse, so half an entry
  // counts as no session.
  BackendUser user{it->value("uid", ""), it->value("token", "")};
  if (!IsValidUid(user.uid) || !IsValidToken(user.token)) return std::nullopt;
  return user;
}

bool BackendSessionStore::Save(std::string_view backend_id, const BackendUser& user,
                               std::string* error) {
  // Starts from the stored file so that other backends keep their sessions. If it was damaged, the
  // new file holds this entry alone.
  nlohmann::json j = ReadSessions(_file);
  if (!j.contains("sessions")) j["sessions"] = nlohmann::json::object();
  j["sessions"][std::string(backend_id)] = {{"uid", user.uid}, {"token", user.token}};
  return WritePrivateFile(_file, j.dump(2) + "\n", error);
}

void BackendSessionStore::Forget(std::string_view backend_id) {
  nlohmann::json j = ReadSessions(_file);
  // Nothing to remove means no write, so Forget never creates the file.
  if (!j.contains("sessions") || !j["sessions"].contains(std::string(backend_id))) return;
  j["sessions"].erase(std::string(backend_id));
  // A failed write is not reported; the entry then stays and Load will return it again.
  WritePrivateFile(_file, j.dump(2) + "\n", nullptr);
}

}  // namespace vantrel
