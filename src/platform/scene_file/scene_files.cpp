/*
 * Turns scene and prefab JSON into objects with components and field values. A Builder walks the
 * JSON recursively: Build makes an object, Apply sets its keys and adds components and children,
 * and a "prefab" key pulls in another file through BuildPrefab. References are settled last, by
 * Finish, once the whole tree exists. Mismatches travel as exceptions inside the Builder, and
 * LoadScene and Instantiate turn them into an error text with a false or null result.
 */
#include "platform/scene_file/scene_files.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace vantrel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A mismatch in a file, with where it is.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Stops a prefab that contains itself. Depth starts at 0 and grows by one per prefab entered, so
// 16 levels (0 to 15) build and the next one fails.
constexpr int kMaxPrefabDepth = 16;

// Shares one LoadContext among all the objects it builds. Call Build for each root, then Finish
// once. After an exception the Builder is dropped, since its context may still point at the root
// of a half-built prefab.
class Builder {
 public:
  Builder(const SceneFiles& files, Scene& scene) : _files(files), _scene(scene) {
    _context.set_scene(&scene);
    _context.set_app(&scene.manager().app());
  }

  // Creates the object (and its tree) described by j. parent null: a root of the scene.
  GameObject& Build(const std::string& file, const json& j, GameObject* parent, int depth) {
    if (!j.is_object()) Fail(file, parent, "", "an object must be a JSON object");
    GameObject* object = nullptr;
    // With "prefab", Apply runs twice on the same root: first with the prefab file's keys inside
    // BuildPrefab, then with the keys of j below, which is how they override.
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) Fail(file, parent, "prefab", "expected a prefab name");
      object = &BuildPrefab(file, j["prefab"].get<std::string>(), parent, depth);
    } else {
      std::string name = j.value("name", std::string("GameObject"));
      if (!j.contains("name") || !j["name"].is_string()) {
        Fail(file, parent, "name", "every object needs a name");
      }
      object = parent ? &parent->CreateChild(name) : &_scene.CreateObject(name);
    }
    Apply(file, j, *object, depth);
    return *object;
  }

  // Must follow the last Build, because a path may name an object that comes later in the file.
  void Finish(const std::string& file) {
    if (auto failure = _context.ResolveAll())
      Fail(file, failure->object, failure->field, failure->message);
  }

 private:
  [[noreturn]] static void Fail(const std::string& file, const GameObject* object,
                                const std::string& field, const std::string& message) {
    std::string where = file;
    if (object) where += ": " + object->Path();
    if (!field.empty()) where += ": " + field;
    throw FileError(where + ": " + message);
  }

  GameObject& BuildPrefab(const std::string& file, const std::string& name, GameObject* parent,
                          int depth) {
    if (depth >= kMaxPrefabDepth)
      Fail(file, parent, "prefab", "prefabs nest too deeply at " + name);
    auto path = _files.FindPrefab(name);
    if (!path) Fail(file, parent, "prefab", "no prefab named " + name);
    std::string error;
    auto text = Files::ReadAllBytes(*path, &error);
    if (!text) Fail(file, parent, "prefab", error);
    // With exceptions turned off, bad JSON comes back as a discarded value, so the failure can
    // name the prefab's path.
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded()) Fail(file, parent, "prefab", path->string() + " is not valid JSON");
    if (doc.contains("prefab"))
      Fail(path->string(), parent, "prefab", "a prefab file holds one object");
    // Paths inside the prefab start at its own root.
    GameObject* outer_top = _context.top();
    // Prefabs nest, so the outer top is kept and put back after Apply; otherwise paths in the rest
    // of the outer file would start at this prefab's root.
    std::string outer_name = _context.top_name();
    std::string name_in_file = doc.value("name", std::string("GameObject"));
    GameObject& root =
        parent ? parent->CreateChild(name_in_file) : _scene.CreateObject(name_in_file);
    _context.set_top(&root, name_in_file);
    // Only entering a prefab adds to depth. Plain children pass it on unchanged, so it does not
    // limit how deep a tree goes within one file.
    Apply(path->string(), doc, root, depth + 1);
    _context.set_top(outer_top, outer_name);
    return root;
  }

  void Apply(const std::string& file, const json& j, GameObject& object, int depth) {
    static const std::set<std::string> kKeys = {"name",       "tag",      "active",
                                                "position",   "rotation", "scale",
                                                "components", "children", "prefab"};
    // Unknown keys fail before any key is applied. "prefab" is in the set although Apply does not
    // read it, because Build has already handled it.
    for (auto& [key, value] : j.items()) {
      if (!kKeys.contains(key)) Fail(file, &object, key, "unknown key");
    }
    if (j.contains("name")) {
      if (!j["name"].is_string()) Fail(file, &object, "name", "expected a string");
      object.set_name(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) Fail(file, &object, "tag", "expected a string");
      object.set_tag(j["tag"].get<std::string>());
    }
    Read(file, object, "position", j, object.transform().local_position);
    Read(file, object, "rotation", j, object.transform().local_rotation);
    Read(file, object, "scale", j, object.transform().local_scale);
    if (j.contains("active")) {
      bool active = true;
      Read(file, object, "active", j, active);
      object.SetActive(active);
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) Fail(file, &object, "components", "expected a list");
      for (const json& c : j["components"])
        AddComponent(file, c, object);
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) Fail(file, &object, "children", "expected a list");
      // These come in addition to the children a prefab already brought; they do not replace them.
      for (const json& c : j["children"])
        Build(file, c, &object, depth);
    }
  }

  // A missing key leaves value as it was, so an object that places a prefab changes only what it
  // names: with just "position", the prefab's rotation and scale stay.
  template <class V>
  void Read(const std::string& file, GameObject& object, const char* key, const json& j, V& value) {
    if (!j.contains(key)) return;
    _context.set_object(&object);
    _context.set_field(key);
    if (auto error = FieldCodec<V>::Read(value, j[key], _context)) Fail(file, &object, key, *error);
  }

  void AddComponent(const std::string& file, const json& c, GameObject& object) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Fail(file, &object, "components", "each component needs a \"type\"");
    }
    std::string type_name = c["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Instance().Find(type_name);
    if (!type) Fail(file, &object, "components", "unknown component " + type_name);
    Component& component = type->add(object);
    _context.set_object(&object);
    for (auto& [key, value] : c.items()) {
      if (key == "type") continue;
      std::string field_name = type_name + "." + key;
      // Handled here for every component type and never looked up as a field.
      if (key == "enabled") {
        if (!value.is_boolean()) Fail(file, &object, field_name, "expected true or false");
        component.set_enabled(value.get<bool>());
        continue;
      }
      const FieldInfo* field = type->FindField(key);
      if (!field) Fail(file, &object, field_name, "no such field");
      _context.set_field(field_name);
      if (auto error = field->read(component, value, _context))
        Fail(file, &object, field_name, *error);
    }
  }

  const SceneFiles& _files;
  Scene& _scene;
  LoadContext _context;
};

