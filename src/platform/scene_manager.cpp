/*
 * Runs the component handlers phase by phase and swaps scenes at the end of a frame. Components
 * join the phase lists through Register when they wake, and leave when they are destroyed or their
 * handler proves to be the empty default. Destroy and LoadSceneAsync only record what is wanted;
 * EndFrame carries it out, first destroying in batches, then building a requested scene in
 * _staging and making it _active. The lists hold raw pointers while the scenes own the objects, so
 * EndFrame clears the lists before it frees anything.
 */
#include "platform/scene_manager.h"

#include <algorithm>
#include <exception>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/log.h"

namespace vantrel {

namespace {

template <class F>
void ForEachInTree(GameObject& object, F&& f) {
  f(object);
  for (std::size_t i = 0; i < object.child_count(); ++i)
    ForEachInTree(object.child(i), f);
}

}  // namespace

// Both scenes are live from the start, so objects can be created and found before the first load.
SceneManager::SceneManager(App& app)
    : _app(app),
      _persistent(std::make_unique<Scene>(*this, "DontDestroyOnLoad", true)),
      _active(std::make_unique<Scene>(*this, "", true)) {}

SceneManager::~SceneManager() {
  Shutdown();
}

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
  _builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) const {
  return _builders.find(name) != _builders.end();
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene {} does not exist", name);
    return nullptr;
  }
  // Only one load can wait. Holders of the replaced handle see abandoned, and anything staged for
  // it is freed at once.
  if (_pending) {
    _pending->abandoned = true;
    _staging.reset();
  }
  _pending = std::make_shared<SceneLoad>();
  _pending->scene_name = name;
  return _pending;
}

GameObject* SceneManager::Find(std::string_view path) const {
  if (auto* found = _active->Find(path)) return found;
  return _persistent->Find(path);
}

GameObject* SceneManager::FindWithTag(std::string_view tag) const {
  if (auto* found = _active->FindWithTag(tag)) return found;
  return _persistent->FindWithTag(tag);
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->parent())
    root = root->parent();
  if (&root->scene() == _persistent.get()) return;
  Scene& from = root->scene();
  bool was_live = from.live();
  auto it = std::find_if(from._roots.begin(), from._roots.end(),
                         [root](const auto& p) { return p.get() == root; });
  if (it == from._roots.end()) return;
  // Ownership is taken out first, as erasing the slot while it still held the object would free
  // it.
  std::unique_ptr<GameObject> owned = std::move(*it);
  from._roots.erase(it);
  owned->SetSceneRecursive(_persistent.get());
  _persistent->_roots.push_back(std::move(owned));
  // The persistent scene is live, so a tree from a scene that was not has to be woken now.
  // ActivatePendingLoad sets _live before waking its roots, so a move made during that wake-up
  // skips this.
  if (!was_live) root->RefreshTree();
}

void SceneManager::Destroy(GameObject& object) {
  if (object._destroyed) return;
  // The whole tree is marked at once, so a later Destroy on a descendant does nothing. Destroying
  // a child first and then its parent queues both, and EndFrame drops the child.
  ForEachInTree(object, [](GameObject& o) { o._destroyed = true; });
  _destroy_objects.push_back(&object);
}

void SceneManager::Destroy(Component& component) {
  if (component._destroyed) return;
  component._destroyed = true;
  component._object->ForgetLookups();
  _destroy_components.push_back(&component);
}

void SceneManager::Register(Component& component) {
  // Counts from 1, which leaves 0 to mean not woken yet; ListRoutines relies on that.
  component._wake_order = ++_wake_count;
  _components.push_back(&component);
  _fixed_updates.push_back(&component);
  _updates.push_back(&component);
  _late_updates.push_back(&component);
  _to_start.push_back(&component);
  // Awake of a component before it on the object may have started one of its routines.
  if (component._routines && !component._routines->empty()) ListRoutines(component);
}

void SceneManager::ListRoutines(Component& component) {
  // Before it wakes, its routines wait (as they always did) until it is registered.
  if (component._routines_listed || component._wake_order == 0) return;
  component._routines_listed = true;
  _new_routine_owners.push_back(&component);
}

