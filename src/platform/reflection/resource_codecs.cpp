/*
 * Turns a JSON resource name into a shared pointer for each of four field types. The Read
 * functions differ only in the loader they pass and the word used in error messages; the shared
 * template does the checks and returns either an error text or nullopt for success.
 */
#include "platform/reflection/resource_codecs.h"

#include "platform/app.h"
#include "platform/resources/resources.h"

namespace vantrel {

namespace {

template <class T, class Load>
std::optional<std::string> ReadResource(std::shared_ptr<T>& v, const nlohmann::json& j,
                                        LoadContext& ctx, const char* what, Load load) {
  // Cleared before any check, so a failed read leaves the field empty rather than holding its
  // previous resource.
  v.reset();
  if (j.is_null()) return std::nullopt;
  if (!j.is_string()) return codec_detail::Expected("a resource name", j);
  // Tested after null, so an empty field still reads without an app; only an actual name needs
  // one.
  if (!ctx.app()) return std::string("no resources to load ") + what + " from";
  std::string name = j.get<std::string>();
  v = load(ctx.app()->resources(), name);
  if (!v) return std::string("no ") + what + " named " + name;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FieldCodec<std::shared_ptr<Sprite>>::Read(std::shared_ptr<Sprite>& v,
                                                                     const nlohmann::json& j,
                                                                     LoadContext& ctx) {
  return ReadResource(v, j, ctx, "picture",
                      [](Resources& r, const std::string& n) { return r.LoadSprite(n); });
}

std::optional<std::string> FieldCodec<std::shared_ptr<Texture>>::Read(std::shared_ptr<Texture>& v,
                                                                      const nlohmann::json& j,
                                                                      LoadContext& ctx) {
  // Shares the word "picture" with sprites, so a missing "Rope3/rope3" reports "no picture named
  // Rope3/rope3" for either type.
  return ReadResource(v, j, ctx, "picture",
                      [](Resources& r, const std::string& n) { return r.LoadTexture(n); });
}

std::optional<std::string> FieldCodec<std::shared_ptr<AudioClip>>::Read(
    std::shared_ptr<AudioClip>& v, const nlohmann::json& j, LoadContext& ctx) {
  // The lambda fixes which loader runs; its result must be assignable to the field's pointer type.
  return ReadResource(v, j, ctx, "sound",
                      [](Resources& r, const std::string& n) { return r.LoadAudioClip(n); });
}

std::optional<std::string> FieldCodec<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& v,
                                                                       const nlohmann::json& j,
                                                                       LoadContext& ctx) {
  return ReadResource(v, j, ctx, "material",
                      [](Resources& r, const std::string& n) { return r.LoadMaterial(n); });
}

}  // namespace vantrel
