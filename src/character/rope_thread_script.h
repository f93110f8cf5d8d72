#pragma once

#include <array>
#include <memory>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;
class ManualAlphaShaderScript;
class MeshRenderer;
class RopeSurroundings;
class Texture;

// One straight rope segment between two points, drawn as a textured quad on its child "sprite".
// The race stores where the segment goes on each fixed step (SavePosition) and the segment is
// redrawn from that on the next drawn frame (UpdateFromSavedPosition); a segment that did not
// move is not rebuilt. The rope picture runs along the segment and repeats every 31.25 units;
// the distance passed with the points is where along the picture the segment starts.
class RopeThreadScript : public Component {
 public:
  void SetPosition(Vec2 from_point, Vec2 to_point, float threads_distance);
  void SavePosition(Vec2 from_point, Vec2 to_point, float threads_distance);
  void UpdateFromSavedPosition();
  void SetTexture(std::shared_ptr<Texture> texture);
  void SetAlpha(float alpha);
  void SetLayer(int rope_layer);
  // Shows or hides the segment: a hidden segment's object is switched off, so the many unused
  // segments of a rope cost the loop nothing.
  void SetEnabled(bool enabled);
  bool shown() const { return _shown; }
  // The race whose background see-through segments blend over.
  void SetSurroundings(const RopeSurroundings* surroundings);

  // Builds the quad between two points now, leaving what was last set alone: the drawing of a
  // frame that falls between two fixed steps.
  void DrawQuad(Vec2 from_point, Vec2 to_point, float threads_distance);
  // Where the segment started on the fixed step before the last save (the last save's own when
  // it is new), for drawing between steps.
  Vec2 previous_saved_from_point() const { return _previous_saved_from_point; }
  int layer() const { return _layer; }

  GameObject* _sprite_object = nullptr;
  MeshRenderer* _mesh_renderer = nullptr;
  std::array<Vec2, 4> _verts{};
  std::array<Vec2, 4> _uvs{};
  std::array<int, 6> _tris{};
  Vec2 _last_from_point;
  Vec2 _last_to_point;
  float _last_threads_distance = 0.0f;
  Vec2 _saved_from_point;
  Vec2 _saved_to_point;
  float _saved_threads_distance = 0.0f;
  float _alpha = -1.0f;
  float _texture_width = 1.0f;
  float _texture_height = 1.0f;

 protected:
  void Awake() override { EnsureSprite(); }

 private:
  // The "sprite" child with its mesh, made on first use (segments are made switched off).
  void EnsureSprite();
  ManualAlphaShaderScript* _shader = nullptr;
  const RopeSurroundings* _surroundings = nullptr;
  Vec2 _previous_saved_from_point;
  bool _fresh = true;  // nothing saved since it was shown
  bool _drawn = false;
  bool _shown = false;
  int _layer = 0;
};

}  // namespace vantrel
