/*
 * Simulates a chain of points by moving them freely, correcting their places and feeding the
 * corrections back into their velocities, then draws the result as a triangle strip or a spline.
 * Init must succeed first, since FixedUpdate and Update return until it sets _initialized.
 * IsPhysicsFixed is asked anew each time and decides which of those two runs Simulate. Update then
 * fills _drawn from _rope_points and builds the mesh or spline from _drawn, so drawing does not
 * alter the simulated state.
 */
#include "character/dynamic_rope.h"

#include <algorithm>
#include <random>

#include "character/rope_drawing.h"
#include "character/rope_surroundings.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "platform/time.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

// Called from both Awake and Init, so a renderer added to the object between the two is still
// found. A missing one stays null, and the code below checks for that.
void DynamicRope::FindRenderers() {
  _mesh_renderer = GetComponent<MeshRenderer>();
  _sprite_shape = GetComponent<SpriteShapeRenderer>();
}

void DynamicRope::Awake() {
  FindRenderers();
  // The spline drawer waits for a spline-mode Init.
  if (_sprite_shape) _sprite_shape->set_enabled(false);
}

void DynamicRope::Init(Vec2 start_position, Vec2 end_position, int number_of_points,
                       float added_head, float added_tail, float height, bool legacy,
                       int number_of_mesh_points) {
  // The spacing below divides by ROPE_POINTS - 1, so one point would divide by zero. Returning
  // here leaves the fields of an earlier Init as they were.
  if (number_of_points < 2) {
    Log::Line("Not Initializing Rope with " + std::to_string(number_of_points) + " points");
    return;
  }
  FindRenderers();
  _start_position = start_position;
  _added_head = added_head;
  _added_tail = added_tail;
  _legacy = legacy;
  _number_of_mesh_points = number_of_mesh_points;
  ROPE_POINTS = number_of_points;
  _rope_width = height;
  // The rest length between neighbours: 4 points over a length of 0.65 have 3 gaps of about 0.2167
  // each.
  POINTS_DISTANCE = (end_position - start_position).Length() / static_cast<float>(ROPE_POINTS - 1);
  _rope_points.assign(static_cast<std::size_t>(ROPE_POINTS), RopePointInfo{});
  for (int i = 0; i < ROPE_POINTS; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(ROPE_POINTS - 1);
    RopePointInfo& p = _rope_points[static_cast<std::size_t>(i)];
    p._position = p._previous_position = Vec2::Lerp(start_position, end_position, t);
    p._velocity = {};
  }
  // One spline key for every third point, counting point 0: 13 points give 12 / 3 + 1 = 5 keys, at
  // points 0, 3, 6, 9 and 12.
  _splne_points = (ROPE_POINTS - 1) / ROPE_POINTS_PER_SPLINE_POINTS + 1;
  if (_sprite_shape) {
    Spline& spline = _sprite_shape->spline;
    spline.Clear();
    spline.is_open_ended = true;
    for (int k = 0; k < _splne_points; ++k) {
      spline.InsertPointAt(k, {static_cast<float>(k), 0.0f});
      spline.SetHeight(k, height);
      spline.SetTangentMode(k, ShapeTangentMode::Continuous);
    }
  }
  if (_legacy) {
    _control_points.assign(static_cast<std::size_t>(ROPE_POINTS - _splne_points), Vec2{});
    _mesh_points.reserve(static_cast<std::size_t>(_number_of_mesh_points));
    _mesh_point_distances.assign(static_cast<std::size_t>(_number_of_mesh_points), 0.0f);
    if (_mesh_renderer) {
      Mesh& mesh = _mesh_renderer->mesh;
      mesh.vertices.reserve(static_cast<std::size_t>(2 * _number_of_mesh_points));
      mesh.uvs.reserve(static_cast<std::size_t>(2 * _number_of_mesh_points));
      mesh.triangles.reserve(static_cast<std::size_t>(6 * (_number_of_mesh_points - 1)));
    }
  } else if (_sprite_shape) {
    _sprite_shape->set_enabled(true);
    _sprite_shape->draw_fill = false;
    _sprite_shape->draw_edge = true;
  }
  // Positions remembered from an earlier chain must not be blended with the new one; with none
  // remembered, UpdateMeshPoints draws the points where they are.
  _step_before.clear();
  _initialized = true;
}