std::optional<json> ReadJson(const fs::path& file, std::string* error) {
  auto text = Files::ReadAllBytes(file, error);
  if (!text) return std::nullopt;
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    if (error) *error = file.string() + ": not valid JSON";
    return std::nullopt;
  }
  return doc;
}

}  // namespace

SceneFiles::SceneFiles(std::vector<fs::path> asset_roots) : _roots(std::move(asset_roots)) {}

void SceneFiles::RegisterScenes(SceneManager& scenes) const {
  for (const fs::path& root : _roots) {
    // A root without a scenes folder sets ec and gives an empty range, so it is skipped without an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "scenes", ec)) {
      if (entry.path().extension() != ".json") continue;
      std::string name = entry.path().stem().string();
      if (scenes.HasScene(name)) continue;
      fs::path file = entry.path();
      // A copy of the folders: the scene may load long after this object is gone.
      scenes.RegisterScene(name, [files = *this, file](Scene& scene) {
        std::string error;
        // A scene builder returns nothing, so failure has to be thrown; SceneManager::EndFrame
        // catches it, logs it and gives up the load.
        if (!files.LoadScene(scene, file, &error)) throw std::runtime_error(error);
      });
    }
  }
}

bool SceneFiles::LoadScene(Scene& scene, const fs::path& file, std::string* error) const {
  auto doc = ReadJson(file, error);
  if (!doc) return false;
  try {
    // The is_object test has to come first, as operator[] with a key throws on other types such as
    // a list. On an object without "objects" it inserts null, which then fails is_array.
    if (!doc->is_object() || !(*doc)["objects"].is_array()) {
      throw FileError(file.string() + ": expected {\"objects\": [...]}");
    }
    Builder builder(*this, scene);
    for (const json& o : (*doc)["objects"])
      builder.Build(file.string(), o, nullptr, 0);
    builder.Finish(file.string());
    return true;
  } catch (const std::exception& e) {
    // A mismatch inside a prefab names the prefab's file; say which scene it was for.
    std::string message = e.what();
    // rfind at position 0 is a prefix test: a message that already begins with the scene file is
    // left alone, so the name does not appear twice.
    if (message.rfind(file.string(), 0) != 0) message = file.string() + ": " + message;
    if (error) *error = message;
    return false;
  }
}

std::optional<fs::path> SceneFiles::FindPrefab(std::string_view name) const {
  if (name.empty() || name.find("..") != std::string_view::npos) return std::nullopt;
  // The name may hold a slash: "ui/Box" looks for prefabs/ui/Box.json in each root, and the first
  // hit wins.
  for (const fs::path& root : _roots) {
    fs::path p = root / "prefabs" / (std::string(name) + ".json");
    if (Files::Exists(p)) return p;
  }
  return std::nullopt;
}

GameObject* SceneFiles::Instantiate(std::string_view prefab, Scene& scene, GameObject* parent,
                                    std::string* error) const {
  // Built asleep under an inactive holder, so no handler runs before every field is set.
  GameObject& holder = parent ? parent->CreateChild("(loading)") : scene.CreateObject("(loading)");
  holder.SetActive(false);
  GameObject* root = nullptr;
  try {
    std::string where = "prefab " + std::string(prefab);
    Builder builder(*this, scene);
    // Wrapping the name in a one-key object sends a prefab made from code down the same route as
    // one placed in a file.
    root = &builder.Build(where, json{{"prefab", std::string(prefab)}}, &holder, 0);
    builder.Finish(where);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    Log::Error("{}", e.what());
    // Whatever was built sits under the holder, so it goes with the holder at the end of the
    // frame.
    scene.manager().Destroy(holder);
    return nullptr;
  }
  // The move must come before Destroy, which marks the holder's whole tree at once; a root still
  // under it would be destroyed as well.
  root->SetParent(parent);
  scene.manager().Destroy(holder);
  return root;
}

}  // namespace vantrel
