#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/render/color.h"
#include "platform/render/geometry.h"
#include "platform/render/texture.h"

namespace vantrel {

// An orthographic camera: it shows `orthographic_size` world units above and below its
// position, and as much sideways as the target's aspect gives. Cameras draw in order of `depth`;
// one with a target texture draws into it instead of the screen. The camera tagged "MainCamera"
// (or else the first enabled one) is the main camera.
class Camera;
class Renderer;

// Told before and after a camera draws (a capture that points the camera at its own target for
// one frame and copies the picture away afterwards). Registered on the camera while enabled.
class CameraDrawHook {
 public:
  virtual ~CameraDrawHook() = default;
  virtual void OnPreRender(Camera& camera) = 0;
  virtual void OnPostRender(Camera& camera, Renderer& renderer) = 0;
};

class Camera : public Component {
 public:
  float orthographic_size = 5.0f;
  int depth = 0;
  bool clear = true;
  Color background_color = Color::Bytes(24, 28, 40);
  std::shared_ptr<Texture> target_texture;

  // Width over height of what it draws into.
  float aspect() const;
  int pixel_width() const;
  int pixel_height() const;
  CameraView View() const;

  // Screen positions are pixels with y up from the bottom-left, as touches report them.
  Vec2 WorldToScreenPoint(Vec2 world) const;
  Vec2 ScreenToWorldPoint(Vec2 screen) const;

  void AddDrawHook(CameraDrawHook& hook);
  void RemoveDrawHook(CameraDrawHook& hook);
  const std::vector<CameraDrawHook*>& draw_hooks() const { return _draw_hooks; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<CameraDrawHook*> _draw_hooks;
};

}  // namespace vantrel
