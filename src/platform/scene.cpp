/*
 * Owns one scene's tree of objects and answers path and tag lookups on it. Find cuts the path into
 * names, then either steps down from a root or tests objects from the last name upwards.
 * FindWithTag shares the same depth-first walk, which goes through the roots in the order they
 * were added and tests an object before its children.
 */
#include "platform/scene.h"

#include <functional>

#include "platform/game_object.h"

namespace vantrel {

namespace {

// Empty segments are dropped, so "/A//B/" gives A and B. The views point into path and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    if (!segment.empty()) out.push_back(segment);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// True when the object and its ancestors end with the given names, last name on the object.
bool MatchesTail(const GameObject& object, const std::vector<std::string_view>& segments) {
  const GameObject* at = &object;
  // For "A/B" the object must be B and its parent A; running out of parents first is a mismatch.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (!at || at->name() != *it) return false;
    at = at->parent();
  }
  return true;
}

GameObject* FindDepthFirst(GameObject& object, const std::function<bool(const GameObject&)>& pred) {
  if (pred(object)) return &object;
  for (std::size_t i = 0; i < object.child_count(); ++i) {
    if (auto* found = FindDepthFirst(object.child(i), pred)) return found;
  }
  return nullptr;
}

}  // namespace

Scene::Scene(SceneManager& manager, std::string name, bool live)
    : _manager(manager), _name(std::move(name)), _live(live) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name) {
  _roots.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  return *_roots.back();
}

GameObject* Scene::Find(std::string_view path) const {
  std::vector<std::string_view> segments = Split(path);
  // Both "" and "/" end here, which also makes path.front() below valid.
  if (segments.empty()) return nullptr;
  if (path.front() == '/') {
    for (const auto& root : _roots) {
      // Roots may share a name, so a failed descent moves on to the next root of that name.
      if (root->name() != segments.front()) continue;
      GameObject* at = root.get();
      for (std::size_t i = 1; i < segments.size() && at; ++i)
        at = at->FindChild(segments[i]);
      if (at) return at;
    }
    return nullptr;
  }
  auto pred = [&](const GameObject& o) { return MatchesTail(o, segments); };
  for (const auto& root : _roots) {
    if (auto* found = FindDepthFirst(*root, pred)) return found;
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto pred = [&](const GameObject& o) { return o.tag() == tag; };
  for (const auto& root : _roots) {
    if (auto* found = FindDepthFirst(*root, pred)) return found;
  }
  return nullptr;
}

}  // namespace vantrel
