#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/transform.h"

namespace vantrel {

class App;
class GameObject;
class Scene;
class SceneManager;

// A reference to an object that turns null when the object is destroyed: for whatever must hold
// on to an object across frames without owning it (pointer states, queued completions).
class ObjectRef {
 public:
  ObjectRef() = default;
  GameObject* get() const {
    auto slot = _slot.lock();
    return slot ? *slot : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }

 private:
  friend class GameObject;
  explicit ObjectRef(std::weak_ptr<GameObject*> slot) : _slot(std::move(slot)) {}
  std::weak_ptr<GameObject*> _slot;
};

// A named node of a scene tree. A parent owns its children; a scene owns its root objects.
// Objects are made with Scene::CreateObject or CreateChild and removed with Destroy (deferred to
// the end of the frame). Main thread only.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return _name; }
  void set_name(std::string name) { _name = std::move(name); }
  const std::string& tag() const { return _tag; }
  void set_tag(std::string tag) { _tag = std::move(tag); }
  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }
  Scene& scene() const { return *_scene; }
  SceneManager& scenes() const;
  App& app() const;

  // Hierarchy.
  GameObject* parent() const { return _parent; }
  std::size_t child_count() const { return _children.size(); }
  GameObject& child(std::size_t i) const { return *_children[i]; }
  GameObject& CreateChild(std::string name);
  // Moves this object under new_parent (nullptr: a root of its scene), keeping local values.
  void SetParent(GameObject* new_parent);
  std::size_t sibling_index() const;
  void SetSiblingIndex(std::size_t index);
  // The direct child with this name.
  GameObject* FindChild(std::string_view name) const;
  // A descendant by relative path, "Box/Text"; inactive objects are found too.
  GameObject* Find(std::string_view path) const;
  // "Root/Child/This".
  std::string Path() const;
  bool IsDescendantOf(const GameObject& other) const;

  // Activity.
  bool active_self() const { return _active_self; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  bool destroyed() const { return _destroyed; }
  ObjectRef ref();

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& c = *owned;
    Attach(std::move(owned));
    return c;
  }
  // The first live component that is a T. Answers are remembered per type until a component
  // is added or destroyed, since layout and physics ask the same questions every frame.
  template <class T>
  T* GetComponent() const {
    const void* key = &kLookupKey<T>;
    for (const Lookup& l : _lookups) {
      if (l.type == key) return static_cast<T*>(l.found);
    }
    T* found = nullptr;
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) {
        found = t;
        break;
      }
    }
    _lookups.push_back({key, found});
    return found;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : _children) {
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Component;

  void Attach(std::unique_ptr<Component> component);
  bool LiveAndActive() const;
  // Brings every component's state in line with the object's activity (Awake, OnEnable,
  // OnDisable), depth first.
  void RefreshTree();
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<GameObject> DetachFromParent();
  std::vector<std::unique_ptr<GameObject>>& Siblings();
  // Called whenever the set of live components changes.
  void ForgetLookups() const { _lookups.clear(); }

  // One address per component type, to key remembered lookups.
  template <class T>
  static constexpr char kLookupKey = 0;
  struct Lookup {
    const void* type;
    void* found;  // a T* (nullptr: none), stored untyped
  };

  std::string _name;
  std::string _tag;
  Scene* _scene;
  GameObject* _parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  Transform _transform;
  bool _active_self = true;
  bool _destroyed = false;
  std::shared_ptr<GameObject*> _ref_slot;  // made on the first ref()
  mutable std::vector<Lookup> _lookups;
};

template <class T>
T* Component::GetComponent() const {
  return _object->GetComponent<T>();
}

}  // namespace vantrel
