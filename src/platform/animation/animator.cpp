#include "platform/animation/animator.h"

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
  if (_controller) Enter(_controller->default_state);
}

void Animator::SetTrigger(std::string_view name) {
  _triggers.emplace(name);
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto it = _triggers.find(name); it != _triggers.end()) _triggers.erase(it);
}
void Animator::SetBool(std::string_view name, bool value) {
  _bools[std::string(name)] = value;
}
bool Animator::GetBool(std::string_view name) const {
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

float Animator::normalized_time() const {
  if (!_clip || _clip->length <= 0.0f) return 1.0f;
  return _state_time / _clip->length;
}

void Animator::Enter(const std::string& state) {
  _state = state;
  _state_time = 0.0f;
  _entered = true;
  _clip.reset();
  const auto& s = _controller->states.find(state)->second;
  if (!s.clip.empty()) _clip = app().animations().Clip(s.clip);
  BindTracks();
}

bool Animator::TakeTransition() {
  for (const auto& t : _controller->transitions) {
    if (t.from != "*" && t.from != _state) continue;
    if (t.exit_time && normalized_time() < *t.exit_time) continue;
    bool ok = true;
    for (const auto& c : t.when) {
      bool trigger = _controller->is_trigger.find(c.parameter)->second;
      bool holds = trigger ? _triggers.contains(c.parameter) : GetBool(c.parameter) == c.value;
      if (!holds) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    if (t.when.empty() && !t.exit_time) continue;  // would fire every frame
    for (const auto& c : t.when) {
      if (_controller->is_trigger.find(c.parameter)->second) ResetTrigger(c.parameter);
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
  float speed = _controller->states.find(_state)->second.speed;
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
    json value = AnimationClip::Sample(track, clip_time);
    Transform& tr = target->transform();
    auto number = [&value](std::size_t i) {
      if (value.is_number()) return value.get<float>();
      return value.is_array() && value.size() > i && value[i].is_number() ? value[i].get<float>()
                                                                          : 0.0f;
    };
    switch (bound.property) {
      case Property::Position:
        tr.local_position = {number(0), number(1),
                             value.size() > 2 ? number(2) : tr.local_position.z};
        continue;
      case Property::PositionX:
        tr.local_position.x = number(0);
        continue;
      case Property::PositionY:
        tr.local_position.y = number(0);
        continue;
      case Property::Scale:
        tr.local_scale =
            value.is_number() ? Vec2{number(0), number(0)} : Vec2{number(0), number(1)};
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
        target->SetActive(value.is_boolean() ? value.get<bool>() : number(0) >= 0.5f);
        continue;
      case Property::Field:
        break;
    }
    Component* component = bound.field ? bound.type->FindOn(*target) : nullptr;
    if (!component) {
      if (_warned.insert(track.property).second) {
        Log::Warn("Animation {} on {}: nothing to animate at {} {}", clip.name,
                  game_object().Path(), track.path, track.property);
      }
      continue;
    }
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

VANTREL_REGISTER_COMPONENT(Animator, [](auto& t) {
  t.Field("controller", &Animator::controller)
      .Field("triggers", &Animator::triggers)
      .Field("unscaled_time", &Animator::unscaled_time)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", &Animator::Play);
});

}  // namespace vantrel
