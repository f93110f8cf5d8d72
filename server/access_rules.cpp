/*
 * Turns a JSON rule file into expression trees and decides with them whether a user may read or
 * write a database path. Each read or write expression goes through a tokenizer and a
 * recursive-descent parser, and one bad rule rejects the whole file. At request time a rule
 * applies when its pattern matches the first keys of the path. Its bound variables, the user id
 * and the data then feed the evaluation. The first applicable rule that holds grants access;
 * without one the answer is no.
 */
#include "server/access_rules.h"

#include <cctype>
#include <optional>
#include <set>

namespace vantrel::server {

namespace {

enum class Tok {
  Ident,
  Var,
  Str,
  Num,
  Slash,
  LBrace,
  RBrace,
  LParen,
  RParen,
  Eq,
  Ne,
  BeginsWith,
  And,
  Or,
  Not,
  End
};

struct Token {
  Tok kind;
  std::string text;
};

// The dot keeps auth.uid in one token, and the hyphen allows keys such as my-key as well as
// negative numbers.
bool IdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// For example, auth.uid == $uid becomes Ident, Eq, Var, End.
bool Tokenize(const std::string& s, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'') {
      // There are no escapes: a string runs to the next single quote and cannot contain one.
      std::size_t end = s.find('\'', i + 1);
      if (end == std::string::npos) {
        error = "unterminated string";
        return false;
      }
      out.push_back({Tok::Str, s.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else if (c == '$') {
      std::size_t j = i + 1;
      while (j < s.size() && IdentChar(s[j]))
        ++j;
      // The text keeps its "$", as the keys of a rule's pattern do, so the two compare directly.
      out.push_back({Tok::Var, s.substr(i, j - i)});
      i = j;
    } else if (IdentChar(c)) {
      std::size_t j = i;
      while (j < s.size() && IdentChar(s[j]))
        ++j;
      std::string word = s.substr(i, j - i);
      // The first character decides, so 7up is Num too. As a path key it still keeps its full
      // text, so data/7up names that key.
      bool number = !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) ||
                                      (word[0] == '-' && word.size() > 1));
      out.push_back({number ? Tok::Num : Tok::Ident, word});
      i = j;
    } else if (s.compare(i, 2, "==") == 0) {
      out.push_back({Tok::Eq, "=="});
      i += 2;
    } else if (s.compare(i, 2, "!=") == 0) {
      out.push_back({Tok::Ne, "!="});
      i += 2;
    } else if (s.compare(i, 2, "^=") == 0) {
      out.push_back({Tok::BeginsWith, "^="});
      i += 2;
    } else if (s.compare(i, 2, "&&") == 0) {
      out.push_back({Tok::And, "&&"});
      i += 2;
    } else if (s.compare(i, 2, "||") == 0) {
      out.push_back({Tok::Or, "||"});
      i += 2;
    } else {
      // kinds follows singles by position: "{" is at index 1, and kinds[1] is LBrace. The
      // two-character operators are tried earlier, or != would be read as "!" and a stray "=".
      static const std::string singles = "/{}()!";
      static const Tok kinds[] = {Tok::Slash,  Tok::LBrace, Tok::RBrace,
                                  Tok::LParen, Tok::RParen, Tok::Not};
      auto at = singles.find(c);
      if (at == std::string::npos) {
        error = std::string("unexpected character '") + c + "'";
        return false;
      }
      out.push_back({kinds[at], std::string(1, c)});
      ++i;
    }
  }
  // The parser looks at the current token without a bounds check and never steps past End, so
  // every list must close with it.
  out.push_back({Tok::End, ""});
  return true;
}

// Data and NewData start at the path the rule matched, Root and NewRoot at the top of the tree.
// The New ones are read through RuleData::After, the others through Current.
enum class Base { Data, NewData, Root, NewRoot };

}  // namespace

struct Operand;

// One step of a path operand: a fixed key, the key bound to a variable, or an operand in braces
// whose value becomes the key, as in root/users/{auth.uid}/name.
struct Segment {
  enum class Kind { Key, Var, Indirect } kind = Kind::Key;
  std::string text;
  std::unique_ptr<Operand> inner;
};

// kind says which fields count: literal, var, or base with segments. A fresh operand is a literal
// JSON null, so the word null needs no further setup.
struct Operand {
  enum class Kind { Literal, AuthUid, Var, Path } kind = Kind::Literal;
  nlohmann::json literal;
  std::string var;
  Base base = Base::Data;
  std::vector<Segment> segments;
};

// Or and And use left and right, Not only left; the comparisons use a and b, Truthy only a.
struct AccessRules::Expr {
  enum class Kind { Or, And, Not, Eq, Ne, BeginsWith, Truthy } kind = Kind::Truthy;
  std::unique_ptr<Expr> left, right;
  std::unique_ptr<Operand> a, b;
};

