/*
 * Collects references to objects while fields are read, then turns their paths into pointers in
 * ResolveAll. DeferResolve stores each path with the object, top, scene and field current at that
 * moment, because the context moves on before resolving. Resolve walks a path segment by segment
 * and gives null when a step leads nowhere, which ResolveAll reports as a failure.
 */
#include "platform/reflection/field_codec.h"

#include "platform/scene.h"

namespace vantrel {

void LoadContext::DeferResolve(std::string path, Apply apply) {
  _pending.push_back({_object, _top, _top_name, _scene, _field, std::move(path), std::move(apply)});
}

std::optional<LoadContext::Failure> LoadContext::ResolveAll() {
  for (Pending& p : _pending) {
    GameObject* target = Resolve(p.from, p.top, p.top_name, p.scene, p.path);
    if (!target) return Failure{p.from, p.field, "no object at " + p.path};
    if (auto error = p.apply(*target)) return Failure{p.from, p.field, *error};
  }
  _pending.clear();
  return std::nullopt;
}

GameObject* LoadContext::Resolve(GameObject* from, GameObject* top, std::string_view top_name,
                                 Scene* scene, std::string_view path) {
  if (path.empty()) return nullptr;
  if (path.front() == '/') {
    std::string_view rest = path.substr(1);
    std::size_t slash = rest.find('/');
    if (top) {
      // The first segment must be the top's name: with top_name "Car", "/Car/Body" looks for
      // "Body" below top, and "/Car" is top itself.
      if (rest.substr(0, slash) != top_name) return nullptr;
      return slash == std::string_view::npos ? top : top->Find(rest.substr(slash + 1));
    }
    return scene ? scene->Find(path) : nullptr;
  }
  // ".." above a root of the scene reaches the scene's other roots.
  GameObject* at = from;
  // While true, at is null. From root A, "../B" sets it at ".." and then finds "/B" in the scene.
  bool scene_level = false;
  while ((at || scene_level) && !path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    if (segment == "..") {
      if (scene_level) return nullptr;
      if (at->parent()) {
        at = at->parent();
      } else if (at == top || !scene) {
        return nullptr;
      } else {
        scene_level = true;
        at = nullptr;
      }
    } else if (!segment.empty() && segment != ".") {
      if (scene_level) {
        at = scene->Find("/" + std::string(segment));
        scene_level = false;
      } else {
        at = at->FindChild(segment);
      }
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return scene_level ? nullptr : at;
}

std::optional<std::string> FieldCodec<GameObject*>::Read(GameObject*& v, const nlohmann::json& j,
                                                         LoadContext& ctx) {
  v = nullptr;
  if (j.is_null()) return std::nullopt;
  if (!j.is_string()) return codec_detail::Expected("a path", j);
  // The lambda refers to the field itself, so the field must keep its address until ResolveAll has
  // run.
  ctx.DeferResolve(j.get<std::string>(), [&v](GameObject& target) -> std::optional<std::string> {
    v = &target;
    return std::nullopt;
  });
  return std::nullopt;
}

nlohmann::json FieldCodec<GameObject*>::Write(GameObject* const& v) {
  return v ? nlohmann::json(v->Path()) : nlohmann::json();
}

}  // namespace vantrel
