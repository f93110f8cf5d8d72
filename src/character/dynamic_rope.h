#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class MeshRenderer;
class PhysicsWorld;
class RopeSurroundings;
class SpriteShapeRenderer;

struct RopePointInfo {
  Vec2 _position;
  Vec2 _previous_position;
  Vec2 _velocity;
};

// A small simulated chain of points: a soft rope that sags under gravity, swings, is pushed out
// of the character and, when asked, out of walls (both as its surroundings tell, when it has any).
// Point 0 is held at _start_position. It is drawn either as its own triangle strip (MeshRenderer on
// the object, "legacy") or through the spline-shape renderer on the object. It simulates on fixed
// steps, on drawn frames, or on fixed steps only while the game runs at full speed
// (_update_timescale); a rope on fixed steps is drawn between its last two steps, so it moves
// smoothly on any display.
class DynamicRope : public Component {
 public:
  enum class TimeScale { Fixed = 0, Update = 1, Depends = 2 };

  int ROPE_POINTS = 13;
  static constexpr int ROPE_POINTS_PER_SPLINE_POINTS = 3;
  float POINTS_DISTANCE = 0.5f;
  static constexpr float ROPE_RADIUS = 0.346f;
  static constexpr float POINTS_STICK_RATIO = 0.2f;
  static constexpr float AIR_FRICTION = 0.95f;
  static constexpr float VELOCITY_SHARE = 0.1f;
  static constexpr float MOVE_VELOCITY_FORCE = 0.1f;
  static constexpr float ROTATION_RATIO = 0.02f;
  bool SHOW_POINTS = false;
  bool COLLIDE_WALLS = false;
  bool FOLLOW_MOUSE = false;
  bool COLLIDE_PLAYER = true;

  std::vector<RopePointInfo> _rope_points;
  float _rope_width = 0.5f;
  int _splne_points = 0;
  bool _initialized = false;
  Vec2 _start_position;
  TimeScale _update_timescale = TimeScale::Fixed;
  bool _legacy = true;
  int _number_of_mesh_points = 10;
  float _added_head = 0.0f;
  float _added_tail = 0.0f;
  float _scale = 1.0f;
  std::vector<Vec2> _control_points;
  std::vector<Vec2> _mesh_points;
  std::vector<Vec2> _local_rope_points;
  std::vector<float> _mesh_point_distances;
  // The race around the rope; none: it hangs free.
  const RopeSurroundings* _surroundings = nullptr;

  void Init(Vec2 start_position, Vec2 end_position, int number_of_points, float added_head,
            float added_tail, float height, bool legacy, int number_of_mesh_points);
  void PhysicsUpdate(float delta_time);
  void CheckWalls(float delta_time);
  void PositionUpdated(int i, float delta_time);
  // The drawn points (between the last two steps when on fixed steps) into the mesh points, and
  // the mesh or spline from them.
  void UpdateMeshPoints();
  void UpdateMesh();
  bool IsPhysicsFixed() const;

  int point_count() const { return static_cast<int>(_rope_points.size()); }
  Vec2 point(int i) const { return _rope_points[static_cast<std::size_t>(i)]._position; }
  MeshRenderer* mesh_renderer() const { return _mesh_renderer; }
  SpriteShapeRenderer* sprite_shape() const { return _sprite_shape; }

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  // An arm moves its shoulder before each update of the chain.
  virtual void HandPhysicsUpdate(float /*delta_time*/) {}
  // Both drawers, when the object has them.
  void FindRenderers();

 private:
  void SetApart(Vec2& p, Vec2& q, float length) const;
  // The physics world, looked up once (it lives as long as the app).
  PhysicsWorld& World();
  PhysicsWorld* _world = nullptr;
  void Poke(float delta_time);
  void Simulate(float delta_time);
  MeshRenderer* _mesh_renderer = nullptr;
  SpriteShapeRenderer* _sprite_shape = nullptr;
  std::vector<Vec2> _step_before;  // positions before the last fixed step
  std::vector<Vec2> _drawn;
  bool _poking = false;
  bool _was_pressed = false;
};

}  // namespace vantrel
