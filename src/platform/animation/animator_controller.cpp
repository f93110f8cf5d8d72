/*
 * Builds an AnimatorController, either from JSON or from a list of clip names. FromJson reads
 * parameters and states before transitions, because each transition is checked against both. A
 * result therefore holds only transitions and conditions whose names exist, and Animator::Compile
 * relies on that when it turns them into indexes. A check that fails returns through Fail, with
 * the reason in error.
 */
#include "platform/animation/animator_controller.h"

#include <nlohmann/json.hpp>

namespace vantrel {

using nlohmann::json;

namespace {
// The nullopt converts to the caller's empty result, so a check can end in one return; error may
// be null.
std::nullopt_t Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return std::nullopt;
}
}  // namespace

std::optional<AnimatorController> AnimatorController::FromJson(const json& j, std::string* error) {
  AnimatorController c;
  if (!j.is_object() || !j.contains("states") || !j["states"].is_object()) {
    return Fail(error, "a controller needs \"states\"");
  }
  if (j.contains("parameters")) {
    if (!j["parameters"].is_object()) return Fail(error, "parameters must be an object");
    for (auto& [name, kind] : j["parameters"].items()) {
      if (kind != "trigger" && kind != "bool")
        return Fail(error, name + " must be trigger or bool");
      c.is_trigger[name] = kind == "trigger";
    }
  }
  for (auto& [name, sj] : j["states"].items()) {
    if (!sj.is_object()) return Fail(error, "state " + name + " must be an object");
    State s;
    s.clip = sj.value("clip", std::string());
    s.speed = sj.value("speed", 1.0f);
    c.states[name] = s;
  }
  // Without "default" the first state in name order is taken, not the first in the file: of Opened
  // and Idle, Idle.
  c.default_state = j.value("default", c.states.begin()->first);
  if (!c.states.contains(c.default_state))
    return Fail(error, "no default state " + c.default_state);
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return Fail(error, "transitions must be a list");
    for (const json& tj : j["transitions"]) {
      Transition t;
      t.from = tj.value("from", std::string("*"));
      t.to = tj.value("to", std::string());
      if (!c.states.contains(t.to)) return Fail(error, "a transition goes to no state: " + t.to);
      if (t.from != "*" && !c.states.contains(t.from)) {
        return Fail(error, "a transition leaves no state: " + t.from);
      }
      if (tj.contains("exit_time")) t.exit_time = tj["exit_time"].get<float>();
      for (const json& w : tj.value("when", json::array())) {
        Condition cond;
        // A bare name keeps the value true, so "Open" means the same as ["Open", true].
        if (w.is_string()) {
          cond.parameter = w.get<std::string>();
        } else if (w.is_array() && w.size() == 2 && w[0].is_string() && w[1].is_boolean()) {
          cond.parameter = w[0].get<std::string>();
          cond.value = w[1].get<bool>();
        } else {
          return Fail(error, "a condition is a name or [name, true/false]");
        }
        if (!c.is_trigger.contains(cond.parameter)) {
          return Fail(error, "unknown parameter " + cond.parameter);
        }
        t.when.push_back(cond);
      }
      c.transitions.push_back(std::move(t));
    }
  }
  return c;
}

// For "Pop" this gives "*" to Pop on its trigger, and Pop to Idle at exit_time 1, after one pass.
// Two triggers set together are both taken in one Advance, in list order.
AnimatorController AnimatorController::ForTriggers(const std::vector<std::string>& clips) {
  AnimatorController c;
  c.default_state = "Idle";
  c.states["Idle"] = {};
  for (const std::string& clip : clips) {
    c.is_trigger[clip] = true;
    c.states[clip] = {clip, 1.0f};
    c.transitions.push_back({"*", clip, {{clip, true}}, std::nullopt});
    c.transitions.push_back({clip, "Idle", {}, 1.0f});
  }
  return c;
}

}  // namespace vantrel
