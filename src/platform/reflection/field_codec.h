#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/game_object.h"
#include "platform/vec2.h"

namespace vantrel {

class App;
class Component;
class GameObject;
class Scene;

// What a scene file needs while its fields are read: references to other objects are written as
// paths and resolved once the whole tree exists.
class LoadContext {
 public:
  // Takes the object a path leads to (never null); returns an error text or nothing.
  using Apply = std::function<std::optional<std::string>(GameObject&)>;

  struct Failure {
    GameObject* object;
    std::string field;
    std::string message;
  };

  // Where reading stands: the object whose fields are read, the field, and the top of the file
  // ("/A/B" paths start at top when it is set, else at the scene's roots).
  void set_object(GameObject* object) { _object = object; }
  GameObject* object() const { return _object; }
  void set_field(std::string field) { _field = std::move(field); }
  // A prefab's root, and the name its own file gives it (the placing object may rename it).
  void set_top(GameObject* top, std::string name = {}) {
    _top = top;
    _top_name = std::move(name);
  }
  const std::string& top_name() const { return _top_name; }
  GameObject* top() const { return _top; }
  void set_scene(Scene* scene) { _scene = scene; }
  // The app whose resources name-typed fields (pictures, sounds) load from; may be null.
  void set_app(App* app) { _app = app; }
  App* app() const { return _app; }

  // Resolves path once the tree is complete and hands the object to apply.
  void DeferResolve(std::string path, Apply apply);
  // Runs every deferred resolution; the first failure, if any.
  std::optional<Failure> ResolveAll();

  // "/A/B" from the top; "." the object itself; "A/B" below it; "../A" beside it.
  static GameObject* Resolve(GameObject* from, GameObject* top, std::string_view top_name,
                             Scene* scene, std::string_view path);

 private:
  struct Pending {
    GameObject* from;
    GameObject* top;
    std::string top_name;
    Scene* scene;
    std::string field;
    std::string path;
    Apply apply;
  };
  GameObject* _object = nullptr;
  GameObject* _top = nullptr;
  std::string _top_name;
  Scene* _scene = nullptr;
  App* _app = nullptr;
  std::string _field;
  std::vector<Pending> _pending;
};

// Names for an enumeration's values in scene files ("type": "Sliced"). Specialise with
//   static constexpr std::pair<std::string_view, E> names[] = {{"Simple", E::Simple}, ...};
template <class E>
struct EnumNames {
  static constexpr bool defined = false;
};

// How one field type is read from and written to JSON. Specialise it to make a new type usable in
// scene files (the renderer does it for colours).
template <class V, class Enable = void>
struct FieldCodec;

namespace codec_detail {
inline std::string Expected(const char* what, const nlohmann::json& j) {
  return std::string("expected ") + what + ", got " + j.dump();
}
}  // namespace codec_detail

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_enum_v<V>>> {
  static std::string kind() {
    if constexpr (std::is_same_v<V, bool>) return "bool";
    if constexpr (std::is_enum_v<V>) return "enum";
    if constexpr (std::is_integral_v<V>) return "int";
    return "float";
  }
  static std::optional<std::string> Read(V& v, const nlohmann::json& j, LoadContext&) {
    if constexpr (std::is_same_v<V, bool>) {
      if (!j.is_boolean()) return codec_detail::Expected("true or false", j);
      v = j.get<bool>();
    } else if constexpr (std::is_enum_v<V>) {
      if constexpr (EnumNames<V>::defined) {
        if (j.is_string()) {
          for (const auto& [name, value] : EnumNames<V>::names) {
            if (name == j.get<std::string>()) {
              v = value;
              return std::nullopt;
            }
          }
          return "unknown value " + j.dump();
        }
      }
      if (!j.is_number_integer()) return codec_detail::Expected("a name or a whole number", j);
      v = static_cast<V>(j.get<long long>());
    } else if constexpr (std::is_integral_v<V>) {
      if (!j.is_number_integer()) return codec_detail::Expected("a whole number", j);
      v = static_cast<V>(j.get<long long>());
    } else {
      if (!j.is_number()) return codec_detail::Expected("a number", j);
      v = j.get<V>();
    }
    return std::nullopt;
  }
  static nlohmann::json Write(const V& v) {
    if constexpr (std::is_enum_v<V>) {
      if constexpr (EnumNames<V>::defined) {
        for (const auto& [name, value] : EnumNames<V>::names) {
          if (value == v) return std::string(name);
        }
      }
      return static_cast<long long>(v);
    } else {
      return v;
    }
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "string"; }
  static std::optional<std::string> Read(std::string& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_string()) return codec_detail::Expected("a string", j);
    v = j.get<std::string>();
    return std::nullopt;
  }
  static nlohmann::json Write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
  static std::string kind() { return "Vec2"; }
  static std::optional<std::string> Read(Vec2& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
      return codec_detail::Expected("[x, y]", j);
    }
    v = {j[0].get<float>(), j[1].get<float>()};
    return std::nullopt;
  }
  static nlohmann::json Write(const Vec2& v) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vec3> {
  static std::string kind() { return "Vec3"; }
  static std::optional<std::string> Read(Vec3& v, const nlohmann::json& j, LoadContext&) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3))
      return codec_detail::Expected("[x, y, z]", j);
    for (const auto& n : j) {
      if (!n.is_number()) return codec_detail::Expected("[x, y, z]", j);
    }
    v = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
    return std::nullopt;
  }
  static nlohmann::json Write(const Vec3& v) { return {v.x, v.y, v.z}; }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static std::string kind() { return "list of " + FieldCodec<V>::kind(); }
  static std::optional<std::string> Read(std::vector<V>& v, const nlohmann::json& j,
                                         LoadContext& ctx) {
    if (!j.is_array()) return codec_detail::Expected("a list", j);
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (auto error = FieldCodec<V>::Read(v[i], j[i], ctx)) {
        return "item " + std::to_string(i) + ": " + *error;
      }
    }
    return std::nullopt;
  }
  static nlohmann::json Write(const std::vector<V>& v) {
    nlohmann::json out = nlohmann::json::array();
    for (const V& x : v)
      out.push_back(FieldCodec<V>::Write(x));
    return out;
  }
};

// A reference to another object, written as a path. A missing object is a load error; null in
// the file leaves the reference empty.
template <>
struct FieldCodec<GameObject*> {
  static std::string kind() { return "object"; }
  static std::optional<std::string> Read(GameObject*& v, const nlohmann::json& j, LoadContext& ctx);
  static nlohmann::json Write(GameObject* const& v);
};

// A reference to a component of type T on another object: its path.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string kind() { return "component"; }
  static std::optional<std::string> Read(T*& v, const nlohmann::json& j, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) return codec_detail::Expected("a path", j);
    std::string path = j.get<std::string>();
    ctx.DeferResolve(path, [&v, path](GameObject& target) -> std::optional<std::string> {
      v = target.GetComponent<T>();
      if (!v) return "the object at " + path + " has no such component";
      return std::nullopt;
    });
    return std::nullopt;
  }
  static nlohmann::json Write(T* const& v) {
    return v ? nlohmann::json(v->game_object().Path()) : nlohmann::json();
  }
};

}  // namespace vantrel
