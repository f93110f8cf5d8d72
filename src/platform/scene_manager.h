#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace vantrel {

class App;
class Component;
class GameObject;

// An asynchronous scene load. Progress reaches 0.9 once the scene is ready; with
// allow_scene_activation false it waits there until allowed, then replaces the active scene at
// the end of a frame (progress 1, is_done).
struct SceneLoad {
  std::string scene_name;
  float progress = 0.0f;
  bool allow_scene_activation = true;
  bool is_done = false;
  bool abandoned = false;  // a later load took its place
};

// Owns the scenes and every live component; runs the handler phases for the loop.
class SceneManager {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  explicit SceneManager(App& app);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  App& app() const { return _app; }

  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;

  // Starts loading a scene in place of the active one. A load already waiting is abandoned.
  // Returns null (with a log line) for an unknown scene.
  std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);

  Scene& active_scene() { return *_active; }
  // Holds the objects that survive scene changes.
  Scene& persistent_scene() { return *_persistent; }

  // Path and tag lookups across the active scene, then the persistent one.
  GameObject* Find(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;

  // Marks a root object (or the root above it) to survive every scene change.
  void DontDestroyOnLoad(GameObject& object);

  // Deferred: the object or component goes at the end of the frame.
  void Destroy(GameObject& object);
  void Destroy(Component& component);

  // The loop's phases, in the order App calls them.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void ResumeRoutines(bool end_of_frame_pass = false);
  void RunLateUpdate();
  void AppPause(bool paused);
  // Destroys what was marked, then activates a ready scene load.
  void EndFrame();
  // Destroys every object of every scene (the app is closing).
  void Shutdown();

  std::size_t live_component_count() const;

 private:
  friend class GameObject;
  friend class Component;

  void Register(Component& component);  // on Awake
  // The component holds routines: they are resumed from the next pass on.
  void ListRoutines(Component& component);
  void ActivatePendingLoad();
  template <class F>
  void ForEachLive(F&& f);
  // Runs one per-frame handler phase over its list, dropping the components whose handler
  // turned out to be the empty default (`handler` is its bit).
  template <class F>
  void RunPhase(std::vector<Component*>& list, std::uint8_t handler, F&& f);

  App& _app;
  std::map<std::string, SceneBuilder, std::less<>> _builders;
  std::unique_ptr<Scene> _persistent;
  std::unique_ptr<Scene> _active;
  std::unique_ptr<Scene> _staging;
  std::shared_ptr<SceneLoad> _pending;
  std::vector<Component*> _components;  // in wake-up order
  // In wake-up order too: the components whose handler for that phase may do something (all
  // until their first call finds the empty default), and those that hold routines.
  std::vector<Component*> _fixed_updates;
  std::vector<Component*> _updates;
  std::vector<Component*> _late_updates;
  std::vector<Component*> _routine_owners;
  std::vector<Component*> _new_routine_owners;  // joining _routine_owners at the next pass
  std::vector<Component*> _to_start;
  std::vector<GameObject*> _destroy_objects;
  std::vector<Component*> _destroy_components;
  std::uint64_t _wake_count = 0;
};

}  // namespace vantrel
