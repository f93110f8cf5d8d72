/*
 * Creates anonymous accounts and turns a request's token into an identity. SignUpAnonymous hands
 * out the token and stores only its SHA-256, so Check hashes what it is given and compares hashes.
 * Check tries the operator's hash first, then a cache in memory, then the account table, and
 * remembers what the table returned. The cache is shared between threads under a reader-writer
 * lock.
 */
#include "server/auth_service.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <ctime>
#include <memory>
#include <shared_mutex>
#include <stdexcept>

namespace vantrel::server {

const char* const AuthService::kSchema[] = {
    "CREATE TABLE IF NOT EXISTS account(uid TEXT PRIMARY KEY, token_sha256 TEXT NOT NULL UNIQUE,"
    " created INTEGER NOT NULL)",
    nullptr};

const char* const AuthService::kPostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS account(uid TEXT PRIMARY KEY, token_sha256 TEXT NOT NULL UNIQUE,"
    " created BIGINT NOT NULL)",
    nullptr};

namespace {

constexpr std::size_t kUidLength = 28;
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kCacheMax = 100000;

// Two lowercase digits per byte, high half first: the byte 175 becomes "af". Stored hashes are
// compared as text, so changing the case would make existing accounts unfindable.
std::string Hex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

void SecureRandom(unsigned char* out, std::size_t n) {
  // RAND_bytes returns 1 only on success. Going on after a failure would hand out tokens made from
  // bytes that are not random.
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("no secure random bytes");
}

}  // namespace

std::string AuthService::Sha256Hex(const std::string& text) {
  // Looked up once: naming the digest on every call searches OpenSSL's providers each time,
  // and every signed-in request hashes its token.
  static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> sha256(
      EVP_MD_fetch(nullptr, "SHA256", nullptr), &EVP_MD_free);
  // A failed fetch is kept as well, so each later call throws here too.
  if (!sha256) throw std::runtime_error("SHA-256 is not available");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, sha256.get(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return Hex(digest, size);
}

std::string AuthService::RandomText(std::size_t n) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  // A round of 64 bytes is usually enough for a uid of 28, but dropped bytes can leave it short,
  // so the loop draws again until the length is reached.
  while (out.size() < n) {
    unsigned char bytes[64];
    SecureRandom(bytes, sizeof bytes);
    for (unsigned char b : bytes) {
      // 248 = 4 * 62: drop the top bytes so every character is equally likely.
      if (b < 248 && out.size() < n) out += alphabet[b % 62];
    }
  }
  return out;
}

AuthService::AuthService(Database& db, const std::string& operator_token) : _db(db) {
  // With no token configured the hash stays empty, which Check takes to mean that there is no
  // operator.
  if (!operator_token.empty()) _operator_hash = Sha256Hex(operator_token);
}

// The token is 32 random bytes written as 64 hex digits. It is returned to the caller here and
// cannot be recovered from the table later.
AuthService::Account AuthService::SignUpAnonymous() {
  Account account;
  unsigned char bytes[kTokenBytes];
  SecureRandom(bytes, sizeof bytes);
  account.token = Hex(bytes, sizeof bytes);
  std::string hash = Sha256Hex(account.token);
  _db.Write([&](SqlConnection& c) {
    // A clash of 28 random characters will not happen, but a retry costs nothing.
    for (int attempt = 0; attempt < 4; ++attempt) {
      account.uid = RandomText(kUidLength);
      StatementUse st(c,
                      "INSERT INTO account(uid, token_sha256, created) VALUES (?1,?2,?3)"
                      " ON CONFLICT DO NOTHING");
      st->Bind(1, std::string_view(account.uid));
      st->Bind(2, std::string_view(hash));
      st->Bind(3, static_cast<std::int64_t>(std::time(nullptr)));
      st->Step();
      // A clash inserts nothing and raises no error, so the count of changed rows is what tells
      // success from a taken uid. The uid of the successful attempt is already in account.
      if (c.Changes() == 1) return true;
    }
    throw std::runtime_error("could not make a new uid");
  });
  return account;
}

std::optional<Identity> AuthService::Check(const std::string& token) {
  // The limit bounds the hashing work per request. Issued tokens have 64 characters; an operator
  // token must fit within 256 to be accepted.
  if (token.empty() || token.size() > 256) return std::nullopt;
  std::string hash = Sha256Hex(token);
  // The empty test must come first, because the comparison reads hash.size() bytes from both
  // sides. CRYPTO_memcmp takes the same time wherever the first difference lies.
  if (!_operator_hash.empty() &&
      CRYPTO_memcmp(hash.data(), _operator_hash.data(), hash.size()) == 0) {
    return Identity{"", true};
  }
  {
    // Lookups can run side by side, and the lock ends with this block, so it is not held during
    // the database read.
    std::shared_lock lock(_cache_mutex);
    auto it = _uid_by_hash.find(hash);
    if (it != _uid_by_hash.end()) return Identity{it->second, false};
  }
  auto uid = _db.Read([&](SqlConnection& c) -> std::optional<std::string> {
    StatementUse st(c, "SELECT uid FROM account WHERE token_sha256=?1");
    st->Bind(1, std::string_view(hash));
    if (!st->Step()) return std::nullopt;
    return st->Text(0);
  });
  // Unknown tokens are not cached, so they cannot fill the map.
  if (!uid) return std::nullopt;
  std::unique_lock lock(_cache_mutex);
  // Emptying the whole map keeps its size bounded without tracking use; dropped entries come back
  // from the table on their next request.
  if (_uid_by_hash.size() >= kCacheMax) _uid_by_hash.clear();
  // Two threads may have looked up the same token at once; emplace then leaves the first entry in
  // place.
  _uid_by_hash.emplace(hash, *uid);
  return Identity{*uid, false};
}

}  // namespace vantrel::server
