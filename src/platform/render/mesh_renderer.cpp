/*
 * Draws a mesh by moving its vertices into world space, tinting them and handing them to the
 * context with the mesh's own indices.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/game_object.h"
#include "platform/render/draw_context.h"

namespace vantrel {

void MeshRenderer::Draw(DrawContext& context) {
  if (mesh.vertices.empty() || mesh.triangles.empty()) return;
  Affine2 m = transform().LocalToWorld();
  Color tint = TintedColor();
  // One entry per mesh vertex, in the same order, keeps the indices valid; the buffer is reused
  // between draws.
  _world.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    WorldVertex& w = _world[i];
    w.position = m.Apply(mesh.vertices[i]);
    w.uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{};
    w.color = i < mesh.colors.size() ? mesh.colors[i] * tint : tint;
  }
  Texture* t = texture ? texture.get() : MaterialTexture();
  context.DrawTriangles(t, Additive(), _world, mesh.triangles);
}

}  // namespace vantrel
