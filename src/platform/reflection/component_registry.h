#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/game_object.h"
#include "platform/reflection/field_codec.h"

namespace vantrel {

class Component;
class GameObject;

// A field a scene file can set and an animation can drive.
struct FieldInfo {
  std::string name;
  std::string kind;  // "bool", "int", "float", "string", "Vec2", "object", "list", ...
  // Reads the field from JSON; references are resolved later through the context.
  std::function<std::optional<std::string>(Component&, const nlohmann::json&, LoadContext&)> read;
  std::function<nlohmann::json(const Component&)> write;
  // For numeric fields (animation curves): the value as a float.
  std::function<void(Component&, float)> set_number;
  std::function<std::optional<float>(const Component&)> get_number;
};

// A public method interface buttons and animation events call by name. Its one optional argument
// comes as JSON (a number, a string or a bool).
struct MethodInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&)> call;
};

// One registered component type: how to make it and what it exposes.
struct ComponentType {
  std::string name;
  std::function<Component&(GameObject&)> add;
  std::function<bool(const Component&)>
      is_instance;  // true for this type and types derived from it
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::optional<std::type_index> base;  // a registered base class whose fields come along

  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
  // The first component of this type (or derived from it) on the object.
  Component* FindOn(const GameObject& object) const;
};

// Every component type that scene files, buttons and animations can name. Types register once,
// at start-up (see VANTREL_REGISTER_COMPONENT); lookups are read-only afterwards.
class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  template <class T>
  class Builder;

  template <class T>
  Builder<T> Register(std::string name);

  const ComponentType* Find(std::string_view name) const;
  // The registered type of a component (its most derived registered type), or null.
  const ComponentType* TypeOf(const Component& component) const;
  const ComponentType* TypeOf(std::type_index type) const;
  std::vector<std::string> names() const;

 private:
  ComponentType& Add(std::string name, std::type_index type);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> _by_name;
  std::map<std::type_index, ComponentType*> _by_type;
};

namespace reflection_detail {

template <class T, class R>
std::function<void(Component&, const nlohmann::json&)> Caller(R (T::*method)()) {
  return [method](Component& c, const nlohmann::json&) { (static_cast<T&>(c).*method)(); };
}

// One argument, taken from JSON: a number, a bool or a text. A missing argument is the type's
// default value; one of the wrong kind is too (with no exception escaping into the caller).
template <class T, class R, class A>
std::function<void(Component&, const nlohmann::json&)> Caller(R (T::*method)(A)) {
  return [method](Component& c, const nlohmann::json& arg) {
    using Arg = std::remove_cvref_t<A>;
    T& self = static_cast<T&>(c);
    if constexpr (std::is_same_v<Arg, std::string_view>) {
      std::string text = arg.is_string() ? arg.get<std::string>() : std::string();
      (self.*method)(std::string_view(text));
    } else if constexpr (std::is_same_v<Arg, std::string>) {
      (self.*method)(arg.is_string() ? arg.get<std::string>() : std::string());
    } else if constexpr (std::is_same_v<Arg, bool>) {
      (self.*method)(arg.is_boolean() && arg.get<bool>());
    } else {
      static_assert(std::is_arithmetic_v<Arg>, "bound methods take a number, a bool or a text");
      (self.*method)(arg.is_number() ? arg.get<Arg>() : Arg{});
    }
  };
}

}  // namespace reflection_detail

template <class T>
class ComponentRegistry::Builder {
 public:
  explicit Builder(ComponentType& type) : _type(type) {}

  template <class V>
  Builder& Field(std::string name, V T::*member) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<V>::kind();
    f.read = [member, name](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      return FieldCodec<V>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    f.write = [member](const Component& c) {
      return FieldCodec<V>::Write(static_cast<const T&>(c).*member);
    };
    if constexpr (std::is_arithmetic_v<V>) {
      f.set_number = [member](Component& c, float v) {
        if constexpr (std::is_same_v<V, bool>) {
          static_cast<T&>(c).*member = v >= 0.5f;
        } else {
          static_cast<T&>(c).*member = static_cast<V>(v);
        }
      };
      f.get_number = [member](const Component& c) -> std::optional<float> {
        return static_cast<float>(static_cast<const T&>(c).*member);
      };
    }
    _type.fields.push_back(std::move(f));
    return *this;
  }

  template <class M>
  Builder& Method(std::string name, M method) {
    _type.methods.push_back({std::move(name), reflection_detail::Caller(method)});
    return *this;
  }

  // Fields and methods of a registered base class come along.
  template <class B>
  Builder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    _type.base = std::type_index(typeid(B));
    return *this;
  }

 private:
  ComponentType& _type;
};

template <class T>
ComponentRegistry::Builder<T> ComponentRegistry::Register(std::string name) {
  ComponentType& type = Add(std::move(name), typeid(T));
  type.add = [](GameObject& o) -> Component& {
    if constexpr (std::is_abstract_v<T>) {
      throw std::runtime_error("a " + std::string(typeid(T).name()) + " cannot be added itself");
    } else {
      return o.AddComponent<T>();
    }
  };
  type.is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  return Builder<T>(type);
}

}  // namespace vantrel

// Registers a component type when the program starts. Use once, in the type's .cpp file:
//
//   VANTREL_REGISTER_COMPONENT(FadeScript, [](auto& t) {
//     t.Field("fade_in_on_start", &FadeScript::fade_in_on_start).Method("FadeOut",
//     &FadeScript::FadeOut);
//   });
#define VANTREL_REGISTER_COMPONENT(Type, ...)                                      \
  static const bool vantrel_registered_##Type = [] {                               \
    auto builder = ::vantrel::ComponentRegistry::Instance().Register<Type>(#Type); \
    (__VA_ARGS__)(builder);                                                        \
    return true;                                                                   \
  }()
