/*
 * Declares how fields holding shared sprites, textures, sounds and materials are read from JSON
 * and written back. Reading needs the load context to reach the resources, while writing ignores
 * the pointer and yields null.
 */
#pragma once

#include <memory>

#include "platform/reflection/field_codec.h"

namespace vantrel {

// Forward declarations are enough here: a shared_ptr may name an incomplete type, and its deleter
// is fixed where the object is created.
class AudioClip;
class Material;
struct Sprite;
class Texture;

// Pictures, sounds and materials in scene files and animations: their resource names
// ("Rope3/rope3"). A name that does not load is a load error; null leaves the field empty.
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static std::string kind() { return "sprite"; }
  static std::optional<std::string> Read(std::shared_ptr<Sprite>& v, const nlohmann::json& j,
                                         LoadContext& ctx);
  // The pointer is not turned back into a name, so reading this output again gives an empty field,
  // not the same sprite.
  static nlohmann::json Write(const std::shared_ptr<Sprite>&) { return nullptr; }
};

template <>
struct FieldCodec<std::shared_ptr<Texture>> {
  static std::string kind() { return "texture"; }
  static std::optional<std::string> Read(std::shared_ptr<Texture>& v, const nlohmann::json& j,
                                         LoadContext& ctx);
  static nlohmann::json Write(const std::shared_ptr<Texture>&) { return nullptr; }
};

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static std::string kind() { return "sound"; }
  static std::optional<std::string> Read(std::shared_ptr<AudioClip>& v, const nlohmann::json& j,
                                         LoadContext& ctx);
  static nlohmann::json Write(const std::shared_ptr<AudioClip>&) { return nullptr; }
};

template <>
struct FieldCodec<std::shared_ptr<Material>> {
  static std::string kind() { return "material"; }
  static std::optional<std::string> Read(std::shared_ptr<Material>& v, const nlohmann::json& j,
                                         LoadContext& ctx);
  static nlohmann::json Write(const std::shared_ptr<Material>&) { return nullptr; }
};

}  // namespace vantrel
