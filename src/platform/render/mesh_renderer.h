#pragma once

#include <memory>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/renderer_component.h"
#include "platform/vec2.h"

namespace vantrel {

// Triangles in the object's own space. `uvs` and `colors` are per vertex and may be empty
// (texture coordinate 0, colour white); three indices a triangle. Rebuild it freely each frame.
struct Mesh {
  std::vector<Vec2> vertices;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<int> triangles;

  void Clear() {
    vertices.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
  }
};

// Draws a mesh at its object with `texture` (or the material's "_MainTex"; none: plain colour),
// tinted by `color`.
class MeshRenderer : public RendererComponent {
 public:
  Mesh mesh;
  std::shared_ptr<Texture> texture;

  void Draw(DrawContext& context) override;

 private:
  std::vector<WorldVertex> _world;
};

}  // namespace vantrel
