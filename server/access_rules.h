#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/db_path.h"

namespace vantrel::server {

// Where conditions read stored values: before the request (data, root) and as the request would
// leave them (newData, newRoot). Reads see the same values in both.
class RuleData {
 public:
  virtual ~RuleData() = default;
  virtual nlohmann::json Current(const DbPath& path) = 0;
  virtual nlohmann::json After(const DbPath& path) = 0;
};

// The database's access rules: a table of path patterns ("users/$uid/friends/$friend") with a
// read and a write condition on the signed-in user, loaded from one JSON file an operator can
// read. A request is allowed when the condition of a rule at its path or at any ancestor holds;
// a path without such a rule is closed. Operators pass every rule.
//
// Conditions: operands are 'text', numbers, true, false, null, auth.uid, $variables of the
// pattern, and paths: data (the value at the rule's node), newData (that value after the write),
// root and newRoot (the whole tree), each followed by /key, /$variable or /{operand} steps.
// Operators: == != ^= (the text on the left begins with the one on the right) && || ! and
// parentheses; a lone operand holds when it is neither null nor
// false.
class AccessRules {
 public:
  // Parses the rule file's text; nullptr with *error naming the bad rule.
  static std::unique_ptr<AccessRules> Parse(const std::string& text, std::string& error);
  // The rules built into the server (the file server/access_rules.json).
  static const char* BuiltInText();
  ~AccessRules();

  bool CanRead(const DbPath& path, const std::string& uid, RuleData& data) const;
  bool CanWrite(const DbPath& path, const std::string& uid, RuleData& data) const;

  struct Expr;
  struct Rule;

 private:
  AccessRules() = default;
  bool Allowed(const DbPath& path, const std::string& uid, RuleData& data, bool write) const;

  std::vector<std::unique_ptr<Rule>> _rules;
};

}  // namespace vantrel::server
