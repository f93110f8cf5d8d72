#include "capture/record_camera_script.h"

#include <algorithm>

#include "capture/gif_ring.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"

namespace vantrel {

void RecordCameraScript::Attach(GifRing* ring, std::function<bool()> may_capture) {
  _ring = ring;
  _may_capture = std::move(may_capture);
}

void RecordCameraScript::OnEnable() {
  if (auto* camera = GetComponent<Camera>()) camera->AddDrawHook(*this);
}

void RecordCameraScript::OnDisable() {
  if (auto* camera = GetComponent<Camera>()) camera->RemoveDrawHook(*this);
}

void RecordCameraScript::OnPreRender(Camera& camera) {
  _render_gif = false;
  if (!_ring || camera.target_texture) return;
  const float now = static_cast<float>(app().time().unscaled_time);
  if (now < _next_frame_time || (_may_capture && !_may_capture())) return;
  // A ring made for another window size would squash the picture.
  const Renderer& renderer = app().renderer();
  if (!_ring->Fits(renderer.screen_width(), renderer.screen_height())) return;
  _next_frame_time = std::max(_next_frame_time + 1.0f / GifRing::RECORD_GIF_FPS, now);
  _render_gif = true;
  camera.target_texture = _ring->_gif_render_texture;
}

void RecordCameraScript::OnPostRender(Camera& camera, Renderer& renderer) {
  if (!_render_gif) return;
  camera.target_texture = nullptr;
  // The scene's first capture may show the level before the camera settled: the next one
  // takes its slot.
  _ring->Store(renderer, !_first_frame);
  _first_frame = false;
  renderer.CopyTexture(*_ring->_gif_render_texture, nullptr);
}

VANTREL_REGISTER_COMPONENT(RecordCameraScript, [](auto&) {});

}  // namespace vantrel
