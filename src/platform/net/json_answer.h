#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace vantrel {

// Answers from a server are parsed only when they nest arrays and objects no deeper than the
// server's own database does (32 keys): copying or printing a value walks it recursively, so a
// hostile server nesting a record 100,000 deep would overflow the stack.
inline constexpr int MAX_ANSWER_DEPTH = 32;

// Whether text nests arrays and objects deeper than max_depth, strings skipped. One pass, no
// recursion; says nothing of whether the text is JSON.
bool JsonNestsDeeperThan(std::string_view text, int max_depth);

// The parsed answer, or a discarded value when it is not JSON or nests too deep.
template <class Json = nlohmann::json>
Json ParseAnswer(std::string_view text) {
  if (JsonNestsDeeperThan(text, MAX_ANSWER_DEPTH)) return Json(nlohmann::json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

}  // namespace vantrel
