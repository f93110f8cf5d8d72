#pragma once

#include "platform/component.h"
#include "platform/vec2.h"

class b2Body;

namespace vantrel {

class PhysicsWorld;

// A body moved by the physics world, carrying the colliders of its object. Its place is the
// object's: the world writes the body's position and rotation to the transform after each step,
// and a transform moved by hand moves (teleports) the body at the next synchronisation (see
// PhysicsWorld); set_position and set_rotation move both at once.
//
// Dynamic bodies feel gravity, forces and collisions; kinematic ones move only by their
// velocity and push dynamic ones; static ones do not move. Units: world units, seconds,
// degrees (counter-clockwise) for rotation and spin; mass in the engine's mass unit, forces and
// torques in its units (a torque changes the spin by torque / inertia radians per second each
// second).
//
// A body whose object is inactive, or which is disabled, is out of the world: no collisions,
// no queries, no contacts; it keeps its velocity for when it comes back.
//
// Settings made before the body wakes are kept and applied when it does.
// Main thread only, never during a world step.
class RigidBody : public Component {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };

  ~RigidBody() override;

  BodyType body_type() const { return _type; }
  void set_body_type(BodyType type);

  // Where the body is; after a move of the transform by hand, the transform's place (the body
  // follows at the next synchronisation).
  Vec2 position() const;
  void set_position(Vec2 position);
  float rotation() const;  // degrees
  void set_rotation(float degrees);

  Vec2 velocity() const;
  void set_velocity(Vec2 velocity);
  float angular_velocity() const;  // degrees per second
  void set_angular_velocity(float degrees_per_second);

  // Acts through the next world step only (dynamic bodies in the world; otherwise ignored).
  void AddForce(Vec2 force);
  void AddTorque(float torque);

  // No turning by collisions or torque; the rotation can still be set.
  bool freeze_rotation() const { return _freeze_rotation; }
  void set_freeze_rotation(bool freeze);

  // Whatever the colliders' sizes (the shapes only spread it); inertia follows the shapes.
  float mass() const { return _mass; }
  void set_mass(float mass);
  float gravity_scale() const { return _gravity_scale; }
  void set_gravity_scale(float scale);
  float linear_drag() const { return _linear_drag; }
  void set_linear_drag(float drag);
  float angular_drag() const { return _angular_drag; }
  void set_angular_drag(float drag);

  bool IsAwake() const;
  void WakeUp();
  // Takes part in the world now (awake component, enabled, object active).
  bool in_world() const;

  static constexpr float DEFAULT_MASS = 1.0f;
  static constexpr float DEFAULT_ANGULAR_DRAG = 0.05f;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;

  // Moves the body to the transform when the transform was moved by hand.
  void SyncFromTransform();
  // After a step: the transform takes the body's place.
  void WriteToTransform();
  void Teleport(Vec2 position, float radians);
  // Box2D resets the mass on every fixture or type change; this sets ours again.
  void ApplyMass();
  void RememberTransform();

  PhysicsWorld* _world = nullptr;
  b2Body* _body = nullptr;
  BodyType _type = BodyType::Dynamic;
  Vec2 _velocity;                  // until the body exists
  float _angular_velocity = 0.0f;  // until the body exists; degrees per second
  float _mass = DEFAULT_MASS;
  float _gravity_scale = 1.0f;
  float _linear_drag = 0.0f;
  float _angular_drag = DEFAULT_ANGULAR_DRAG;
  bool _freeze_rotation = false;
  // The transform's world place as last read or written, to tell a move by hand.
  Vec2 _transform_position;
  float _transform_rotation = 0.0f;
  bool _warned_bad_transform = false;
};

}  // namespace vantrel
