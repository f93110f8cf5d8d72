#pragma once

#include <memory>

#include "platform/component.h"

namespace vantrel {

class RendererComponent;
class RopeSurroundings;
class Texture;

// Gives its object's renderer the race's background-blending material (as its surroundings
// tell), so see-through ropes and
// arms of ghosts sit right over the level's background. The software renderer has no shaders of
// its own: the material draws its picture ("_MainTex") with plain alpha blending and carries the
// background's scale ("_BGSX", "_BGSY") for a renderer that can use it. Without a race
// background only the picture is set; when the background is not ready yet at the start, it
// tries again on the next frame.
class ManualAlphaShaderScript : public Component {
 public:
  std::shared_ptr<Texture> _texture;
  const RopeSurroundings* _surroundings = nullptr;

  void SetTexture(std::shared_ptr<Texture> texture);
  // Applies the material now; false when the race's background was not ready for it.
  bool Apply();

 protected:
  void Start() override;

 private:
  Routine RetryNextFrame();
  RendererComponent* Renderer() const;
};

}  // namespace vantrel
