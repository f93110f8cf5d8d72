#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/render/camera.h"

namespace vantrel {

class GifRing;

// On the main camera: fifteen times a second of real time, the camera's frame is drawn into the
// ring's capture target, shrunk into the next ring slot and copied to the screen, so the player
// still sees it. `_may_capture` is the race's say (racing, not paused, no export running); the
// ring belongs to the race controller and outlives this component's use of it.
class RecordCameraScript : public Component, public CameraDrawHook {
 public:
  float _next_frame_time = 0.0f;
  bool _render_gif = false;
  bool _first_frame = true;

  void Attach(GifRing* ring, std::function<bool()> may_capture);
  void OnPreRender(Camera& camera) override;
  void OnPostRender(Camera& camera, Renderer& renderer) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  GifRing* _ring = nullptr;
  std::function<bool()> _may_capture;
};

}  // namespace vantrel
