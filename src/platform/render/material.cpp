/*
 * Stores a material's textures, colours and numbers in three separate maps, so one key can hold a
 * value of each kind. Setters replace an earlier value; getters go through Lookup, which returns a
 * copy or the fallback and adds nothing to the map.
 */
#include "platform/render/material.h"

namespace vantrel {

namespace {
template <class Map, class V>
V Lookup(const Map& map, std::string_view key, V fallback) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

void Material::SetTexture(std::string_view key, std::shared_ptr<Texture> texture) {
  _textures.insert_or_assign(std::string(key), std::move(texture));
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view key) const {
  return Lookup(_textures, key, std::shared_ptr<Texture>());
}
void Material::SetColor(std::string_view key, Color color) {
  _colors.insert_or_assign(std::string(key), color);
}
Color Material::GetColor(std::string_view key, Color fallback) const {
  return Lookup(_colors, key, fallback);
}
void Material::SetFloat(std::string_view key, float value) {
  _floats.insert_or_assign(std::string(key), value);
}
float Material::GetFloat(std::string_view key, float fallback) const {
  return Lookup(_floats, key, fallback);
}
bool Material::HasProperty(std::string_view key) const {
  // A texture set to null still counts as present here, though GetTexture returns null for it.
  return _textures.count(key) || _colors.count(key) || _floats.count(key);
}

}  // namespace vantrel
