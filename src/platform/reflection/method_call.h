#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/reflection/field_codec.h"

namespace vantrel {

struct ComponentType;
struct MethodInfo;

// A call bound in a scene file: a public method of a component on some object, with an optional
// argument. Buttons hold lists of them; animation events name methods the same way.
//
//   {"target": "../Panel", "component": "PanelScript", "method": "Open", "argument": 2}
//
// The component "GameObject" has one method, "SetActive", with a true/false argument: it shows
// or hides the target object itself.
//
// A target starting with "@" ("@GameData/Canvas") is looked up when the call is made, across the
// active scene and the objects that survive scene changes: for the game-wide state, whose copy in
// a newly loaded scene removes itself.
struct MethodCall {
  GameObject* target = nullptr;
  std::string global_target;  // the "@" path, without the "@"
  const ComponentType* type = nullptr;
  const MethodInfo* method = nullptr;
  nlohmann::json argument;
  GameObject* owner = nullptr;  // the object whose field holds the call (for global lookups)
  bool set_active = false;      // GameObject.SetActive rather than a component's method

  // Calls the method; false (with a log line) when its object or component is gone.
  bool Invoke() const;
  // The same with the control's own value (a toggle's state, a field's text) when the call names
  // no argument of its own.
  bool InvokeWith(const nlohmann::json& value) const;
};

using MethodCallList = std::vector<MethodCall>;

void InvokeAll(const MethodCallList& calls);
void InvokeAllWith(const MethodCallList& calls, const nlohmann::json& value);

template <>
struct FieldCodec<MethodCall> {
  static std::string kind() { return "call"; }
  static std::optional<std::string> Read(MethodCall& v, const nlohmann::json& j, LoadContext& ctx);
  static nlohmann::json Write(const MethodCall& v);
};

}  // namespace vantrel
