#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vantrel::server {

// The kinds of value in their query order: a missing child sorts as null, first.
enum class ValueKind : int { Null = 0, False = 1, True = 2, Number = 3, String = 4, Object = 5 };

// One value reduced to what ordering needs. Objects compare equal to each other, so their order
// comes from the keys.
struct SortValue {
  ValueKind kind = ValueKind::Null;
  bool is_int = false;
  std::int64_t i = 0;
  double d = 0;
  std::string s;
};

SortValue SortValueOf(const nlohmann::json& value);
int CompareSortValues(const SortValue& a, const SortValue& b);

// Turns a written value into its stored form, in place: arrays become objects keyed "0", "1",
// ...; nulls and empty objects vanish (a null result means "delete"); keys are checked, and no
// value may sit deeper than depth_left keys below this one. False with *error on a bad value.
bool NormalizeValue(nlohmann::json& value, int depth_left, std::size_t max_key_bytes,
                    std::string& error);

}  // namespace vantrel::server
