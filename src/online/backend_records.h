/*
 * Turns whole records into JSON and back by walking the list each record type gives through
 * Fields(), where a field carries its JSON name and a pointer to its member. RecordToJson and
 * RecordFromJson call the Write or Read overload that matches the member's type. A map member
 * holds further records, so the map overloads call back into those two functions, which is how
 * nested records work.
 */
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "shell/backend_record_types.h"

namespace vantrel {

// Records to and from JSON, in the order of their Fields().
namespace record_detail {
using Json = nlohmann::ordered_json;
void Write(Json& j, const char* name, const std::string& v);
void Write(Json& j, const char* name, int v);
void Write(Json& j, const char* name, float v);
void Write(Json& j, const char* name, bool v);
void Write(Json& j, const char* name, const std::optional<std::string>& v);
bool Read(const Json& v, std::string& out);
bool Read(const Json& v, int& out);
bool Read(const Json& v, float& out);
bool Read(const Json& v, bool& out);
bool Read(const Json& v, std::optional<std::string>& out);
// Declared ahead of the record functions because these call Read and Write by qualified name,
// which finds only overloads already declared.
template <class R>
bool Read(const Json& v, std::map<std::string, R>& out);
template <class R>
void Write(Json& j, const char* name, const std::map<std::string, R>& v);
}  // namespace record_detail

template <class R>
nlohmann::ordered_json RecordToJson(const R& record) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  std::apply([&](const auto&... f) { (record_detail::Write(j, f.name, record.*(f.member)), ...); },
             R::Fields());
  return j;
}

template <class R>
std::string RecordToJsonText(const R& record) {
  return RecordToJson(record).dump();
}

template <class R>
std::optional<R> RecordFromJson(const nlohmann::ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  R record;
  bool ok = true;
  auto read = [&](const auto& f) {
    auto it = j.find(f.name);
    // A missing member leaves the record's default in place; the first unreadable one stops
    // further reads, and the whole record is refused.
    if (ok && it != j.end()) ok = record_detail::Read(*it, record.*(f.member));
  };
  std::apply([&](const auto&... f) { (read(f), ...); }, R::Fields());
  if (!ok) return std::nullopt;
  return record;
}

// None for text that is not JSON or not a readable record.
template <class R>
std::optional<R> RecordFromJsonText(std::string_view text) {
  // The last argument turns exceptions off, so bad text comes back as a discarded value.
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return RecordFromJson<R>(j);
}

namespace record_detail {
template <class R>
bool Read(const Json& v, std::map<std::string, R>& out) {
  if (!v.is_object()) return false;
  out.clear();
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto r = RecordFromJson<R>(it.value());
    // One unreadable entry fails the map. The output may then hold the earlier entries, which
    // RecordFromJson drops with the record.
    if (!r) return false;
    out.emplace(it.key(), std::move(*r));
  }
  return true;
}
template <class R>
void Write(Json& j, const char* name, const std::map<std::string, R>& v) {
  Json members = Json::object();
  for (const auto& [key, r] : v)
    members[key] = RecordToJson(r);
  j[name] = std::move(members);
}
}  // namespace record_detail

}  // namespace vantrel