bool DynamicRope::IsPhysicsFixed() const {
  switch (_update_timescale) {
    case TimeScale::Fixed:
      return true;
    case TimeScale::Update:
      return false;
    case TimeScale::Depends:
      // Depends gives fixed steps only at a time scale of exactly 1 and before the race has ended.
      // A rope without surroundings counts as still racing.
      return app().time().time_scale == 1.0f && !(_surroundings && _surroundings->RopesRaceEnded());
  }
  return true;
}

void DynamicRope::FixedUpdate() {
  if (!_initialized || !IsPhysicsFixed()) return;
  // The copy has to be taken before Simulate moves the points, because UpdateMeshPoints blends
  // from it to the new positions.
  _step_before.resize(_rope_points.size());
  for (std::size_t i = 0; i < _rope_points.size(); ++i)
    _step_before[i] = _rope_points[i]._position;
  Simulate(Time::FIXED_DELTA_TIME);
}

void DynamicRope::Update() {
  if (!_initialized) return;
  if (!IsPhysicsFixed()) {
    Simulate(static_cast<float>(app().time().delta_time));
    _step_before.clear();  // drawn as simulated
  }
  UpdateMeshPoints();
  UpdateMesh();
}

void DynamicRope::Simulate(float delta_time) {
  // The shoulder goes first because PhysicsUpdate pins point 0 to _start_position. This hook runs
  // even on a step where PhysicsUpdate returns early.
  HandPhysicsUpdate(delta_time);
  PhysicsUpdate(delta_time);
}

void DynamicRope::PositionUpdated(int i, float delta_time) {
  RopePointInfo& p = _rope_points[static_cast<std::size_t>(i)];
  p._velocity += (p._position - p._previous_position) * MOVE_VELOCITY_FORCE / delta_time;
  p._previous_position = p._position;
}

// Puts p and q `length` apart along their line: p takes most of the correction.
void DynamicRope::SetApart(Vec2& p, Vec2& q, float length) const {
  Vec2 u = (p - q).Normalized();
  // Two points in the same place give no direction to part them along, so up is taken.
  if (u == Vec2{}) u = {0.0f, 1.0f};
  const float s = POINTS_STICK_RATIO;
  // m is the balance point that keeps the shares at 0.8 for p and 0.2 for q. With q at 0, p at 2
  // and a length of 1, m is 0.4, p ends at 1.2 and q at 0.2.
  Vec2 m = p * s + q * (1.0f - s);
  p = m + u * length * (1.0f - s);
  q = m - u * length * s;
}

void DynamicRope::Poke(float delta_time) {
  (void)delta_time;
  Input& input = app().input();
  const Touch* touch = input.touch_count() > 0 ? &input.touches()[0] : nullptr;
  bool pressed = touch != nullptr || input.GetMouseButton();
  // Letting go ends the poke, which gives the last point its gravity back, and arms the next
  // press.
  if (!pressed) {
    _poking = false;
    _was_pressed = false;
    return;
  }
  Vec2 screen = touch ? touch->position : input.mouse_position();
  Camera* camera = app().renderer().main_camera();
  Vec2 world = camera ? camera->ScreenToWorldPoint(screen) : screen;
  std::size_t last = _rope_points.size() - 1;
  // Only the step in which a press begins can start a poke, and only within 0.5 of the last point.
  // A press begun elsewhere and dragged onto the tip does nothing, as _was_pressed is already set.
  if (!_was_pressed && Vec2::Distance(world, _rope_points[last]._position) < 0.5f) {
    _poking = true;
    if (GameData::game_data && GameData::game_data->_audio_script) {
      GameData::game_data->_audio_script->Popup();
    }
    // One generator with a fixed seed serves the ropes poked on the same thread, so the kicks
    // follow the same sequence in each run.
    static thread_local std::mt19937 random{0x90c4u};
    // The kick is 10 to 30 sideways, to either side, and 5 to 10 upward. The point before the last
    // gets half of it, so the tip does not pull away alone.
    float r = std::uniform_real_distribution<float>(10.0f, 30.0f)(random);
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0) r = -r;
    float u = std::uniform_real_distribution<float>(5.0f, 10.0f)(random);
    _rope_points[last]._velocity += Vec2{r, u};
    if (last > 0) _rope_points[last - 1]._velocity += Vec2{r, u} * 0.5f;
  }
  _was_pressed = true;
}

