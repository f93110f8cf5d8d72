#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class Camera;
class CameraScript;
class GameObject;
class RopeThreadScript;

// Draws the race's moving things between their last two fixed steps, so motion is smooth on a
// display of any rate and when a frame holds two steps or none. After each fixed step it notes
// where the tracked objects are; just before drawing it moves them to the point between their
// last two places that the frame clock has reached, and after drawing it puts them back. The
// race logic therefore never sees a drawn place. It must be the last component to wake in the
// scene, so its fixed step comes after the race's and its late update after everyone's.
class FrameInterpolation : public Component {
 public:
  // Moving objects drawn between steps (position and turn).
  void Track(GameObject& object);
  // Objects placed on drawn frames at a tracked object (the aim guide, the trail): they move
  // with its drawn offset.
  void Follow(GameObject& object, GameObject& leader);
  // The race camera: its place and zoom, which it hands to the drawing camera.
  void TrackCamera(CameraScript& camera_script, Camera& camera);
  // The rope thread from the flying tip or anchor to the drawn body.
  void TrackRopeThread(RopeThreadScript& thread, GameObject& body);

  // A jump bigger than this between two steps is a teleport: drawn at once.
  static constexpr float TELEPORT_DISTANCE = 3.0f;

 protected:
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  struct Tracked {
    GameObject* object;
    Vec3 previous, current;
    float previous_rotation, current_rotation;
    Vec2 previous_scale, current_scale;
    bool seen = false;
    // While drawn: the exact values, put back after the frame.
    Vec3 exact;
    float exact_rotation;
    Vec2 exact_scale;
    bool applied = false;
  };
  struct Follower {
    GameObject* object;
    std::size_t leader;
    Vec3 exact;
    bool applied = false;
  };
  Routine RestoreAfterDrawing();
  void Restore();
  Tracked* Find(const GameObject& object);

  std::vector<Tracked> _tracked;
  std::vector<Follower> _followers;
  CameraScript* _camera_script = nullptr;
  Camera* _camera = nullptr;
  float _previous_zoom = 0.0f;
  float _current_zoom = 0.0f;
  bool _zoom_seen = false;
  RopeThreadScript* _thread = nullptr;
  GameObject* _thread_body = nullptr;
};

}  // namespace vantrel
