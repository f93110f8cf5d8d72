#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// A signed-in anonymous player: the id the server gave him and the token that proves it.
struct BackendUser {
  std::string uid;
  std::string token;
};

// The sign-in sessions kept in the player's data folder, one per backend (keyed by a stable
// name: "embedded", or the server's address), so the next start signs in as the same player.
// The file is readable by its owner only and is replaced in one step. The token is a
// credential: it is never logged.
class BackendSessionStore {
 public:
  explicit BackendSessionStore(std::filesystem::path file) : _file(std::move(file)) {}

  // The session kept for this backend; none when there is none or the file is unreadable.
  std::optional<BackendUser> Load(std::string_view backend_id) const;
  // Keeps the session for this backend, leaving the others; false with the reason on failure.
  bool Save(std::string_view backend_id, const BackendUser& user, std::string* error = nullptr);
  // Forgets this backend's session.
  void Forget(std::string_view backend_id);

  const std::filesystem::path& file() const { return _file; }

  // What the server may hand out: an id that can stand as a database key, a token that can
  // stand in a header.
  static bool IsValidUid(std::string_view uid);
  static bool IsValidToken(std::string_view token);

 private:
  std::filesystem::path _file;
};

}  // namespace vantrel