PhysicsWorld& DynamicRope::World() {
  if (!_world) _world = &PhysicsWorld::Of(app());
  return *_world;
}

void DynamicRope::PhysicsUpdate(float delta_time) {
  // PositionUpdated divides by delta_time, so a step of zero length has to stop here.
  if (delta_time == 0.0f || _rope_points.size() < 2) return;
  PhysicsWorld& world = World();
  if (!world.stepping()) return;
  const std::size_t n = _rope_points.size();
  // The previous position is taken after the free movement, so PositionUpdated later sees only
  // what the corrections below changed, not the movement the velocity already accounts for.
  for (RopePointInfo& p : _rope_points) {
    p._position += p._velocity * delta_time;
    p._previous_position = p._position;
  }
  if (FOLLOW_MOUSE) Poke(delta_time);
  // The first point is held at the rope's start.
  _rope_points[0]._position = _start_position;
  Vec2 body;
  float radius = 0.0f;
  bool push = COLLIDE_PLAYER && _surroundings && _surroundings->RopeBody(body, radius);
  float reach = push ? radius + ROPE_RADIUS : 0.0f;
  for (std::size_t i = 1; i < n; ++i) {
    Vec2& p = _rope_points[i]._position;
    // A point closer to the body than both radii together is set on the edge of that circle; one
    // exactly at the centre leaves upward.
    if (push && (p - body).SqrLength() < reach * reach) {
      Vec2 out = (p - body).Normalized();
      if (out == Vec2{}) out = {0.0f, 1.0f};
      p = body + out * reach;
    }
    if (i > 1) {
      Vec2& q = _rope_points[i - 2]._position;
      // Keeps points two apart between 1.7 and 2.02 spacings, which limits how sharply the chain
      // bends: with both gaps at rest length, 1.7 is an angle of about 116 degrees at the middle
      // point.
      if ((p - q).Length() < 1.7f * POINTS_DISTANCE) SetApart(p, q, 1.7f * POINTS_DISTANCE);
      if ((p - q).Length() > 2.02f * POINTS_DISTANCE) SetApart(p, q, 2.02f * POINTS_DISTANCE);
    }
    // The gap to the neighbour is corrected last, so it wins over the bend limit and the push from
    // the body. It also moves the earlier point by a fifth of the correction.
    SetApart(p, _rope_points[i - 1]._position, POINTS_DISTANCE);
  }
  Vec2 gravity = world.gravity();
  for (std::size_t i = 0; i < n; ++i) {
    PositionUpdated(static_cast<int>(i), delta_time);
    RopePointInfo& p = _rope_points[i];
    // A poked tip goes without gravity for as long as the press lasts.
    if (!(_poking && i == n - 1)) p._velocity += gravity * delta_time;
    p._velocity *= AIR_FRICTION;
    // Each neighbour receives a tenth of the damped velocity. For a middle point a velocity of 10
    // becomes 9.5 by friction, 0.95 goes to either side and 7.6 stays. Friction and sharing apply
    // per step, whatever its length.
    Vec2 share = p._velocity * VELOCITY_SHARE;
    if (i > 0) {
      _rope_points[i - 1]._velocity += share;
      p._velocity -= share;
    }
    if (i + 1 < n) {
      _rope_points[i + 1]._velocity += share;
      p._velocity -= share;
    }
  }
  // Runs after PositionUpdated has reset the previous positions, so a push out of a wall adds its
  // own velocity and nothing else.
  CheckWalls(delta_time);
}

