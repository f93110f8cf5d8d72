#pragma once

#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "server/database.h"

namespace vantrel::server {

// Who a request comes from: a signed-in player's uid, or the operators.
struct Identity {
  std::string uid;
  bool is_operator = false;
};

// Anonymous sign-in. Tokens are 256 random bits; only their SHA-256 is stored, so the database
// file gives nobody a way in. The operators' token is a setting and is compared the same way.
class AuthService {
 public:
  static const char* const kSchema[];  // on SQLite
  static const char* const kPostgresSchema[];

  AuthService(Database& db, const std::string& operator_token);

  struct Account {
    std::string uid;
    std::string token;
  };
  Account SignUpAnonymous();
  // The identity a token stands for; nullopt for an unknown token.
  std::optional<Identity> Check(const std::string& token);

  static std::string Sha256Hex(const std::string& text);
  // Random text of n characters from letters and digits, from the system's secure generator.
  static std::string RandomText(std::size_t n);

 private:
  Database& _db;
  std::string _operator_hash;  // empty: no operator access
  // Every signed-in request looks its token up; only a first sight of a token writes.
  std::shared_mutex _cache_mutex;
  std::unordered_map<std::string, std::string> _uid_by_hash;
};

}  // namespace vantrel::server