// A null read or write means the rule grants nothing of that kind; another rule still may.
struct AccessRules::Rule {
  std::vector<std::string> pattern;  // keys, or "$name" to bind one key
  std::unique_ptr<Expr> read, write;
};

namespace {

using Expr = AccessRules::Expr;
using Bindings = std::map<std::string, std::string>;

// Methods go from the loosest binding to the tightest: ||, &&, !, then a comparison or single
// operand, so x || y && z means x || (y && z). The variable set is borrowed and must outlive the
// parser.
class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::set<std::string>& vars)
      : _t(std::move(tokens)), _vars(vars) {}

  std::unique_ptr<Expr> Parse(std::string& error) {
    auto e = ParseOr();
    // Leftover tokens are an error, so "true true" is refused instead of being read as true.
    if (e && Peek() != Tok::End) Fail("unexpected '" + _t[_i].text + "'");
    if (!_error.empty()) {
      error = _error;
      return nullptr;
    }
    return e;
  }

 private:
  Tok Peek() const { return _t[_i].kind; }
  // Callers pass a null result up without a message of their own, so the place that returns the
  // first null must call this, or Parse would fail without a reason.
  void Fail(const std::string& why) {
    if (_error.empty()) _error = why;
  }

  std::unique_ptr<Expr> Join(Expr::Kind kind, std::unique_ptr<Expr> l, std::unique_ptr<Expr> r) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->left = std::move(l);
    e->right = std::move(r);
    return e;
  }

  // Left-associative chains: || of && of unary terms.
  std::unique_ptr<Expr> ParseOr() { return ParseChain(Tok::Or, Expr::Kind::Or, true); }
  std::unique_ptr<Expr> ParseAnd() { return ParseChain(Tok::And, Expr::Kind::And, false); }
  std::unique_ptr<Expr> ParseChain(Tok op, Expr::Kind kind, bool of_ands) {
    auto next = [&] { return of_ands ? ParseAnd() : ParseUnary(); };
    auto left = next();
    while (left && Peek() == op) {
      ++_i;
      auto right = next();
      if (!right) return nullptr;
      // The tree so far becomes the left child: x || y || z nests as (x || y) || z.
      left = Join(kind, std::move(left), std::move(right));
    }
    return left;
  }

  // "!" takes in a whole comparison: !data == null means !(data == null). Comparisons do not
  // chain, so in x == y == z the second == is left over and Parse reports it.
  std::unique_ptr<Expr> ParseUnary() {
    if (Peek() == Tok::Not) {
      ++_i;
      auto inner = ParseUnary();
      if (!inner) return nullptr;
      return Join(Expr::Kind::Not, std::move(inner), nullptr);
    }
    if (Peek() == Tok::LParen) {
      ++_i;
      auto inner = ParseOr();
      if (!inner) return nullptr;
      if (Peek() != Tok::RParen) {
        Fail("missing ')'");
        return nullptr;
      }
      ++_i;
      return inner;
    }
    auto a = ParseOperand();
    if (!a) return nullptr;
    auto e = std::make_unique<Expr>();
    e->a = std::move(a);
    if (Peek() == Tok::Eq || Peek() == Tok::Ne || Peek() == Tok::BeginsWith) {
      e->kind = Peek() == Tok::Eq   ? Expr::Kind::Eq
                : Peek() == Tok::Ne ? Expr::Kind::Ne
                                    : Expr::Kind::BeginsWith;
      ++_i;
      e->b = ParseOperand();
      if (!e->b) return nullptr;
    }
    return e;
  }

  std::unique_ptr<Operand> ParseOperand() {
    auto op = std::make_unique<Operand>();
    // The token list does not change during parsing, so this reference stays valid when _i moves
    // on.
    const Token& t = _t[_i];
    switch (t.kind) {
      case Tok::Str:
        op->literal = t.text;
        ++_i;
        return op;
      case Tok::Num: {
        try {
          op->literal = std::stoll(t.text);
        } catch (...) {
          Fail("bad number " + t.text);
          return nullptr;
        }
        ++_i;
        return op;
      }
      case Tok::Var:
        // Checked here so that the at() lookups during evaluation find their key: Allowed binds
        // every variable of the pattern before it evaluates.
        if (!_vars.count(t.text)) {
          Fail(t.text + " is not a variable of the rule's path");
          return nullptr;
        }
        op->kind = Operand::Kind::Var;
        op->var = t.text;
        ++_i;
        return op;
      case Tok::Ident:
        break;
      default:
        Fail("expected an operand, found '" + t.text + "'");
        return nullptr;
    }
    ++_i;
    if (t.text == "true" || t.text == "false") {
      op->literal = t.text == "true";
      return op;
    }
    if (t.text == "null") return op;
    if (t.text == "auth.uid") {
      op->kind = Operand::Kind::AuthUid;
      return op;
    }
    static const std::map<std::string, Base> bases = {{"data", Base::Data},
                                                      {"newData", Base::NewData},
                                                      {"root", Base::Root},
                                                      {"newRoot", Base::NewRoot}};
    auto base = bases.find(t.text);
    if (base == bases.end()) {
      Fail("unknown name '" + t.text + "'");
      return nullptr;
    }
    op->kind = Operand::Kind::Path;
    op->base = base->second;
    while (Peek() == Tok::Slash) {
      ++_i;
      Segment seg;
      const Token& s = _t[_i];
      // After a slash, words such as true, null or root are plain keys.
      if (s.kind == Tok::Ident || s.kind == Tok::Num) {
        seg.text = s.text;
        ++_i;
      } else if (s.kind == Tok::Var) {
        if (!_vars.count(s.text)) {
          Fail(s.text + " is not a variable of the rule's path");
          return nullptr;
        }
        seg.kind = Segment::Kind::Var;
        seg.text = s.text;
        ++_i;
      } else if (s.kind == Tok::LBrace) {
        ++_i;
        seg.kind = Segment::Kind::Indirect;
        // The braces take any operand, even a path with braces of its own, as in
        // root/users/{data/owner}/name.
        seg.inner = ParseOperand();
        if (!seg.inner) return nullptr;
        if (Peek() != Tok::RBrace) {
          Fail("missing '}'");
          return nullptr;
        }
        ++_i;
      } else {
        Fail("expected a key after '/'");
        return nullptr;
      }
      op->segments.push_back(std::move(seg));
    }
    return op;
  }

  std::vector<Token> _t;
  std::size_t _i = 0;
  const std::set<std::string>& _vars;
  std::string _error;
};