template <class F>
void SceneManager::ForEachLive(F&& f) {
  // Index loop: components woken meanwhile are appended and wait for their Start.
  for (std::size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i];
    if (c->_live_enabled && c->_started) f(*c);
  }
}

template <class F>
void SceneManager::RunPhase(std::vector<Component*>& list, std::uint8_t handler, F&& f) {
  // Index loop: components woken meanwhile are appended and wait for their Start.
  bool dropped = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c->_live_enabled || !c->_started) continue;
    f(*c);
    // The bit is read after the call, which is what reveals an empty default. Dropped slots become
    // null and are erased at the end, so the indices stay valid during the loop.
    if (c->_default_handlers & handler) {
      list[i] = nullptr;
      dropped = true;
    }
  }
  if (dropped) std::erase(list, nullptr);
}

// Calls Start once per component. One that is not enabled stays in the list for a later frame,
// while one woken by a Start here is appended and reached in the same loop.
void SceneManager::RunStarts() {
  for (std::size_t i = 0; i < _to_start.size(); ++i) {
    Component* c = _to_start[i];
    if (!c || !c->_live_enabled) continue;
    _to_start[i] = nullptr;
    c->_started = true;
    c->Start();
  }
  std::erase(_to_start, nullptr);
}

void SceneManager::RunFixedUpdate() {
  RunPhase(_fixed_updates, Component::FIXED_UPDATE_HANDLER, [](Component& c) { c.FixedUpdate(); });
}

void SceneManager::RunUpdate() {
  RunPhase(_updates, Component::UPDATE_HANDLER, [](Component& c) { c.Update(); });
}

void SceneManager::ResumeRoutines(bool end_of_frame_pass) {
  // Owners listed since the last pass join in wake-up order. A routine started during a pass
  // cannot be ready in that pass, so joining at the next one changes nothing.
  if (!_new_routine_owners.empty()) {
    auto by_wake = [](const Component* a, const Component* b) {
      return a->_wake_order < b->_wake_order;
    };
    std::sort(_new_routine_owners.begin(), _new_routine_owners.end(), by_wake);
    std::size_t old_size = _routine_owners.size();
    _routine_owners.insert(_routine_owners.end(), _new_routine_owners.begin(),
                           _new_routine_owners.end());
    _new_routine_owners.clear();
    // Both halves are sorted, as the merge requires. Owners with wake orders 2, 5, 9 joined by 7
    // and 3 give 3, 7 after the sort and 2, 3, 5, 7, 9 here.
    std::inplace_merge(_routine_owners.begin(),
                       _routine_owners.begin() + static_cast<std::ptrdiff_t>(old_size),
                       _routine_owners.end(), by_wake);
  }
  bool dropped = false;
  for (std::size_t i = 0; i < _routine_owners.size(); ++i) {
    Component* c = _routine_owners[i];
    c->_routines->ResumeReady(end_of_frame_pass);
    // Every routine has ended: it is listed again when it starts another.
    if (c->_routines->empty()) {
      // The flag must be cleared along with the slot: left set, it would make ListRoutines ignore
      // the component's next routine.
      c->_routines_listed = false;
      _routine_owners[i] = nullptr;
      dropped = true;
    }
  }
  if (dropped) std::erase(_routine_owners, nullptr);
}

void SceneManager::RunLateUpdate() {
  RunPhase(_late_updates, Component::LATE_UPDATE_HANDLER, [](Component& c) { c.LateUpdate(); });
}

void SceneManager::AppPause(bool paused) {
  ForEachLive([paused](Component& c) { c.OnAppPause(paused); });
}

