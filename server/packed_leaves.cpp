#include "server/packed_leaves.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "server/sql_connection.h"

namespace vantrel::server {

namespace {

constexpr std::uint8_t kDouble = 6;  // the tag of a decimal; integers take ValueKind::Number

void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

[[noreturn]] void Damaged() {
  throw SqlError("a stored object does not decode: the database file is damaged");
}

std::uint64_t GetVarint(std::string_view& in) {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (in.empty()) Damaged();
    auto byte = static_cast<std::uint8_t>(in[0]);
    in.remove_prefix(1);
    v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return v;
  }
  Damaged();
}

std::string_view GetBytes(std::string_view& in, std::uint64_t n) {
  if (n > in.size()) Damaged();
  auto out = in.substr(0, n);
  in.remove_prefix(n);
  return out;
}

}  // namespace

void PackedLeaves::Append(std::string& packed, std::string_view key, const SortValue& value) {
  if (packed.empty()) packed = Empty();
  PutVarint(packed, key.size());
  packed += key;
  switch (value.kind) {
    case ValueKind::Number:
      if (value.is_int) {
        packed += static_cast<char>(ValueKind::Number);
        auto u = static_cast<std::uint64_t>(value.i);
        PutVarint(packed, (u << 1) ^ (value.i < 0 ? ~std::uint64_t{0} : 0));
      } else {
        packed += static_cast<char>(kDouble);
        auto bits = std::bit_cast<std::uint64_t>(value.d);
        for (int b = 0; b < 8; ++b)
          packed += static_cast<char>((bits >> (8 * b)) & 0xff);
      }
      break;
    case ValueKind::String:
      packed += static_cast<char>(ValueKind::String);
      PutVarint(packed, value.s.size());
      packed += value.s;
      break;
    default:
      packed += static_cast<char>(value.kind);
      break;
  }
}

void PackedLeaves::SetFlags(std::string& packed, std::uint8_t flags) {
  if (packed.empty()) packed = Empty();
  packed[0] = static_cast<char>(flags);
}

LeafReader::LeafReader(std::string_view packed) : _rest(packed) {
  if (_rest.empty()) Damaged();
  _rest.remove_prefix(1);
}

bool LeafReader::Next() {
  if (_rest.empty()) return false;
  _key = GetBytes(_rest, GetVarint(_rest));
  if (_rest.empty()) Damaged();
  auto tag = static_cast<std::uint8_t>(_rest[0]);
  _rest.remove_prefix(1);
  _is_int = false;
  switch (tag) {
    case static_cast<std::uint8_t>(ValueKind::False):
    case static_cast<std::uint8_t>(ValueKind::True):
      _kind = static_cast<ValueKind>(tag);
      break;
    case static_cast<std::uint8_t>(ValueKind::Number): {
      _kind = ValueKind::Number;
      _is_int = true;
      std::uint64_t z = GetVarint(_rest);
      _i = static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
      _d = static_cast<double>(_i);
      break;
    }
    case kDouble: {
      _kind = ValueKind::Number;
      auto bytes = GetBytes(_rest, 8);
      std::uint64_t bits = 0;
      for (int b = 7; b >= 0; --b)
        bits = (bits << 8) | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(b)]);
      _d = std::bit_cast<double>(bits);
      break;
    }
    case static_cast<std::uint8_t>(ValueKind::String):
      _kind = ValueKind::String;
      _s = GetBytes(_rest, GetVarint(_rest));
      break;
    default:
      Damaged();
  }
  return true;
}

SortValue LeafReader::Sort() const {
  SortValue v;
  v.kind = _kind;
  v.is_int = _is_int;
  v.i = _is_int ? _i : 0;
  v.d = _d;
  if (_kind == ValueKind::String) v.s = std::string(_s);
  return v;
}

nlohmann::json LeafReader::Json() const {
  switch (_kind) {
    case ValueKind::False:
      return false;
    case ValueKind::True:
      return true;
    case ValueKind::Number:
      if (_is_int) return _i;
      return _d;
    case ValueKind::String:
      return std::string(_s);
    default:
      return nullptr;
  }
}

void LeafReader::AppendJson(std::string& out) const {
  switch (_kind) {
    case ValueKind::False:
      out += "false";
      break;
    case ValueKind::True:
      out += "true";
      break;
    case ValueKind::Number:
      if (_is_int) {
        char buffer[24];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, _i);
        out.append(buffer, end);
      } else {
        out += nlohmann::json(_d).dump();
      }
      break;
    case ValueKind::String:
      AppendQuoted(out, _s);
      break;
    default:
      out += "null";
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the characters not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

}  // namespace vantrel::server