// Holds only references, so it must not outlive the evaluation it is built for.
struct Context {
  const DbPath& rule_path;
  const Bindings& vars;
  const std::string& uid;
  RuleData& data;
};

// An integer becomes its decimal text, 7 giving "7". Null, booleans, fractions, arrays and objects
// give no key. Strings may come from stored data, so the result passes the same check as a
// pattern's keys.
std::optional<std::string> AsKey(const nlohmann::json& v) {
  std::string key;
  if (v.is_string()) {
    key = v.get<std::string>();
  } else if (v.is_number_integer()) {
    key = std::to_string(v.get<std::int64_t>());
  } else {
    return std::nullopt;
  }
  if (!IsValidKey(key, 768)) return std::nullopt;
  return key;
}

nlohmann::json Evaluate(const Operand& op, const Context& ctx) {
  switch (op.kind) {
    case Operand::Kind::Literal:
      return op.literal;
    case Operand::Kind::AuthUid:
      // An empty uid reads as null, so auth.uid != null holds only for a request that carries a
      // user id.
      return ctx.uid.empty() ? nlohmann::json() : nlohmann::json(ctx.uid);
    case Operand::Kind::Var:
      return ctx.vars.at(op.var);
    case Operand::Kind::Path:
      break;
  }
  DbPath path;
  // With a rule on replays/$level and a request for replays/level2/x, data/time reads
  // replays/level2/time: the start is the matched part, not the whole requested path.
  if (op.base == Base::Data || op.base == Base::NewData) path = ctx.rule_path;
  for (const auto& seg : op.segments) {
    switch (seg.kind) {
      case Segment::Kind::Key:
        path.push_back(seg.text);
        break;
      case Segment::Kind::Var:
        path.push_back(ctx.vars.at(seg.text));
        break;
      case Segment::Kind::Indirect: {
        auto key = AsKey(Evaluate(*seg.inner, ctx));
        // When no key can be formed the whole operand is null and nothing is read, so comparing it
        // with null gives equal.
        if (!key) return nullptr;
        path.push_back(*key);
        break;
      }
    }
  }
  bool after = op.base == Base::NewData || op.base == Base::NewRoot;
  return after ? ctx.data.After(path) : ctx.data.Current(path);
}

// || and && skip their right side once the left settles the result, which also saves its reads of
// the data.
bool Holds(const Expr& e, const Context& ctx) {
  switch (e.kind) {
    case Expr::Kind::Or:
      return Holds(*e.left, ctx) || Holds(*e.right, ctx);
    case Expr::Kind::And:
      return Holds(*e.left, ctx) && Holds(*e.right, ctx);
    case Expr::Kind::Not:
      return !Holds(*e.left, ctx);
    case Expr::Kind::Eq:
      // JSON equality keeps strings and numbers apart. A variable is bound as a string, so $level
      // == 7 never holds, while $level == '7' can.
      return Evaluate(*e.a, ctx) == Evaluate(*e.b, ctx);
    case Expr::Kind::Ne:
      return Evaluate(*e.a, ctx) != Evaluate(*e.b, ctx);
    case Expr::Kind::BeginsWith: {
      auto text = Evaluate(*e.a, ctx);
      auto start = Evaluate(*e.b, ctx);
      return text.is_string() && start.is_string() &&
             text.get<std::string>().starts_with(start.get<std::string>());
    }
    case Expr::Kind::Truthy: {
      auto v = Evaluate(*e.a, ctx);
      // Only null and false fail; 0, an empty string and an empty object count as true.
      return !v.is_null() && v != false;
    }
  }
  return false;
}

}  // namespace

