#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Named settings (addresses, store and ad ids, limits): a documented default, overridden by the
// environment variable VANTREL_<NAME> (upper case, '-' and '.' as '_'), overridden in turn by the
// command line (--setting name=value or a program's own flag). No secret has a built-in value.
class Settings {
 public:
  struct Definition {
    std::string name;
    std::string default_value;
    std::string description;
  };

  // Adds a setting with its default and reads its environment variable.
  void Define(std::string name, std::string default_value, std::string description);
  // From the command line; false for a name that was never defined.
  bool Set(std::string_view name, std::string value);
  // "name=value" form; false when malformed or unknown.
  bool SetFromAssignment(std::string_view assignment);

  const std::string& Get(std::string_view name) const;  // empty for an unknown name
  bool Has(std::string_view name) const { return _values.find(name) != _values.end(); }
  const std::vector<Definition>& definitions() const { return _definitions; }

  static std::string EnvironmentName(std::string_view name);

 private:
  std::vector<Definition> _definitions;
  std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace vantrel
