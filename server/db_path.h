#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::server {

// A database path as its keys from the root; the root is the empty path.
using DbPath = std::vector<std::string>;

// A key names one child: 1 to max_bytes bytes of valid UTF-8 without '.', '$', '#', '[', ']',
// '/' or control characters. On failure *error (when given) says why.
bool IsValidKey(std::string_view key, std::size_t max_bytes, std::string* error = nullptr);
bool IsValidUtf8(std::string_view text);

// "users/abc/user_data" -> {"users", "abc", "user_data"}. One trailing '/' is allowed; empty
// keys in the middle are not. Checks every key and the depth.
bool ParseDbPath(std::string_view text, std::size_t max_key_bytes, int max_depth, DbPath& out,
                 std::string& error);

std::string JoinDbPath(const DbPath& path);

// True when prefix is path itself or one of its ancestors.
bool IsPrefixOf(const DbPath& prefix, const DbPath& path);

// The key as a 32-bit integer when it is one in its canonical spelling ("7", "-5"; not "07").
std::optional<std::int32_t> KeyAsInt(std::string_view key);

// The order of keys in answers and under "$key": keys that read as 32-bit integers first, in
// numeric order, then the others by their bytes. Negative, zero and positive results.
int CompareKeys(std::string_view a, std::string_view b);

}  // namespace vantrel::server
