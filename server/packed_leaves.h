#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "server/tree_value.h"

namespace vantrel::server {

// The leaves of one object, packed into one value of the object's row so that a record of the
// game (a run, a profile) is one row rather than one row per field. The bytes are a flags byte,
// then one entry per leaf in key order (CompareKeys): the key's length as a varint, the key, a
// tag (the value's kind, or kDouble) and the value: zigzag varint for an integer, eight bytes for
// a decimal, length and bytes for a string, nothing for false and true.
class PackedLeaves {
 public:
  // The object may have children that are objects (rows of their own). Set when such a child is
  // made, cleared only when the object is written whole, so a reader that finds it clear needs
  // no look for rows below.
  static constexpr std::uint8_t kMayHaveObjects = 1;
  // The leaves are long and kept in a table of their own; the row holds only the flags. A row
  // of the tree's table stays small, so that looking up its neighbours never reads them.
  static constexpr std::uint8_t kLeavesApart = 2;

  // Starts bytes of an object with no leaves yet.
  static std::string Empty(std::uint8_t flags = 0) { return std::string(1, char(flags)); }
  // Appends one leaf; keys must come in key order. value is a leaf (not null, not an object).
  static void Append(std::string& packed, std::string_view key, const SortValue& value);
  static std::uint8_t Flags(std::string_view packed) {
    return packed.empty() ? 0 : static_cast<std::uint8_t>(packed[0]);
  }
  static void SetFlags(std::string& packed, std::uint8_t flags);
};

// Walks packed leaves in key order. Bytes that do not decode (a damaged file) throw SqlError.
class LeafReader {
 public:
  explicit LeafReader(std::string_view packed);
  bool Next();
  std::string_view key() const { return _key; }
  ValueKind kind() const { return _kind; }
  SortValue Sort() const;
  nlohmann::json Json() const;
  // The value as JSON text, as the JSON library writes it.
  void AppendJson(std::string& out) const;

 private:
  std::string_view _rest;
  std::string_view _key;
  ValueKind _kind = ValueKind::Null;
  bool _is_int = false;
  std::int64_t _i = 0;
  double _d = 0;
  std::string_view _s;
};

// JSON text of a string, escaped as the JSON library writes it (UTF-8 kept as it is).
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace vantrel::server
