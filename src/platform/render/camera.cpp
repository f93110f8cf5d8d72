/*
 * Derives a camera's view from its transform, size and current target, and converts points through
 * that view. Nothing is cached, so swapping the target texture changes the next result. Enabling
 * and disabling the component registers and unregisters it with the renderer.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/renderer.h"

namespace vantrel {

int Camera::pixel_width() const {
  return target_texture ? target_texture->width() : app().renderer().screen_width();
}

int Camera::pixel_height() const {
  return target_texture ? target_texture->height() : app().renderer().screen_height();
}

float Camera::aspect() const {
  int h = pixel_height();
  return h > 0 ? static_cast<float>(pixel_width()) / static_cast<float>(h) : 1.0f;
}

CameraView Camera::View() const {
  CameraView v;
  v.center = transform().position().xy();
  // Keeps the size above zero; zero, negative and NaN sizes all become 1e-4.
  v.size = orthographic_size > 1e-4f ? orthographic_size : 1e-4f;
  v.aspect = aspect();
  v.rotation = transform().rotation();
  v.pixel_width = pixel_width();
  v.pixel_height = pixel_height();
  return v;
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
  CameraView v = View();
  Vec2 p = v.ToPixel(world);
  // Pixel rows count down from the top, so y is flipped: at height 720, row 700 becomes 20.
  return {p.x, static_cast<float>(v.pixel_height) - p.y};
}

Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
  CameraView v = View();
  return v.FromPixel({screen.x, static_cast<float>(v.pixel_height) - screen.y});
}

// Stores a bare pointer once, however often it is added; the hook must be removed before it is
// destroyed.
void Camera::AddDrawHook(CameraDrawHook& hook) {
  if (std::find(_draw_hooks.begin(), _draw_hooks.end(), &hook) == _draw_hooks.end())
    _draw_hooks.push_back(&hook);
}

void Camera::RemoveDrawHook(CameraDrawHook& hook) {
  std::erase(_draw_hooks, &hook);
}

void Camera::OnEnable() {
  app().renderer().Register(*this);
}

void Camera::OnDisable() {
  app().renderer().Unregister(*this);
}

}  // namespace vantrel
