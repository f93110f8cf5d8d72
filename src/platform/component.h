#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/routine.h"

namespace vantrel {

class App;
class GameObject;
class Transform;

// Behaviour attached to a scene object. The loop calls the handlers below; override the ones a
// component needs. For each component the order is:
//
//   Awake       once, when it first exists on an active object of a live scene (at once when
//               added to such an object; otherwise when the object or scene goes live)
//   OnEnable    each time it becomes enabled on an active object (right after Awake the first time)
//   Start       once, before its first FixedUpdate or Update
//   FixedUpdate each fixed step, before the physics world steps
//   Update      each drawn frame, after the fixed steps; then routines resume
//   LateUpdate  each drawn frame, after every Update and routine
//   OnDisable   each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy   once, at the end of the frame in which it or its object was destroyed (only if
//               Awake ran)
//   OnAppPause  when the app goes to the background (true) or returns (false)
//
// Across components, each phase runs in the order the components woke up. Routines stop when the
// object is deactivated or destroyed; disabling only the component leaves them running.
//
// Most components override only some of FixedUpdate, Update and LateUpdate. The first call of
// one left as the empty default below marks it, and the loop calls it no more, so an override
// must not call Component's own (there is nothing in it to call).
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& game_object() const { return *_object; }
  Transform& transform() const;
  App& app() const;

  bool enabled() const { return _enabled; }
  void set_enabled(bool enabled);
  bool IsActiveAndEnabled() const { return _live_enabled; }
  // Destroy was called; the component goes at the end of the frame.
  bool destroyed() const { return _destroyed; }

  // Starts a routine owned by this component; its first part runs at once. Returns its id, or 0
  // when it ended at once or the object is inactive (a routine needs an active object).
  std::uint64_t StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(std::uint64_t id);
  void StopAllRoutines();
  bool IsRoutineRunning(std::uint64_t id) const;

  template <class T>
  T* GetComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { _default_handlers |= FIXED_UPDATE_HANDLER; }
  virtual void Update() { _default_handlers |= UPDATE_HANDLER; }
  virtual void LateUpdate() { _default_handlers |= LATE_UPDATE_HANDLER; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnAppPause(bool /*paused*/) {}

 private:
  friend class GameObject;
  friend class SceneManager;

  // Bits of _default_handlers: the per-frame handlers found to be the empty defaults.
  static constexpr std::uint8_t FIXED_UPDATE_HANDLER = 1;
  static constexpr std::uint8_t UPDATE_HANDLER = 2;
  static constexpr std::uint8_t LATE_UPDATE_HANDLER = 4;

  GameObject* _object = nullptr;
  std::unique_ptr<RoutineRunner> _routines;
  std::uint64_t _wake_order = 0;  // set when it first wakes: its place in every phase
  std::uint8_t _default_handlers = 0;
  bool _routines_listed = false;  // the scene manager resumes its routines
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _live_enabled = false;  // OnEnable ran and OnDisable has not
  bool _destroyed = false;     // destruction requested; gone at the end of the frame
};

}  // namespace vantrel
