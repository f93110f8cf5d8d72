#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/physics_types.h"
#include "platform/vec2.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace vantrel {

class PhysicsWorld;
class RigidBody;

// A shape in the physics world, on its object. It moves with the RigidBody on the same object
// when there is one; otherwise it is static, and follows its object's transform when that moves
// (picked up at the next synchronisation: the start of a frame, each world step, or a query on
// this collider). The object's scale scales the shape.
//
// A collider takes part in collisions and queries while it is enabled on an active object (and
// its rigid body, if any, is too); otherwise it is out of the world entirely.
//
// Lifecycle: Awake finds the world; OnEnable puts the shape in; OnDisable takes it out.
// Main thread only, never during a world step.
class Collider : public Component {
 public:
  ~Collider() override;

  int layer() const { return _layer; }
  void set_layer(int layer);
  // A trigger overlaps others without pushing them (queries still see it).
  bool is_trigger() const { return _is_trigger; }
  void set_is_trigger(bool trigger);
  // Shifts the shape in the object's local frame, before its scale.
  Vec2 offset() const { return _offset; }
  void set_offset(Vec2 offset);

  // The surface, shared with whoever else holds the same material; null means the defaults
  // (friction PhysicsMaterial::DEFAULT_FRICTION, no bounce).
  const std::shared_ptr<PhysicsMaterial>& shared_material() const { return _material; }
  void set_shared_material(std::shared_ptr<PhysicsMaterial> material);
  // The shared material, made with the defaults for this collider alone when it had none.
  PhysicsMaterial& material();
  float friction() const;
  float bounciness() const;

  // The rigid body this collider moves with, or null for a static collider.
  RigidBody* attached_rigid_body() const;
  // In the world now: enabled on an active object with an enabled body.
  bool in_world() const;

  // World box around the shape (empty at the object's position while out of the world).
  Bounds bounds();
  // Whether the point lies in the shape's solid.
  bool OverlapPoint(Vec2 world_point);
  // Whether any of the shape's solid lies closer than radius to center.
  bool OverlapCircle(Vec2 center, float radius);

  // Fills contacts (cleared first; its capacity is kept, so a reused list does not allocate)
  // with the points where this collider touches others, as of the last world step. Triggers
  // touch without points. Returns the number of points.
  int GetContacts(std::vector<ContactPoint>& contacts) const;
  // Whether it touches (or, for triggers, overlaps) a collider on one of the layers.
  bool IsTouchingLayers(LayerMask mask = ALL_LAYERS) const;
  bool IsTouching(const Collider& other) const;

 protected:
  // The shape, in the frame of the body it is on, with the object's scale applied.
  // Called when the shape changed or the scale did, before the fixtures are made again.
  virtual void BuildShape(Vec2 scale) = 0;
  // Makes the fixtures of the built shape on the body; def carries everything but the shape.
  virtual void CreateFixtures(b2Body& body, b2FixtureDef& def,
                              std::vector<b2Fixture*>& fixtures) = 0;
  virtual bool ContainsLocal(Vec2 p) const = 0;
  virtual bool OverlapsCircleLocal(Vec2 center, float radius) const = 0;
  virtual Bounds LocalBounds() const = 0;
  // Subclasses call this when their geometry changes: the shape is made again before the next
  // step or query.
  void ShapeChanged() { _shape_dirty = true; }
  // Builds the shape now if its geometry or scale changed (queries call this; it reads no
  // transform while in the world).
  void EnsureShape();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class RigidBody;

  // Puts the shape in the world on the right body (taking it out first).
  void Insert();
  void Remove();
  // The rigid body's body was destroyed with our fixtures on it.
  void ForgetFixtures();
  // Takes in the transform: the pose of our own static body, and the scale (the shape is then
  // built again when next needed). Builds nothing.
  void Sync();
  // Makes sure Box2D has the shape (before a step or a ray cast). A collider that leaves the
  // world before that never costs Box2D anything: a scene can hold many levels and switch all
  // but one off at its start.
  void Materialize();
  void RemakeFixtures();
  void NoteScale();
  // Moves our own static body to the transform when that moved (or at once when forced).
  void SyncOwnPose(bool force);
  void UpdateSurface();
  Bounds WorldBounds() const;
  b2Body* body() const { return _body; }
  LayerMask layer_bit() const { return LayerBit(_layer); }

  PhysicsWorld* _world = nullptr;
  b2Body* _body = nullptr;  // the rigid body's, or _own_body
  b2Body* _own_body = nullptr;
  RigidBody* _rigid = nullptr;  // whose body _body is, when not our own
  std::vector<b2Fixture*> _fixtures;
  std::shared_ptr<PhysicsMaterial> _material;
  std::uint64_t _material_version = 0;
  const PhysicsMaterial* _applied_material = nullptr;  // with _material_version: what was applied
  Vec2 _offset;
  Vec2 _shape_scale{0.0f, 0.0f};  // the object's scale the shape is (to be) built for
  Vec2 _pose_position;
  float _pose_rotation = 0.0f;
  std::uint64_t _synced_stamp = 0;  // the transform's world stamp at the last Sync
  int _layer = 0;
  bool _is_trigger = false;
  bool _shape_dirty = true;
  bool _inserted = false;
  bool _fixtures_made = false;
};

}  // namespace vantrel
