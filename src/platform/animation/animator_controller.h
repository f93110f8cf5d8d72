#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The states of an animator and how it moves between them.
//
//   {"parameters": {"Pop": "trigger", "Open": "bool"},
//    "default": "Idle",
//    "states": {"Idle": {}, "Pop": {"clip": "Pop", "speed": 1}, "Opened": {"clip": "Open"}},
//    "transitions": [
//      {"from": "*", "to": "Pop", "when": ["Pop"]},
//      {"from": "Idle", "to": "Opened", "when": [["Open", true]]},
//      {"from": "Pop", "to": "Idle", "exit_time": 1}]}
//
// A transition from "*" leaves any state. "when" lists conditions that must all hold: a trigger's
// name (the trigger is used up when the transition is taken) or [bool name, value]. With
// "exit_time" the transition also waits until the state's normalised time reaches that value.
struct AnimatorController {
  struct State {
    std::string clip;  // empty: the state animates nothing
    float speed = 1.0f;
  };
  struct Condition {
    std::string parameter;
    bool value = true;
  };
  struct Transition {
    std::string from;  // "*" for any state
    std::string to;
    std::vector<Condition> when;
    std::optional<float> exit_time;
  };

  std::map<std::string, bool, std::less<>> is_trigger;  // parameter name -> trigger (else bool)
  std::string default_state;
  std::map<std::string, State, std::less<>> states;
  std::vector<Transition> transitions;

  static std::optional<AnimatorController> FromJson(const nlohmann::json& j, std::string* error);
  // One-shot clips played by triggers of the same names from an empty "Idle" state.
  static AnimatorController ForTriggers(const std::vector<std::string>& clips);
};

}  // namespace vantrel
