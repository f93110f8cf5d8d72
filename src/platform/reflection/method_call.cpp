/*
 * Reads component method calls from JSON, runs them and writes them back. Read looks up the
 * component type and method at once, so unknown names fail on load, while the target object is
 * resolved later. InvokeWith picks the object, finds the component on it and passes the call's own
 * argument, or the caller's value when it has none. Type and method point into the registry, so
 * its lists must not change once calls are loaded.
 */
#include "platform/reflection/method_call.h"

#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene_manager.h"

namespace vantrel {

bool MethodCall::Invoke() const {
  // Becomes a JSON null, for which a bound method gets its parameter's default, such as 0 or
  // false.
  return InvokeWith(nullptr);
}

bool MethodCall::InvokeWith(const nlohmann::json& value) const {
  GameObject* object = target;
  // Looked up on every call, so the name can lead to a different object each time.
  if (!global_target.empty() && owner) object = owner->scenes().Find(global_target);
  // Comes before the check below because type and method are unset for SetActive calls.
  if (set_active && object) {
    const nlohmann::json& a = argument.is_null() ? value : argument;
    // Only a JSON true activates; a missing argument deactivates.
    object->SetActive(a.is_boolean() && a.get<bool>());
    return true;
  }
  if (!object || !type || !method) {
    Log::Error("Call {} on {}: the object is gone", method ? method->name : "?",
               global_target.empty() ? "?" : global_target);
    return false;
  }
  Component* component = type->FindOn(*object);
  if (!component) {
    Log::Error("Call {} on {}: no {} there", method->name, object->Path(), type->name);
    return false;
  }
  method->call(*component, argument.is_null() ? value : argument);
  return true;
}

void InvokeAll(const MethodCallList& calls) {
  // A failed call does not stop those after it; InvokeWith has already logged the failure.
  for (const MethodCall& call : calls)
    call.Invoke();
}

void InvokeAllWith(const MethodCallList& calls, const nlohmann::json& value) {
  for (const MethodCall& call : calls)
    call.InvokeWith(value);
}

std::optional<std::string> FieldCodec<MethodCall>::Read(MethodCall& v, const nlohmann::json& j,
                                                        LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("component") ||
      !j.contains("method")) {
    return codec_detail::Expected("{\"target\", \"component\", \"method\"}", j);
  }
  if (!j["target"].is_string() || !j["component"].is_string() || !j["method"].is_string()) {
    return codec_detail::Expected("text for target, component and method", j);
  }
  std::string component = j["component"].get<std::string>();
  std::string method = j["method"].get<std::string>();
  if (component == "GameObject") {
    if (method != "SetActive") return "GameObject has no method " + method;
    v.set_active = true;
  } else {
    v.type = ComponentRegistry::Instance().Find(component);
    if (!v.type) return "unknown component " + component;
    v.method = v.type->FindMethod(method);
    if (!v.method) return component + " has no method " + method;
  }
  v.argument = j.value("argument", nlohmann::json());
  v.owner = ctx.object();
  std::string path = j["target"].get<std::string>();
  // A leading '@' marks a global target: "@Menu" stores "Menu" and defers nothing.
  if (!path.empty() && path.front() == '@') {
    v.global_target = path.substr(1);
    return std::nullopt;
  }
  // The call is captured by reference, so it must not move before ResolveAll runs.
  ctx.DeferResolve(path, [&v](GameObject& target) -> std::optional<std::string> {
    v.target = &target;
    return std::nullopt;
  });
  return std::nullopt;
}

nlohmann::json FieldCodec<MethodCall>::Write(const MethodCall& v) {
  nlohmann::json j;
  // Puts the '@' back so that Read recognises a global target again.
  j["target"] =
      v.global_target.empty() ? (v.target ? v.target->Path() : "") : "@" + v.global_target;
  j["component"] = v.set_active ? "GameObject" : v.type ? v.type->name : "";
  j["method"] = v.set_active ? "SetActive" : v.method ? v.method->name : "";
  if (!v.argument.is_null()) j["argument"] = v.argument;
  return j;
}

}  // namespace vantrel