void SceneManager::EndFrame() {
  // Handlers may destroy more; keep going until nothing is left.
  while (!_destroy_objects.empty() || !_destroy_components.empty()) {
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    // Swapped out so that handlers can queue more without changing the vectors being walked; the
    // outer loop takes those up as the next batch.
    objects.swap(_destroy_objects);
    components.swap(_destroy_components);

    // An object under another one in this batch goes with its ancestor.
    std::erase_if(objects, [](GameObject* o) { return o->parent() && o->parent()->_destroyed; });
    // Their object's pass below handles them. Kept here, they would be finished twice and read
    // after their object is gone.
    std::erase_if(components, [](Component* c) { return c->_object->_destroyed; });

    auto disable = [](Component& c) {
      if (c._live_enabled) {
        c._live_enabled = false;
        c.OnDisable();
      }
    };
    // Destroy on an object marks only objects, so its components get their own mark here, which
    // the list cleanup below needs. A component that never woke gets no OnDestroy.
    auto finish = [](Component& c) {
      c._destroyed = true;
      c._object->ForgetLookups();
      c.StopAllRoutines();
      if (c._awoken) c.OnDestroy();
    };
    // Two walks over the tree, so its OnDisable calls all come before its first OnDestroy.
    for (GameObject* o : objects) {
      ForEachInTree(*o, [&](GameObject& g) {
        for (std::size_t i = 0; i < g._components.size(); ++i)
          disable(*g._components[i]);
      });
      ForEachInTree(*o, [&](GameObject& g) {
        for (std::size_t i = 0; i < g._components.size(); ++i)
          finish(*g._components[i]);
      });
    }
    for (Component* c : components) {
      disable(*c);
      finish(*c);
    }

    auto gone = [](Component* c) { return c && c->_destroyed; };
    for (auto* list : {&_components, &_fixed_updates, &_updates, &_late_updates, &_routine_owners,
                       &_new_routine_owners, &_to_start}) {
      std::erase_if(*list, gone);
    }

    for (GameObject* o : objects)
      o->DetachFromParent();  // the unique_ptr frees the tree
    for (Component* c : components) {
      auto& list = c->_object->_components;
      std::erase_if(list, [c](const auto& p) { return p.get() == c; });
    }
  }

  if (_pending && !_staging && _pending->progress < 0.9f) {
    // The name is known to be present: LoadSceneAsync checked it, and entries are not removed.
    auto builder = _builders.find(_pending->scene_name);
    _staging = std::make_unique<Scene>(*this, _pending->scene_name, false);
    try {
      builder->second(*_staging);
      _pending->progress = 0.9f;
    } catch (const std::exception& e) {
      // A failed build leaves the active scene in place, and holders of the handle see abandoned.
      Log::Error("Scene {} failed to load: {}", _pending->scene_name, e.what());
      _pending->abandoned = true;
      _pending.reset();
      _staging.reset();
    }
  }
  // With activation allowed, build and swap happen in the same call; otherwise the staged scene
  // waits and the flag is checked again at each EndFrame.
  if (_pending && _staging && _pending->allow_scene_activation) ActivatePendingLoad();
}

void SceneManager::ActivatePendingLoad() {
  std::unique_ptr<Scene> old = std::move(_active);
  for (std::size_t i = 0; i < old->root_count(); ++i)
    Destroy(old->root(i));
  // The new scene takes its place before the old one's handlers run, since Find reads _active
  // without a null test.
  _active = std::move(_staging);
  // Moved out so that a LoadSceneAsync call from one of the old scene's handlers does not mark
  // this load abandoned.
  std::shared_ptr<SceneLoad> load = std::move(_pending);
  EndFrame();  // runs the old scene's OnDisable and OnDestroy, then frees it
  old.reset();

  _active->_live = true;
  // A snapshot: waking objects may move to the persistent scene or add roots.
  std::vector<GameObject*> roots;
  for (auto& r : _active->_roots)
    roots.push_back(r.get());
  for (GameObject* r : roots)
    r->RefreshTree();
  // Set last, so handlers that run while the roots wake still see is_done as false.
  load->progress = 1.0f;
  load->is_done = true;
}

void SceneManager::Shutdown() {
  for (Scene* scene : {_staging.get(), _active.get(), _persistent.get()}) {
    if (!scene) continue;
    for (std::size_t i = 0; i < scene->root_count(); ++i)
      Destroy(scene->root(i));
  }
  // Without this, EndFrame would go on to build or activate the waiting load.
  _pending.reset();
  EndFrame();
  // Freed only after EndFrame, which still walks the staged objects.
  _staging.reset();
}

std::size_t SceneManager::live_component_count() const {
  return static_cast<std::size_t>(std::count_if(_components.begin(), _components.end(),
                                                [](Component* c) { return c->_live_enabled; }));
}

}  // namespace vantrel
