/*
 * Carries out a component's enable switch and forwards its routine calls to a runner that is
 * created on the first successful StartRoutine. Until then stopping does nothing and no routine
 * counts as running.
 */
#include "platform/component.h"

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene_manager.h"

namespace vantrel {

Component::~Component() = default;

Transform& Component::transform() const {
  return _object->transform();
}

App& Component::app() const {
  return _object->app();
}

void Component::set_enabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // Before Awake, or after destruction was requested, only the setting is stored and no handler
  // runs.
  if (!_awoken || _destroyed) return;
  bool want = _enabled && _object->LiveAndActive();
  if (want && !_live_enabled) {
    // The flag changes before the handler runs, so a nested set_enabled call compares against the
    // new state.
    _live_enabled = true;
    OnEnable();
  } else if (!want && _live_enabled) {
    _live_enabled = false;
    OnDisable();
  }
}

std::uint64_t Component::StartRoutine(Routine routine, std::string name) {
  if (!_object->LiveAndActive() || _destroyed) {
    Log::Warn("Routine {} not started: object {} is inactive", name, _object->Path());
    return 0;
  }
  if (!_routines) _routines = std::make_unique<RoutineRunner>(app().time());
  std::uint64_t id = _routines->Start(std::move(routine), std::move(name));
  // A routine that finished in its first part can leave the runner empty, with nothing to resume.
  if (!_routines->empty()) _object->scenes().ListRoutines(*this);
  return id;
}

void Component::StopRoutine(std::uint64_t id) {
  if (_routines) _routines->Stop(id);
}

void Component::StopAllRoutines() {
  if (_routines) _routines->StopAll();
}

bool Component::IsRoutineRunning(std::uint64_t id) const {
  return _routines && _routines->IsRunning(id);
}

}  // namespace vantrel
