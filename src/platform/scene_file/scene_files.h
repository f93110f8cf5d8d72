#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class GameObject;
class Scene;
class SceneManager;

// Scenes and prefabs written as JSON files: assets/scenes/NAME.json and assets/prefabs/NAME.json.
//
//   {"objects": [                                   a scene: its root objects
//     {"name": "Canvas", "tag": "MainCanvas", "active": true,
//      "position": [0, 0, 0], "rotation": 0, "scale": [1, 1],
//      "components": [{"type": "FadeScript", "fade_in_on_start": true}],
//      "children": [{"name": "Fade"}, {"prefab": "DialogBox", "name": "Dialog"}]}]}
//
// A prefab file is one object. "prefab" places a prefab's tree; the object's own keys override
// its root's. References to other objects are paths: "/A/B" from the top of the file, "B/C" below
// the object, "../B" beside it, "." itself. A file that does not match (an unknown key or
// component, a bad field value, a path to nothing) fails as a whole, with a message naming the
// file, the object path and the field.
class SceneFiles {
 public:
  // Folders that hold scenes/ and prefabs/, searched in order.
  explicit SceneFiles(std::vector<std::filesystem::path> asset_roots);

  // Registers every scenes/*.json under its file name. Files found later do not replace earlier
  // ones, nor scenes that were already registered.
  void RegisterScenes(SceneManager& scenes) const;

  // Builds a scene file's objects into the scene. False with the reason on any mismatch (the
  // scene keeps whatever had been built; a scene being loaded is then abandoned).
  bool LoadScene(Scene& scene, const std::filesystem::path& file, std::string* error) const;

  // Makes a prefab's tree under parent (or as a root of the scene). Null with the reason when the
  // prefab is missing or does not match; nothing is left behind then.
  GameObject* Instantiate(std::string_view prefab, Scene& scene, GameObject* parent,
                          std::string* error) const;

  std::optional<std::filesystem::path> FindPrefab(std::string_view name) const;
  const std::vector<std::filesystem::path>& roots() const { return _roots; }

 private:
  std::vector<std::filesystem::path> _roots;
};

}  // namespace vantrel
