/*
 * Keeps the tree of scene objects and brings component callbacks in line with it. Ownership sits
 * in the sibling vectors, either a parent's _children or the scene's _roots, and reparenting moves
 * the unique_ptr between them. Attach, SetActive and SetParent change the state first and then
 * call RefreshTree, which compares each component's flags with the object's current activity and
 * fires what is due.
 */
#include "platform/game_object.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace vantrel {

GameObject::GameObject(Scene& scene, std::string name)
    : _name(std::move(name)), _scene(&scene), _transform(*this) {}

GameObject::~GameObject() {
  // Runs before the members are destroyed, so refs already read null while children and components
  // are torn down.
  if (_ref_slot) *_ref_slot = nullptr;
}

ObjectRef GameObject::ref() {
  if (!_ref_slot) _ref_slot = std::make_shared<GameObject*>(this);
  return ObjectRef(_ref_slot);
}

SceneManager& GameObject::scenes() const {
  return _scene->manager();
}

App& GameObject::app() const {
  return scenes().app();
}

GameObject& GameObject::CreateChild(std::string name) {
  auto child = std::make_unique<GameObject>(*_scene, std::move(name));
  child->_parent = this;
  // The reference outlives growth of _children, because the vector moves pointers and not objects.
  GameObject& c = *child;
  _children.push_back(std::move(child));
  return c;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::Siblings() {
  return _parent ? _parent->_children : _scene->_roots;
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  auto& siblings = Siblings();
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& p) { return p.get() == this; });
  // Taken out before the erase, which would otherwise destroy this object. The caller now holds
  // the only owner.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  _parent = nullptr;
  _transform.ParentChanged();
  return self;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  _scene = scene;
  for (auto& c : _children)
    c->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* new_parent) {
  if (new_parent == _parent) return;
  // Under its own descendant the object would own itself and be cut off from the scene.
  // IsDescendantOf does not count the object itself, hence the separate test.
  if (new_parent && (new_parent == this || new_parent->IsDescendantOf(*this))) {
    Log::Error("SetParent: {} cannot go under its own descendant {}", Path(), new_parent->Path());
    return;
  }
  Scene* old_scene = _scene;
  std::unique_ptr<GameObject> self = DetachFromParent();
  if (new_parent) {
    if (new_parent->_scene != old_scene) SetSceneRecursive(new_parent->_scene);
    _parent = new_parent;
    new_parent->_children.push_back(std::move(self));
  } else {
    _scene->_roots.push_back(std::move(self));
  }
  // Activity depends on the parent chain and the scene, so it is settled only now: moving an
  // active object under an inactive one fires OnDisable here.
  RefreshTree();
}

std::size_t GameObject::sibling_index() const {
  const auto& siblings = const_cast<GameObject*>(this)->Siblings();
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  auto& siblings = Siblings();
  std::size_t from = sibling_index();
  // The index counts positions after removal: in A B C D, moving A to 2 gives B C A D. Larger
  // values mean last.
  index = std::min(index, siblings.size() - 1);
  auto self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (const auto& c : _children) {
    if (c->_name == name) return c.get();
  }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    // Empty segments are skipped, so "/Box//Text" equals "Box/Text", and an empty path gives this
    // object.
    if (!segment.empty()) at = at->FindChild(segment);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
  return _parent ? _parent->Path() + "/" + _name : _name;
}

bool GameObject::IsDescendantOf(const GameObject& other) const {
  for (const GameObject* p = _parent; p; p = p->_parent) {
    if (p == &other) return true;
  }
  return false;
}

bool GameObject::ActiveInHierarchy() const {
  return _active_self && (!_parent || _parent->ActiveInHierarchy());
}

bool GameObject::LiveAndActive() const {
  return _scene->live() && ActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (_active_self == active) return;
  _active_self = active;
  RefreshTree();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c._object = this;
  _components.push_back(std::move(component));
  // Must precede RefreshTree: a remembered "none" would hide the new component from a GetComponent
  // call in Awake.
  ForgetLookups();
  if (LiveAndActive()) RefreshTree();
}

void GameObject::RefreshTree() {
  // Index loops: handlers may add components or children while this runs.
  for (std::size_t i = 0; i < _components.size(); ++i) {
    Component& c = *_components[i];
    if (c._destroyed) continue;
    bool live = LiveAndActive();
    if (live && !c._awoken) {
      // Set before the call, as _live_enabled is below, so that a nested refresh from a handler
      // does not run it again.
      c._awoken = true;
      scenes().Register(c);
      c.Awake();
      live = LiveAndActive();  // Awake may have deactivated the object
    }
    bool want = live && c._enabled && c._awoken;
    if (want && !c._live_enabled) {
      c._live_enabled = true;
      c.OnEnable();
    } else if (!want && c._live_enabled) {
      c._live_enabled = false;
      c.OnDisable();
    }
    // Depends on the object's activity alone: a disabled component on an active object keeps its
    // routines.
    if (!live) c.StopAllRoutines();
  }
  for (std::size_t i = 0; i < _children.size(); ++i)
    _children[i]->RefreshTree();
}

}  // namespace vantrel
