/*
 * Turns slash-separated path text into a list of checked keys and back, and defines how keys
 * compare. ParseDbPath cuts the text at each slash and passes every piece to IsValidKey, which
 * ends with the UTF-8 check, so one bad key refuses the whole path. CompareKeys rests on KeyAsInt
 * to tell numeric keys from plain ones. The functions share no state.
 */
#include "server/db_path.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace vantrel::server {

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence's last byte sits at i + extra, so text cut off mid-character is refused before
    // the loop below could read past its end.
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80, and are refused.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool IsValidKey(std::string_view key, std::size_t max_bytes, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (key.empty()) return fail("empty key");
  if (key.size() > max_bytes) return fail("key too long");
  for (char ch : key) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return fail("control character in key");
    if (ch == '.' || ch == '$' || ch == '#' || ch == '[' || ch == ']' || ch == '/') {
      return fail("key contains one of . $ # [ ] /");
    }
  }
  if (!IsValidUtf8(key)) return fail("key is not UTF-8");
  return true;
}

bool ParseDbPath(std::string_view text, std::size_t max_key_bytes, int max_depth, DbPath& out,
                 std::string& error) {
  out.clear();
  // Just one slash goes: "/" becomes the root, while "a//" leaves "a/", whose empty last key is
  // refused.
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  if (text.empty()) return true;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = text.find('/', start);
    std::string_view key =
        text.substr(start, slash == std::string_view::npos ? slash : slash - start);
    std::string why;
    if (!IsValidKey(key, max_key_bytes, &why)) {
      error = "invalid path: " + why;
      return false;
    }
    out.emplace_back(key);
    // Tested after the append, so on this failure out holds max_depth + 1 keys; callers must not
    // use out after false.
    if (static_cast<int>(out.size()) > max_depth) {
      error = "invalid path: too deep";
      return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string JoinDbPath(const DbPath& path) {
  std::string text;
  for (const auto& key : path) {
    if (!text.empty()) text += '/';
    text += key;
  }
  return text;
}

bool IsPrefixOf(const DbPath& prefix, const DbPath& path) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (prefix[i] != path[i]) return false;
  }
  return true;
}

std::optional<std::int32_t> KeyAsInt(std::string_view key) {
  // Only the canonical spelling counts: "07" or "+7" are plain strings.
  if (key.empty() || key.size() > 11) return std::nullopt;
  if (key.size() > 1 && key[0] == '0') return std::nullopt;
  if (key[0] == '-' && (key.size() == 1 || key[1] == '0')) return std::nullopt;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // from_chars stops at the first non-digit, so "7a" leaves end short; "2147483648" sets ec as out
  // of range. Both stay plain strings.
  if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

int CompareKeys(std::string_view a, std::string_view b) {
  auto ia = KeyAsInt(a);
  auto ib = KeyAsInt(b);
  // "9" sorts before "10" here, though byte order would reverse them. Canonical spelling means two
  // different keys never tie.
  if (ia && ib) return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
  if (ia) return -1;
  if (ib) return 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace vantrel::server
