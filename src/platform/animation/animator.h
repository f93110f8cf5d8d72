#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"
#include "platform/component.h"
#include "platform/game_object.h"

namespace vantrel {

struct ComponentType;
struct FieldInfo;

// Plays the clips of a controller on its object and the objects below it. Parameters (bools and
// triggers) drive the transitions; clip events call methods by name on the object's components.
// Set `controller` to a controller file's name, or list one-shot clips in `triggers` (each
// trigger plays the clip of its name once, from an empty "Idle" state).
class Animator : public Component {
 public:
  std::string controller;
  std::vector<std::string> triggers;
  bool unscaled_time = false;  // runs on while the game is paused (interface animations)

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // Jumps straight into a state, from its start.
  void Play(std::string_view state);

  const std::string& current_state() const { return _state; }
  bool IsInState(std::string_view state) const { return _state == state; }
  // Time in the current state over its clip's length: 1 at the end of the first pass.
  float normalized_time() const;

  // An override set: sprites a clip names are swapped for others (a character skin's set).
  void SetSpriteOverrides(std::map<std::string, std::string> overrides);

  // Moves the animation on by dt seconds (Update does it with the frame's time).
  void Advance(float dt);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Load();
  void Enter(const std::string& state);
  bool TakeTransition();
  void FireEvents(float from, float to, bool inclusive_start);
  void Apply(float clip_time);
  // Resolves what each track of the current clip drives, once per clip rather than per frame.
  void BindTracks();

  // What a track writes: one of the transform's values, or a component's field.
  enum class Property {
    Position,
    PositionX,
    PositionY,
    Scale,
    ScaleX,
    ScaleY,
    Rotation,
    Active,
    Field
  };
  struct BoundTrack {
    ObjectRef target;  // empty for the animated object itself, or until the path is found
    Property property = Property::Field;
    const ComponentType* type = nullptr;  // for a field
    const FieldInfo* field = nullptr;
  };
  std::vector<BoundTrack> _bound;

  // The controller with names resolved to numbers once, at load: states and parameters by
  // index (in the controller's name order), so a frame's transition checks compare integers.
  struct Condition {
    std::size_t parameter;
    bool trigger;
    bool value;
  };
  struct Transition {
    int from;  // -1: any state
    std::size_t to;
    std::vector<Condition> when;
    std::optional<float> exit_time;
  };
  struct StateInfo {
    std::string name;
    float speed = 1.0f;
    std::shared_ptr<const AnimationClip> clip;  // loaded on first entry
    bool clip_loaded = false;
  };
  void Compile();
  // The parameter's index, or -1 for a name the controller does not have.
  int ParameterId(std::string_view name) const;
  void Enter(std::size_t state);
  std::vector<StateInfo> _states;
  std::vector<Transition> _transitions;
  std::vector<std::string> _parameter_names;  // sorted
  std::vector<char> _parameter_is_trigger;
  std::vector<char> _parameter_value;  // a trigger set, or a bool's value
  std::size_t _state_index = 0;

  std::shared_ptr<const AnimatorController> _controller;
  std::shared_ptr<const AnimationClip> _clip;
  std::string _state;
  float _state_time = 0.0f;
  bool _entered = false;  // the state has not advanced yet: events at its start are due
  std::set<std::string, std::less<>> _triggers;
  std::map<std::string, bool, std::less<>> _bools;
  std::map<std::string, std::string> _sprite_overrides;
  std::set<std::string> _warned;
};

}  // namespace vantrel
