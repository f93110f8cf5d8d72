/*
 * Draws moving objects between their last two fixed steps, so motion looks smooth when frames and
 * steps do not line up. FixedUpdate records each tracked pose, LateUpdate saves the exact pose and
 * writes a blended one over it, and a routine puts the exact pose back at the end of the frame.
 * Without that last part the next step would start from a blended position. What is drawn
 * therefore trails the newest step by up to one step.
 */
#include "race/frame_interpolation.h"

#include <cmath>

#include "character/rope_thread_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "race/camera_script.h"

namespace vantrel {

namespace {

// The shorter way round between two angles in degrees.
float LerpAngle(float a, float b, float t) {
  // From 350 to 10 the difference is -340, which becomes 20, so halfway is 360; the result may
  // leave the range from 0 to 360.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return a + d * t;
}

Vec3 Lerp3(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

}  // namespace

// Track an object once only: a second entry would save the first one's blended pose as its exact
// one. The pointer is used on every step and frame, so the object must outlive its entry.
void FrameInterpolation::Track(GameObject& object) {
  Tracked t{};
  t.object = &object;
  _tracked.push_back(t);
}

void FrameInterpolation::Follow(GameObject& object, GameObject& leader) {
  if (!Find(leader)) Track(leader);
  for (std::size_t i = 0; i < _tracked.size(); ++i) {
    // The leader is kept as an index because its address changes when _tracked grows.
    if (_tracked[i].object == &leader) _followers.push_back(Follower{&object, i, {}, false});
  }
}

void FrameInterpolation::TrackCamera(CameraScript& camera_script, Camera& camera) {
  _camera_script = &camera_script;
  _camera = &camera;
  if (!Find(camera_script.game_object())) Track(camera_script.game_object());
}

void FrameInterpolation::TrackRopeThread(RopeThreadScript& thread, GameObject& body) {
  _thread = &thread;
  _thread_body = &body;
  if (!Find(body)) Track(body);
}

FrameInterpolation::Tracked* FrameInterpolation::Find(const GameObject& object) {
  for (Tracked& t : _tracked) {
    if (t.object == &object) return &t;
  }
  return nullptr;
}

void FrameInterpolation::Start() {
  StartRoutine(RestoreAfterDrawing(), "RestoreAfterDrawing");
}

void FrameInterpolation::FixedUpdate() {
  for (Tracked& t : _tracked) {
    const Transform& tr = t.object->transform();
    Vec3 p = tr.position();
    float r = tr.rotation();
    Vec2 s = tr.local_scale;
    // On the first sight of an object, or after a jump too long for one step, both poses are made
    // equal, so it appears at its new place instead of sliding there.
    bool jump = !t.seen || (p.xy() - t.current.xy()).Length() > TELEPORT_DISTANCE;
    t.previous = jump ? p : t.current;
    t.previous_rotation = jump ? r : t.current_rotation;
    t.previous_scale = jump ? s : t.current_scale;
    t.current = p;
    t.current_rotation = r;
    t.current_scale = s;
    t.seen = true;
  }
  if (_camera_script) {
    float z = _camera_script->_orthographic_size;
    _previous_zoom = _zoom_seen ? _current_zoom : z;
    _current_zoom = z;
    _zoom_seen = true;
  }
}

void FrameInterpolation::LateUpdate() {
  const float f = static_cast<float>(app().time().fixed_step_fraction);
  for (Tracked& t : _tracked) {
    Transform& tr = t.object->transform();
    t.exact = tr.position();
    t.exact_rotation = tr.rotation();
    t.exact_scale = tr.local_scale;
    // Moved since its last step (placed by hand, a retry): drawn where it is from now on.
    if (!t.seen || !(t.exact == t.current) || t.exact_rotation != t.current_rotation) {
      t.previous = t.current = t.exact;
      t.previous_rotation = t.current_rotation = t.exact_rotation;
      t.previous_scale = t.current_scale = t.exact_scale;
      t.seen = true;
    }
    tr.set_position(Lerp3(t.previous, t.current, f));
    tr.set_rotation(LerpAngle(t.previous_rotation, t.current_rotation, f));
    // A flip is not blended: it shows at once.
    if ((t.previous_scale.x < 0.0f) == (t.current_scale.x < 0.0f)) {
      tr.local_scale = Vec2::Lerp(t.previous_scale, t.current_scale, f);
    }
    t.applied = true;
  }
  for (Follower& follower : _followers) {
    const Tracked& leader = _tracked[follower.leader];
    Transform& tr = follower.object->transform();
    follower.exact = tr.position();
    // The follower is shifted by the same amount as its leader, so the leader must be blended
    // first. A leader at x 10 drawn at 9.6 moves a follower at 12 to 11.6.
    Vec3 offset = leader.object->transform().position() - leader.exact;
    tr.set_position(follower.exact + offset);
    follower.applied = true;
  }
  if (_camera && _camera_script) {
    if (!_zoom_seen || _camera_script->_orthographic_size != _current_zoom) {
      _previous_zoom = _current_zoom = _camera_script->_orthographic_size;
      _zoom_seen = true;
    }
    // Restore leaves this value alone: the exact zoom stays in the camera script, and this is
    // worked out afresh from it on each frame.
    _camera->orthographic_size = _previous_zoom + (_current_zoom - _previous_zoom) * f;
    _camera_script->_aspect = _camera->aspect();
  }
  if (_thread && _thread_body && _thread->shown()) {
    // The thread's fixed end is blended here, while the body's position already was in the loop
    // above, so the thread meets the body where it is drawn.
    Vec2 from = Vec2::Lerp(_thread->previous_saved_from_point(), _thread->_saved_from_point, f);
    _thread->DrawQuad(from, _thread_body->transform().position().xy(),
                      _thread->_saved_threads_distance);
  }
}

Routine FrameInterpolation::RestoreAfterDrawing() {
  while (true) {
    co_await WaitEndOfFrame();
    Restore();
  }
}

void FrameInterpolation::Restore() {
  // Undone in the reverse order of LateUpdate: an object that is both tracked and a follower saved
  // its blended place as the follower's exact one, and the tracked pass then puts the true pose
  // back.
  for (Follower& follower : _followers) {
    if (!follower.applied) continue;
    follower.object->transform().set_position(follower.exact);
    follower.applied = false;
  }
  for (Tracked& t : _tracked) {
    if (!t.applied) continue;
    Transform& tr = t.object->transform();
    tr.set_position(t.exact);
    tr.set_rotation(t.exact_rotation);
    tr.local_scale = t.exact_scale;
    t.applied = false;
  }
}

VANTREL_REGISTER_COMPONENT(FrameInterpolation, [](auto&) {});

}  // namespace vantrel
