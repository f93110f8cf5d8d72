#pragma once

#include "platform/reflection/field_codec.h"
#include "platform/render/color.h"

namespace vantrel {

// Colours in scene files: [r, g, b] or [r, g, b, a] from 0 to 1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static std::string kind() { return "Color"; }
  static std::optional<std::string> Read(Color& v, const nlohmann::json& j, LoadContext&);
  static nlohmann::json Write(const Color& v) { return {v.r, v.g, v.b, v.a}; }
};

}  // namespace vantrel
