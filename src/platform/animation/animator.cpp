/*
 * Runs a state machine and writes the current clip's values into objects and components. Load
 * fetches or builds the controller, and Compile turns its names into the index tables that
 * TakeTransition compares. Each frame Update passes its time to Advance, which takes transitions,
 * moves the state time, fires the events passed over and applies the tracks. A change of state
 * goes through Enter(index), which resets the time, picks the clip and rebinds the tracks.
 * Parameters set before Compile wait by name in _triggers and _bools, then live in
 * _parameter_value.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"

namespace vantrel {

using nlohmann::json;

void Animator::Awake() {
  Load();
}

void Animator::Load() {
  if (!controller.empty()) {
    _controller = app().animations().Controller(controller);
  } else {
    _controller =
        std::make_shared<const AnimatorController>(AnimatorController::ForTriggers(triggers));
  }
  Compile();
  if (_controller) Enter(std::string(_controller->default_state));
}

// Parameters come first: the map yields their names sorted, as ParameterId's binary search needs,
// and the conditions below look their ids up. One index serves all three parameter vectors.
void Animator::Compile() {
  _states.clear();
  _transitions.clear();
  _parameter_names.clear();
  _parameter_is_trigger.clear();
  _parameter_value.clear();
  if (!_controller) return;
  for (const auto& [name, trigger] : _controller->is_trigger) {
    _parameter_names.push_back(name);
    _parameter_is_trigger.push_back(trigger);
    // What was set before the controller loaded carries over.
    _parameter_value.push_back(trigger ? _triggers.contains(name) : _bools[name]);
    // The value now lives in the table, so the entry by name goes, including one that _bools[name]
    // has just added.
    if (trigger) {
      if (auto it = _triggers.find(name); it != _triggers.end()) _triggers.erase(it);
    } else {
      _bools.erase(name);
    }
  }
  auto state_index = [this](const std::string& name) -> int {
    for (std::size_t i = 0; i < _states.size(); ++i) {
      if (_states[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  for (const auto& [name, state] : _controller->states)
    _states.push_back({name, state.speed, nullptr, false});
  for (const auto& t : _controller->transitions) {
    Transition c;
    c.from = t.from == "*" ? -1 : state_index(t.from);
    // FromJson rejects unknown state names and ForTriggers creates the states it uses, so a from
    // of -1 stands only for "*" and this cast gets a real index.
    c.to = static_cast<std::size_t>(state_index(t.to));
    c.exit_time = t.exit_time;
    for (const auto& w : t.when) {
      auto id = static_cast<std::size_t>(ParameterId(w.parameter));
      c.when.push_back({id, _parameter_is_trigger[id] != 0, w.value});
    }
    _transitions.push_back(std::move(c));
  }
}

// Finds the first name not less than the one asked for, then checks for equality. With {"Open",
// "Pop"}, "Pop" gives 1, while "Old" lands on "Open" and gives -1.
int Animator::ParameterId(std::string_view name) const {
  auto it = std::lower_bound(_parameter_names.begin(), _parameter_names.end(), name);
  if (it == _parameter_names.end() || *it != name) return -1;
  return static_cast<int>(it - _parameter_names.begin());
}

// An unknown name, or one the controller has as a bool, goes to _triggers, which TakeTransition
// does not read; Compile picks up what was put there before loading.
void Animator::SetTrigger(std::string_view name) {
  if (int id = ParameterId(name); id >= 0 && _parameter_is_trigger[id]) {
    _parameter_value[id] = 1;
    return;
  }
  _triggers.emplace(name);
}
void Animator::ResetTrigger(std::string_view name) {
  if (int id = ParameterId(name); id >= 0 && _parameter_is_trigger[id]) {
    _parameter_value[id] = 0;
    return;
  }
  if (auto it = _triggers.find(name); it != _triggers.end()) _triggers.erase(it);
}
bool Animator::IsTriggerSet(std::string_view name) const {
  if (int id = ParameterId(name); id >= 0 && _parameter_is_trigger[id]) {
    return _parameter_value[id] != 0;
  }
  return _triggers.contains(name);
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int id = ParameterId(name); id >= 0 && !_parameter_is_trigger[id]) {
    _parameter_value[id] = value;
    return;
  }
  _bools[std::string(name)] = value;
}
bool Animator::GetBool(std::string_view name) const {
  if (int id = ParameterId(name); id >= 0 && !_parameter_is_trigger[id]) {
    return _parameter_value[id] != 0;
  }
  auto it = _bools.find(name);
  return it != _bools.end() && it->second;
}

void Animator::SetSpriteOverrides(std::map<std::string, std::string> overrides) {
  _sprite_overrides = std::move(overrides);
}

void Animator::Play(std::string_view state) {
  if (!_controller || !_controller->states.contains(state)) {
    Log::Warn("Animator on {}: no state {}", game_object().Path(), state);
    return;
  }
  Enter(std::string(state));
  Apply(0.0f);
}

// No clip or no length counts as finished (1), so an exit_time of 1 passes at once. The value goes
// on past 1: 3 seconds into a 2-second clip give 1.5.
float Animator::normalized_time() const {
  if (!_clip || _clip->length <= 0.0f) return 1.0f;
  return _state_time / _clip->length;
}

void Animator::Enter(const std::string& state) {
  for (std::size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].name == state) return Enter(i);
  }
}

// Entering the current state again restarts it from 0.
void Animator::Enter(std::size_t state) {
  StateInfo& s = _states[state];
  _state_index = state;
  _state = s.name;
  _state_time = 0.0f;
  _entered = true;
  // clip_loaded is set even when the state names no clip or the library returned null, so later
  // entries do not ask again.
  if (!s.clip_loaded) {
    const auto& clip = _controller->states.find(s.name)->second.clip;
    if (!clip.empty()) s.clip = app().animations().Clip(clip);
    s.clip_loaded = true;
  }
  _clip = s.clip;
  BindTracks();
}

// Takes the first transition in list order whose source, exit time and conditions all fit, and
// returns whether there was one, so that Advance can chain them.
bool Animator::TakeTransition() {
  const int current = static_cast<int>(_state_index);
  for (const auto& t : _transitions) {
    if (t.from != -1 && t.from != current) continue;
    if (t.exit_time && normalized_time() < *t.exit_time) continue;
    bool ok = true;
    for (const auto& c : t.when) {
      bool set = _parameter_value[c.parameter] != 0;
      // A trigger only has to be set, whatever c.value says; a bool must equal it, so ["Open",
      // false] holds while Open is false.
      bool holds = c.trigger ? set : set == c.value;
      if (!holds) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    if (t.when.empty() && !t.exit_time) continue;  // would fire every frame
    // Triggers are used up only once every condition holds; a transition refused halfway leaves
    // them set for another one or a later frame.
    for (const auto& c : t.when) {
      if (c.trigger) _parameter_value[c.parameter] = 0;
    }
    Enter(t.to);
    return true;
  }
  return false;
}

void Animator::Update() {
  const Time& time = app().time();
  Advance(static_cast<float>(unscaled_time ? time.unscaled_delta_time : time.delta_time));
}

void Animator::Advance(float dt) {
  if (!_controller) return;
  // At most a few transitions a frame, so a cycle of exit-time states cannot spin.
  for (int i = 0; i < 4 && TakeTransition(); ++i) {
  }
  // Read after the transitions, so the whole dt goes to the state just entered. At speed 2, a dt
  // of 0.1 moves it by 0.2.
  float speed = _states[_state_index].speed;
  float from = _state_time;
  _state_time += dt * speed;
  if (_clip) {
    FireEvents(from, _state_time, _entered);
    Apply(_state_time);
  }
  _entered = false;
  // A state that has just run its course hands over in the same frame.
  for (int i = 0; i < 4 && TakeTransition(); ++i) {
    if (_clip) {
      FireEvents(0.0f, 0.0f, true);
      // The new state's first pose replaces the finished one's within this frame; its time stays 0
      // until the next Advance.
      Apply(0.0f);
    }
    _entered = false;
  }
}

void Animator::FireEvents(float from, float to, bool inclusive_start) {
  const AnimationClip& clip = *_clip;
  if (clip.events.empty()) return;
  auto fire = [this](const AnimationClip::Event& e) {
    bool called = false;
    // Every live component with the method is called, not just the first. The size is read again
    // at each step because a called method may change the list.
    for (std::size_t i = 0; i < game_object().components().size(); ++i) {
      Component& c = *game_object().components()[i];
      const ComponentType* type = ComponentRegistry::Instance().TypeOf(c);
      const MethodInfo* m = type ? type->FindMethod(e.method) : nullptr;
      if (!m || c.destroyed()) continue;
      m->call(c, e.argument);
      called = true;
    }
    if (!called && _warned.insert(e.method).second) {
      Log::Warn("Animation event {} on {}: no component has that method", e.method,
                game_object().Path());
    }
  };
  // Each event fires once per pass through the clip.
  auto pass = [&](float a, float b, bool include_a) {
    // The range leaves out its start unless include_a is set, so an event exactly where one frame
    // ended does not fire again in the next.
    for (const auto& e : clip.events) {
      if ((include_a ? e.time >= a : e.time > a) && e.time <= b) fire(e);
    }
  };
  if (!clip.loop || clip.length <= 0.0f) {
    pass(from, to, inclusive_start);
    return;
  }
  float a = from;
  bool include = inclusive_start;
  // Splits the step at each wrap and brings the times back to 0..length. With length 1, going from
  // 0.75 to 1.25 passes (0.75, 1] and then [0, 0.25].
  while (to - a > 0.0f) {
    float pass_start = std::floor(a / clip.length) * clip.length;
    float pass_end = pass_start + clip.length;
    float b = std::min(to, pass_end);
    pass(a - pass_start, b - pass_start, include);
    if (b >= pass_end) include = true;  // the next pass starts at 0 again
    a = b;
    if (b < pass_end) break;
  }
}

// Adds one entry per track, even for a track that resolves to nothing, because Apply pairs _bound
// with the clip's tracks by index.
void Animator::BindTracks() {
  _bound.clear();
  if (!_clip) return;
  static const std::pair<std::string_view, Property> kTransformProperties[] = {
      {"position", Property::Position},    {"position.x", Property::PositionX},
      {"position.y", Property::PositionY}, {"scale", Property::Scale},
      {"scale.x", Property::ScaleX},       {"scale.y", Property::ScaleY},
      {"rotation", Property::Rotation},    {"active", Property::Active}};
  for (const auto& track : _clip->tracks) {
    BoundTrack b;
    const std::string& p = track.property;
    for (const auto& [name, property] : kTransformProperties) {
      if (p == name) b.property = property;
    }
    // Not a transform name, so it is read as Type.field: "Label.text" looks for type Label and its
    // field text. The table is tried first because "position.x" has a dot too.
    if (b.property == Property::Field) {
      std::size_t dot = p.find('.');
      b.type =
          dot == std::string::npos ? nullptr : ComponentRegistry::Instance().Find(p.substr(0, dot));
      b.field = b.type ? b.type->FindField(p.substr(dot + 1)) : nullptr;
    }
    _bound.push_back(std::move(b));
  }
}

void Animator::Apply(float t) {
  const AnimationClip& clip = *_clip;
  if (_bound.size() != clip.tracks.size()) BindTracks();
  float clip_time = t;
  // Looping time wraps: 5 seconds into a 2-second clip samples at 1, and exactly 2 seconds samples
  // at 0.
  if (clip.loop && clip.length > 0.0f) clip_time = std::fmod(t, clip.length);
  for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
    const auto& track = clip.tracks[k];
    BoundTrack& bound = _bound[k];
    GameObject* target = &game_object();
    if (!track.path.empty()) {
      // A path is looked up again only while its object is missing (or was destroyed).
      target = bound.target.get();
      if (!target || target->destroyed()) {
        target = game_object().Find(track.path);
        bound.target = target ? target->ref() : ObjectRef();
      }
    }
    if (!target) continue;
    // Flat tracks are sampled into floats; the JSON value is made only for what needs one.
    float flat[AnimationClip::Track::MAX_FLAT_WIDTH] = {};
    const bool is_flat = track.width > 0;
    json value;
    if (is_flat) {
      track.SampleFlat(clip_time, flat);
    } else {
      value = AnimationClip::Sample(track, clip_time);
    }
    const std::size_t size = is_flat ? (track.scalar ? 1 : track.width) : value.size();
    Transform& tr = target->transform();
    // Reads element i from either form. A lone number answers for every i; a missing or
    // non-numeric element gives 0.
    auto number = [&](std::size_t i) {
      if (is_flat) return track.scalar ? flat[0] : i < size ? flat[i] : 0.0f;
      if (value.is_number()) return value.get<float>();
      return value.is_array() && value.size() > i && value[i].is_number() ? value[i].get<float>()
                                                                          : 0.0f;
    };
    const bool plain = is_flat ? track.scalar : value.is_number();
    // Here continue goes on to the next track; only Field breaks out to the component code below.
    switch (bound.property) {
      case Property::Position:
        tr.local_position = {number(0), number(1), size > 2 ? number(2) : tr.local_position.z};
        continue;
      case Property::PositionX:
        tr.local_position.x = number(0);
        continue;
      case Property::PositionY:
        tr.local_position.y = number(0);
        continue;
      case Property::Scale:
        tr.local_scale = plain ? Vec2{number(0), number(0)} : Vec2{number(0), number(1)};
        continue;
      case Property::ScaleX:
        tr.local_scale.x = number(0);
        continue;
      case Property::ScaleY:
        tr.local_scale.y = number(0);
        continue;
      case Property::Rotation:
        tr.local_rotation = number(0);
        continue;
      case Property::Active:
        // A JSON boolean is taken as it is; a number needs 0.5 or more, so 0.4 deactivates the
        // object.
        target->SetActive(!is_flat && value.is_boolean() ? value.get<bool>() : number(0) >= 0.5f);
        continue;
      case Property::Field:
        break;
    }
    Component* component = bound.field ? bound.type->FindOn(*target) : nullptr;
    if (!component) {
      // Keyed by property alone, so the same property failing at two paths is logged once.
      if (_warned.insert(track.property).second) {
        Log::Warn("Animation {} on {}: nothing to animate at {} {}", clip.name,
                  game_object().Path(), track.path, track.property);
      }
      continue;
    }
    if (is_flat && track.scalar && bound.field->set_number) {
      bound.field->set_number(*component, flat[0]);
      continue;
    }
    if (is_flat) value = AnimationClip::Sample(track, clip_time);
    if (value.is_string()) {
      auto it = _sprite_overrides.find(value.get<std::string>());
      if (it != _sprite_overrides.end()) value = it->second;
    }
    if (value.is_number() && bound.field->set_number) {
      bound.field->set_number(*component, value.get<float>());
    } else {
      LoadContext context;
      context.set_app(&app());
      bound.field->read(*component, value, context);
    }
  }
}

// Clip events can call the methods listed here, since FireEvents also visits the Animator itself;
// an event passes one argument.
VANTREL_REGISTER_COMPONENT(Animator, [](auto& t) {
  t.Field("controller", &Animator::controller)
      .Field("triggers", &Animator::triggers)
      .Field("unscaled_time", &Animator::unscaled_time)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", &Animator::Play);
});

}  // namespace vantrel
