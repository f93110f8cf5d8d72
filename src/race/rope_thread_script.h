#pragma once

#include <string>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

// One straight rope segment between two points. The race stores where the segment goes on each
// fixed step (SavePosition) and the segment is redrawn from that on the next drawn frame
// (UpdateFromSavedPosition). This holds the segment's state; the textured quad is built by the
// rope drawing, which reads _last_from_point, _last_to_point and _last_threads_distance.
class RopeThreadScript : public Component {
 public:
  void SetPosition(Vec2 from_point, Vec2 to_point, float threads_distance);
  void SavePosition(Vec2 from_point, Vec2 to_point, float threads_distance);
  void UpdateFromSavedPosition();
  void SetTexture(std::string texture);
  void SetAlpha(float alpha);
  void SetLayer(int rope_layer) { _layer = rope_layer; }
  // Shows or hides the segment: a hidden segment's object is switched off, so the many unused
  // segments of a rope cost the loop nothing.
  void SetEnabled(bool enabled);
  bool shown() const { return _shown; }

  Vec2 _last_from_point;
  Vec2 _last_to_point;
  float _last_threads_distance = 0.0f;
  Vec2 _saved_from_point;
  Vec2 _saved_to_point;
  float _saved_threads_distance = 0.0f;
  float _alpha = -1.0f;
  int _layer = 0;
  std::string _texture;
  // Bumped whenever the drawn segment changes, so the drawing rebuilds its quad only then.
  int _version = 0;

 private:
  bool _shown = false;
};

}  // namespace vantrel
