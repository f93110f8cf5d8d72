/*
 * Draws one straight piece of rope as a textured quad on a child object named "sprite", which is
 * found or created when first needed. SetPosition rebuilds the quad only if its input changed or a
 * new picture was set. SavePosition just records the ends, and UpdateFromSavedPosition later
 * passes the latest record to SetPosition.
 */
#include "character/rope_thread_script.h"

#include "character/manual_alpha_shader_script.h"
#include "character/rope_drawing.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace vantrel {

void RopeThreadScript::EnsureSprite() {
  // The mesh renderer doubles as the sign that the setup is done, so the methods below can call
  // this freely.
  if (_mesh_renderer) return;
  _sprite_object = game_object().FindChild("sprite");
  if (!_sprite_object) _sprite_object = &game_object().CreateChild("sprite");
  _mesh_renderer = _sprite_object->GetComponent<MeshRenderer>();
  if (!_mesh_renderer) _mesh_renderer = &_sprite_object->AddComponent<MeshRenderer>();
  _shader = _sprite_object->GetComponent<ManualAlphaShaderScript>();
  if (!_shader) _shader = &_sprite_object->AddComponent<ManualAlphaShaderScript>();
  // Surroundings and layer may have been set before the sprite existed; they are handed over here.
  _shader->_surroundings = _surroundings;
  _mesh_renderer->sorting_order = _layer;
  std::copy(rope_drawing::SegmentQuad::TRIANGLES.begin(),
            rope_drawing::SegmentQuad::TRIANGLES.end(), _tris.begin());
}

void RopeThreadScript::SetSurroundings(const RopeSurroundings* surroundings) {
  _surroundings = surroundings;
  // The material is not rebuilt by this: the shader script reads the new surroundings the next
  // time it applies.
  if (_shader) _shader->_surroundings = surroundings;
}

void RopeThreadScript::SetPosition(Vec2 from_point, Vec2 to_point, float threads_distance) {
  // _drawn is false until the first quad and again after SetTexture, which forces a redraw even
  // with the same ends.
  if (_drawn && from_point == _last_from_point && to_point == _last_to_point &&
      threads_distance == _last_threads_distance) {
    return;
  }
  _last_from_point = from_point;
  _last_to_point = to_point;
  _last_threads_distance = threads_distance;
  _drawn = true;
  DrawQuad(from_point, to_point, threads_distance);
}

void RopeThreadScript::DrawQuad(Vec2 from_point, Vec2 to_point, float threads_distance) {
  EnsureSprite();
  rope_drawing::SegmentQuad quad =
      rope_drawing::RopeSegmentQuad(from_point, to_point, threads_distance, _texture_width);
  _verts = quad.vertices;
  _uvs = quad.uvs;
  // The quad is worked out in the world; the mesh lives in the sprite's own space.
  const Transform& t = _sprite_object->transform();
  Mesh& mesh = _mesh_renderer->mesh;
  mesh.vertices.resize(4);
  mesh.uvs.assign(_uvs.begin(), _uvs.end());
  for (std::size_t i = 0; i < 4; ++i)
    mesh.vertices[i] = t.InverseTransformPoint(_verts[i]);
  mesh.triangles.assign(_tris.begin(), _tris.end());
}

void RopeThreadScript::SavePosition(Vec2 from_point, Vec2 to_point, float threads_distance) {
  // On the first save after being shown, the previous start is the current one, so it does not
  // refer to where the rope was before it was hidden.
  _previous_saved_from_point = _fresh ? from_point : _saved_from_point;
  _fresh = false;
  _saved_from_point = from_point;
  _saved_to_point = to_point;
  _saved_threads_distance = threads_distance;
}

void RopeThreadScript::UpdateFromSavedPosition() {
  SetPosition(_saved_from_point, _saved_to_point, _saved_threads_distance);
}

void RopeThreadScript::SetEnabled(bool enabled) {
  // Only a change from hidden to shown counts; enabling a rope already shown keeps its saved
  // history.
  if (enabled && !_shown) _fresh = true;
  _shown = enabled;
  if (game_object().active_self() != enabled) game_object().SetActive(enabled);
}

void RopeThreadScript::SetTexture(std::shared_ptr<Texture> texture) {
  EnsureSprite();
  // A null picture is still passed on to the shader script, while the last known width and height
  // stay in use. The repeat mode is set on the texture object itself, so others sharing it see it
  // too.
  if (texture) {
    _texture_width = static_cast<float>(texture->width());
    _texture_height = static_cast<float>(texture->height());
    // The picture repeats along the rope.
    texture->wrap_mode = Texture::WrapMode::Repeat;
  }
  _shader->SetTexture(std::move(texture));
  _drawn = false;  // the width follows the picture
}

void RopeThreadScript::SetAlpha(float alpha) {
  // An unchanged alpha returns before EnsureSprite, so it does not create the sprite either.
  if (alpha == _alpha) return;
  _alpha = alpha;
  EnsureSprite();
  _mesh_renderer->color = Color::White().WithAlpha(alpha);
}

void RopeThreadScript::SetLayer(int rope_layer) {
  _layer = rope_layer;
  EnsureSprite();
  _mesh_renderer->sorting_order = rope_layer;
}

VANTREL_REGISTER_COMPONENT(RopeThreadScript, [](auto& t) {
  t.Field("_texture_width", &RopeThreadScript::_texture_width);
});

}  // namespace vantrel
