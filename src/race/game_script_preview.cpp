// The map preview: before the start the camera sweeps over the whole map and back.
#include <algorithm>

#include "platform/game_object.h"
#include "platform/invariant.h"
#include "platform/time.h"
#include "race/camera_script.h"
#include "race/game_script.h"

namespace vantrel {

// Sets up and steps a camera sweep between two ends of the level. InitPreviewCamera picks the ends
// from the bound markers, stores one lerp per axis and resets the frame counter, so it must run
// before MapPreviewUpdate. Each update turns the counter into a place on the lerps, moves the
// camera there and keeps the displacement as its velocity.
void GameScript::InitPreviewCamera() {
  if (!_camera_script || !_level_object) return;
  CameraScript& camera = *_camera_script;
  GameObject* start = _level_object->FindChild("Start");
  VANTREL_ASSERT(start, "every level, catalogue or player-made, is built with a start marker");
  Vec2 v = start->transform().position().xy();
  // Saved before the fitted size below overwrites it.
  _start_orthographic_size = camera._orthographic_size;
  const float n = static_cast<float>(static_cast<int>(PREVIEW_MAP_SECONDS / DeltaTime()));
  GameObject* bound1 = _level_object->FindChild("Bound1");
  GameObject* bound2 = _level_object->FindChild("Bound2");
  // Without bounds the camera stays on the start.
  _preview_map_camera_x_lerp = PolynomialLerp(0.0f, 0.0f, v.x, v.x, n);
  _preview_map_camera_y_lerp = PolynomialLerp(0.0f, 0.0f, v.y, v.y, n);
  _preview_frame_count = 0;
  if (bound1 && bound2) {
    Vec2 b1 = bound1->transform().position().xy();
    Vec2 b2 = bound2->transform().position().xy();
    float x0 = std::min(b1.x, b2.x), x1 = std::max(b1.x, b2.x);
    float y0 = std::min(b1.y, b2.y), y1 = std::max(b1.y, b2.y);
    float f = 1.0f / camera._aspect;
    float mx = (x0 + x1) / 2.0f, my = (y0 + y1) / 2.0f;
    Vec2 from, to;
    float g = 0.0f;
    // With aspect 2, f is 0.5. Bounds 40 wide and 10 high give 0.25, so g is 5 and each end lies g
    // / f = 10 inside its side, keeping the view within the bounds.
    if (x1 > x0 && f > (y1 - y0) / (x1 - x0)) {
      // Flatter than the view: the whole height shows, the sweep runs sideways.
      g = (y1 - y0) / 2.0f;
      float left = x0 + g / f, right = x1 - g / f;
      from = {v.x < mx ? left : right, my};
      to = {v.x < mx ? right : left, my};
    } else {
      g = (x1 - x0) / 2.0f * f;
      float low = y0 + g, high = y1 - g;
      from = {mx, v.y < my ? low : high};
      to = {mx, v.y < my ? high : low};
    }
    // Bounds without width or height give g = 0 and keep the resting lerps set above.
    if (g > 0.0f) {
      _preview_map_camera_x_lerp = PolynomialLerp(0.0f, 0.0f, from.x, to.x, n);
      _preview_map_camera_y_lerp = PolynomialLerp(0.0f, 0.0f, from.y, to.y, n);
      camera.MoveTo(from);
      camera._orthographic_size = g;
    }
  }
  camera.CameraUpdate();
}

void GameScript::MapPreviewUpdate() {
  if (!_camera_script) return;
  const int n = static_cast<int>(PREVIEW_MAP_SECONDS / DeltaTime());
  int i = _preview_frame_count;
  // Counts up, then down: with n = 100, frame 99 gives 99, 100 gives 100, 101 gives 99 and 199
  // gives 1, before the counter wraps to 0.
  float x = static_cast<float>(i < n ? i : 2 * n - i);
  Vec2 old = _camera_script->transform().position().xy();
  Vec2 now{_preview_map_camera_x_lerp.Position(x), _preview_map_camera_y_lerp.Position(x)};
  _camera_script->MoveTo(now);
  _map_preview_camera_velocity = now - old;
  _preview_frame_count = i + 1 >= 2 * n ? 0 : i + 1;
}

}  // namespace vantrel
