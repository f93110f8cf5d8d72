#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class GameObject;
class SceneManager;

// A tree of objects loaded under one name. A scene that is not live yet (being loaded, activation
// held) holds its objects asleep: no handler runs until it becomes the active scene.
class Scene {
 public:
  Scene(SceneManager& manager, std::string name, bool live);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  bool live() const { return _live; }
  SceneManager& manager() const { return _manager; }

  GameObject& CreateObject(std::string name);
  std::size_t root_count() const { return _roots.size(); }
  GameObject& root(std::size_t i) const { return *_roots[i]; }

  // Path lookup. "A/B" finds an object B whose parent is A anywhere in the tree; "/A/B" starts
  // at a root. The first match in depth-first order wins, active or not.
  GameObject* Find(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;

 private:
  friend class SceneManager;
  friend class GameObject;

  SceneManager& _manager;
  std::string _name;
  std::vector<std::unique_ptr<GameObject>> _roots;
  bool _live;
};

}  // namespace vantrel