void DynamicRope::CheckWalls(float delta_time) {
  std::uint32_t walls = 0;
  Vec2 from;
  if (!COLLIDE_WALLS || !_surroundings || !_surroundings->RopeWalls(walls, from)) return;
  PhysicsWorld& world = World();
  for (std::size_t i = 1; i < _rope_points.size(); ++i) {
    Vec2 p = _rope_points[i]._position;
    if (!world.OverlapPoint(p, walls)) continue;
    Vec2 to_point = p - from;
    float length = to_point.Length();
    // The ray needs a direction, and a point lying on its start has none.
    if (length <= 0.0f) continue;
    std::array<RaycastHit, 1> hit{};
    if (world.Raycast(from, to_point / length, length, walls, hit) == 0) continue;
    // The hit gives the face through which the point went in, so the way out is sought along that
    // face's normal, up to 5 units away.
    Vec2 c = p + hit[0].normal * 5.0f;
    // The last place on the line from c to the point that is not inside a wall.
    float lo = 0.0f;
    float hi = 1.0f;
    // Halves the 5-unit line until the bracket is at most 0.01 long, which takes 9 rounds. lo
    // moves only to places found clear and hi only to places inside a wall, so lo is the one used.
    while (5.0f * (hi - lo) > 0.01f) {
      float mid = (lo + hi) / 2.0f;
      if (world.OverlapPoint(Vec2::Lerp(c, p, mid), walls)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    _rope_points[i]._position = Vec2::Lerp(c, p, lo);
    PositionUpdated(static_cast<int>(i), delta_time);
  }
}

void DynamicRope::UpdateMeshPoints() {
  std::size_t n = _rope_points.size();
  _drawn.resize(n);
  // The sizes differ after Init and after a step made in Update, and then there is nothing to
  // blend from. Otherwise a fraction of 0.25 draws a point that moved from 1 to 2 at 1.25.
  bool between = IsPhysicsFixed() && _step_before.size() == n;
  float f = static_cast<float>(app().time().fixed_step_fraction);
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 now = _rope_points[i]._position;
    _drawn[i] = between ? Vec2::Lerp(_step_before[i], now, f) : now;
  }
  if (_legacy) {
    rope_drawing::StripMeshPoints(_drawn, ROPE_POINTS_PER_SPLINE_POINTS, _added_head, _added_tail,
                                  _number_of_mesh_points, _mesh_points);
  }
}

void DynamicRope::UpdateMesh() {
  if (_drawn.empty()) return;
  Transform& t = transform();
  // The object moves to the first drawn point before the conversion below, which depends on its
  // transform. Its depth is kept.
  t.set_position(Vec3(_drawn[0], t.position().z));
  if (_legacy) {
    if (!_mesh_renderer) return;
    _local_rope_points.resize(_mesh_points.size());
    for (std::size_t i = 0; i < _mesh_points.size(); ++i)
      _local_rope_points[i] = t.InverseTransformPoint(_mesh_points[i]) * _scale;
    Mesh& mesh = _mesh_renderer->mesh;
    rope_drawing::StripMesh(_local_rope_points, _rope_width, mesh.vertices, mesh.uvs,
                            mesh.triangles);
    return;
  }
  if (!_sprite_shape) return;
  Spline& spline = _sprite_shape->spline;
  int n = static_cast<int>(_drawn.size());
  // Spline points are offsets from the first drawn point. Under a mirrored object their x is
  // flipped beforehand, so that the mirroring cancels out.
  float mirror = t.lossy_scale().x < 0.0f ? -1.0f : 1.0f;
  auto local = [&](int i) {
    Vec2 p = _drawn[static_cast<std::size_t>(i)] - _drawn[0];
    return Vec2{p.x * mirror, p.y};
  };
  const int half = ROPE_POINTS_PER_SPLINE_POINTS / 2;
  for (int k = 0; k < spline.GetPointCount(); ++k) {
    int i = std::min(k * ROPE_POINTS_PER_SPLINE_POINTS, n - 1);
    Vec2 here = local(i);
    // A missing neighbour at either end is mirrored through the point.
    Vec2 previous =
        i - half >= 0 ? local(i - half) : here * 2.0f - local(std::min(i + half, n - 1));
    Vec2 next = i + half < n ? local(i + half) : here * 2.0f - local(std::max(i - half, 0));
    // Half the step between the neighbours on both sides. At key 0 the mirrored neighbour makes
    // this simply point 1 minus point 0.
    Vec2 right = (next - previous) / 2.0f;
    spline.SetPosition(k, here);
    spline.SetRightTangent(k, right);
    spline.SetLeftTangent(k, -right);
  }
}

VANTREL_REGISTER_COMPONENT(DynamicRope, [](auto& t) {
  t.Field("SHOW_POINTS", &DynamicRope::SHOW_POINTS)
      .Field("COLLIDE_WALLS", &DynamicRope::COLLIDE_WALLS)
      .Field("FOLLOW_MOUSE", &DynamicRope::FOLLOW_MOUSE)
      .Field("COLLIDE_PLAYER", &DynamicRope::COLLIDE_PLAYER);
});

}  // namespace vantrel
