#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine_system.h"
#include "platform/physics/physics_layers.h"
#include "platform/physics/physics_types.h"
#include "platform/vec2.h"

class b2World;

namespace vantrel {

class App;
class Collider;
class RigidBody;

// The 2D physics world: Box2D under the bodies and colliders of the scene objects. One per App
// (PhysicsWorld::Of). Each fixed step, after every component's FixedUpdate, it takes in what the
// scene changed (transforms moved by hand, materials, layers), steps the simulation by the fixed
// step unless its stepping is switched off, and writes the moved bodies back to their objects'
// transforms. The start of each frame takes in changes too, so the fixed steps' queries see what
// the previous frame moved; a move made in the same FixedUpdate before a query is seen through
// RigidBody::set_position or a query on that collider, or after SyncTransforms.
//
// The same scene and inputs give the same world bit for bit: everything is visited in the order
// it entered the world.
//
// Queries look at the colliders in the world on the layers of the mask, triggers included
// unless queries_hit_triggers is off. A point right on an outline may count either way; a
// circle that only touches a shape does not overlap it.
//
// The world must outlive the components in it: App destroys the scenes before its systems.
class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The app's world, added to it on first use.
  static PhysicsWorld& Of(App& app);

  static constexpr Vec2 DEFAULT_GRAVITY{0.0f, -9.81f};
  static constexpr int VELOCITY_ITERATIONS = 8;
  static constexpr int POSITION_ITERATIONS = 3;

  Vec2 gravity() const;
  // Wakes every body, so resting ones feel the change.
  void set_gravity(Vec2 gravity);

  // The world's own stepping on the fixed step. While off, nothing moves: velocities are kept,
  // forces added in the meantime are dropped with each fixed step that passes, and contacts stay
  // as they were.
  bool stepping() const { return _stepping; }
  void set_stepping(bool stepping) { _stepping = stepping; }

  bool queries_hit_triggers() const { return _queries_hit_triggers; }
  void set_queries_hit_triggers(bool hit) { _queries_hit_triggers = hit; }

  // Layer names and which layers collide. Changes reach the contacts before the next step.
  PhysicsLayers& layers() { return _layers; }
  const PhysicsLayers& layers() const { return _layers; }

  // One step of dt seconds now, whatever the stepping switch (tools and tests).
  void Simulate(float dt);
  // Takes in the transforms moved and the shapes changed since the last synchronisation.
  void SyncTransforms();

  // Casts a ray from origin along direction (need not be unit length) for distance (an infinite
  // distance reaches every collider, a negative one counts as 0). Fills results with the colliders
  // met, one hit each, the nearest first, as many as fit; returns how many. A ray that starts
  // inside a collider's solid meets it at the start. Nothing is allocated.
  int Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
              std::span<RaycastHit> results);
  // The first collider (in world order) whose solid holds the point, or null.
  Collider* OverlapPoint(Vec2 point, LayerMask mask = ALL_LAYERS);
  // The first collider with solid closer than radius to center, or null.
  Collider* OverlapCircle(Vec2 center, float radius, LayerMask mask = ALL_LAYERS);

  std::size_t body_count() const { return _bodies.size(); }
  std::size_t collider_count() const { return _colliders.size(); }

  void BeginFrame(App& app) override;
  void FixedStep(App& app) override;

 private:
  friend class Collider;
  friend class RigidBody;
  class ContactFilter;

  b2World& b2() { return *_world; }
  // Call before taking shapes out of the world (see the .cpp).
  void FlushNewProxies();
  void Add(RigidBody& body);
  void Remove(RigidBody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Step(float dt);
  bool Queryable(const Collider& c, LayerMask mask) const;
  float ReachOfEverything(Vec2 origin);

  std::unique_ptr<ContactFilter> _filter;
  std::unique_ptr<b2World> _world;
  PhysicsLayers _layers;
  std::vector<RigidBody*> _bodies;    // awake bodies, in the order they woke
  std::vector<Collider*> _colliders;  // colliders in the world, in the order they entered
  std::uint64_t _layers_version = 0;
  bool _stepping = true;
  bool _queries_hit_triggers = true;
};

}  // namespace vantrel
