#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/color.h"
#include "platform/render/texture.h"

namespace vantrel {

// Named values for a renderer, as art sets them up. The renderer honours what SDL can draw:
// "_MainTex" (the picture, when the renderer has none of its own), "_Color" (a tint multiplied
// with the renderer's colour) and "_Blend" (0 alpha blending, 1 additive). Every other value is
// kept for the code that reads it.
class Material {
 public:
  static constexpr std::string_view MAIN_TEX = "_MainTex";
  static constexpr std::string_view COLOR = "_Color";
  static constexpr std::string_view BLEND = "_Blend";

  Material() = default;
  explicit Material(std::string name) : name(std::move(name)) {}

  std::string name;

  void SetTexture(std::string_view key, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(std::string_view key) const;
  void SetColor(std::string_view key, Color color);
  Color GetColor(std::string_view key, Color fallback = Color::White()) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool HasProperty(std::string_view key) const;

  std::shared_ptr<Texture> main_texture() const { return GetTexture(MAIN_TEX); }
  Color color() const { return GetColor(COLOR); }
  bool additive() const { return GetFloat(BLEND) == 1.0f; }

 private:
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> _textures;
  std::map<std::string, Color, std::less<>> _colors;
  std::map<std::string, float, std::less<>> _floats;
};

}  // namespace vantrel
