/*
 * Keeps component types findable by name and by C++ type, and finds their fields, methods and
 * instances. Add fills both maps: the name map owns each entry and the type map points at it.
 * Field and method searches come back to the registry to climb from a type to its base.
 */
#include "platform/reflection/component_registry.h"

#include <stdexcept>
#include <typeinfo>

namespace vantrel {

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on first use, so static initialisers in other files can register in whatever order they
  // run.
  static ComponentRegistry registry;
  return registry;
}

ComponentType& ComponentRegistry::Add(std::string name, std::type_index type) {
  if (_by_name.contains(name)) throw std::logic_error("component type registered twice: " + name);
  auto owned = std::make_unique<ComponentType>();
  owned->name = name;
  // Stays valid after the move below: the entry lives on the heap and only its owner changes.
  ComponentType& t = *owned;
  _by_name.emplace(std::move(name), std::move(owned));
  _by_type.emplace(type, &t);
  return t;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = _by_name.find(name);
  return it == _by_name.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::TypeOf(std::type_index type) const {
  auto it = _by_type.find(type);
  return it == _by_type.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& component) const {
  return TypeOf(std::type_index(typeid(component)));
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : _by_name)
    out.push_back(name);
  return out;
}

namespace {
// Looks through a type and then its registered base classes.
template <class Item, class Pick>
const Item* FindInChain(const ComponentType* t, std::string_view name, Pick pick) {
  // The derived type comes first, so its entry hides a base's entry of the same name. An
  // unregistered base ends the search.
  for (; t; t = t->base ? ComponentRegistry::Instance().TypeOf(*t->base) : nullptr) {
    for (const Item& item : pick(*t)) {
      if (item.name == name) return &item;
    }
  }
  return nullptr;
}
}  // namespace

const FieldInfo* ComponentType::FindField(std::string_view field) const {
  // Returning auto& avoids a copy of the list, into which the resulting pointer would dangle.
  return FindInChain<FieldInfo>(
      this, field, [](const ComponentType& t) -> auto& { return t.fields; });
}

const MethodInfo* ComponentType::FindMethod(std::string_view method) const {
  return FindInChain<MethodInfo>(
      this, method, [](const ComponentType& t) -> auto& { return t.methods; });
}

Component* ComponentType::FindOn(const GameObject& object) const {
  for (const auto& c : object.components()) {
    if (!c->destroyed() && is_instance(*c)) return c.get();
  }
  return nullptr;
}

}  // namespace vantrel