// Defined here, where Rule is a complete type, as the unique_ptr elements need for deleting their
// rules.
AccessRules::~AccessRules() = default;

// A rule item can be {"path": "users/$uid", "write": "auth.uid == $uid"}: $uid takes the second
// key of the path, so each user may write at and below their own entry, and the rule grants no
// read.
std::unique_ptr<AccessRules> AccessRules::Parse(const std::string& text, std::string& error) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("rules") ||
      !doc["rules"].is_array()) {
    error = "the rule file must be a JSON object with a \"rules\" array";
    return nullptr;
  }
  std::unique_ptr<AccessRules> rules(new AccessRules());
  for (const auto& item : doc["rules"]) {
    std::string where = item.is_object() && item.contains("path") && item["path"].is_string()
                            ? item["path"].get<std::string>()
                            : std::string("?");
    if (where == "?") {
      error = "every rule needs a \"path\"";
      return nullptr;
    }
    auto rule = std::make_unique<Rule>();
    std::set<std::string> vars;
    // An empty path leaves the pattern empty, so the rule applies to every request and its data is
    // the whole tree.
    if (!where.empty()) {
      std::size_t start = 0;
      while (true) {
        auto slash = where.find('/', start);
        // For the last key slash is npos, and substr then takes the rest: "a/b" gives "a" from 0,
        // then "b" from 2.
        std::string key = where.substr(start, slash == std::string::npos ? slash : slash - start);
        bool var = !key.empty() && key[0] == '$';
        if (var ? !IsValidKey(key.substr(1), 768) : !IsValidKey(key, 768)) {
          error = "rule " + where + ": bad path";
          return nullptr;
        }
        // With one name for two keys, the later binding in Allowed would overwrite the earlier.
        if (var && !vars.insert(key).second) {
          error = "rule " + where + ": " + key + " is bound twice";
          return nullptr;
        }
        rule->pattern.push_back(key);
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
    }
    for (const char* which : {"read", "write"}) {
      if (!item.contains(which)) continue;
      if (!item[which].is_string()) {
        error = "rule " + where + ": " + which + " must be a string";
        return nullptr;
      }
      std::vector<Token> tokens;
      std::string why;
      std::unique_ptr<Expr> expr;
      if (Tokenize(item[which].get<std::string>(), tokens, why)) {
        expr = Parser(std::move(tokens), vars).Parse(why);
      }
      if (!expr) {
        error = "rule " + where + ", " + which + ": " + why;
        return nullptr;
      }
      (std::string(which) == "read" ? rule->read : rule->write) = std::move(expr);
    }
    rules->_rules.push_back(std::move(rule));
  }
  return rules;
}

bool AccessRules::CanRead(const DbPath& path, const std::string& uid, RuleData& data) const {
  return Allowed(path, uid, data, false);
}

bool AccessRules::CanWrite(const DbPath& path, const std::string& uid, RuleData& data) const {
  return Allowed(path, uid, data, true);
}

// Access granted at a node reaches everything below it, and a deeper rule cannot take it back: for
// replays/level2/x, rules on replays and on replays/$level are both candidates, and one that holds
// is enough.
bool AccessRules::Allowed(const DbPath& path, const std::string& uid, RuleData& data,
                          bool write) const {
  for (const auto& rule : _rules) {
    const auto& expr = write ? rule->write : rule->read;
    // A pattern longer than the path does not apply: a rule on users/$uid says nothing about
    // reading users itself. This also keeps path[i] below in range.
    if (!expr || rule->pattern.size() > path.size()) continue;
    Bindings vars;
    bool match = true;
    for (std::size_t i = 0; i < rule->pattern.size() && match; ++i) {
      const auto& p = rule->pattern[i];
      if (p[0] == '$') {
        vars[p] = path[i];
      } else {
        match = p == path[i];
      }
    }
    if (!match) continue;
    DbPath rule_path(path.begin(),
                     path.begin() + static_cast<std::ptrdiff_t>(rule->pattern.size()));
    if (Holds(*expr, Context{rule_path, vars, uid, data})) return true;
  }
  return false;
}

}  // namespace vantrel::server
