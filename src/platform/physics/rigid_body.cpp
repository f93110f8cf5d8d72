/*
 * Ties a component to a Box2D body and keeps the body and the object's transform in step. Awake
 * creates the body disabled, OnEnable and OnDisable switch it in and out of the world, and
 * OnDestroy removes it. The transform as last read or written is remembered: SyncFromTransform
 * compares against it to find moves by hand and teleports the body, while WriteToTransform carries
 * the body's own movement the other way. Motion and mass settings are stored in fields and also
 * passed to the body once there is one.
 */
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <vector>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace vantrel {

using namespace physics_detail;

namespace {

// Dynamic leaves the switch for the shared return, which also covers a value outside the enum.
b2BodyType B2Type(RigidBody::BodyType type) {
  switch (type) {
    case RigidBody::BodyType::Kinematic:
      return b2_kinematicBody;
    case RigidBody::BodyType::Static:
      return b2_staticBody;
    case RigidBody::BodyType::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

bool Finite(float v) {
  return std::isfinite(v);
}

// Every collider on the object (also those not in the world).
std::vector<Collider*> CollidersOf(const GameObject& object) {
  std::vector<Collider*> out;
  for (const auto& c : object.components()) {
    if (auto* collider = dynamic_cast<Collider*>(c.get())) out.push_back(collider);
  }
  return out;
}

}  // namespace

RigidBody::~RigidBody() = default;

void RigidBody::Awake() {
  _world = &PhysicsWorld::Of(app());
  b2BodyDef def;
  def.type = B2Type(_type);
  Vec2 position = transform().position().xy();
  float rotation = transform().rotation();
  if (Finite(position) && Finite(rotation)) {
    def.position = ToB2(position);
    def.angle = rotation * DEG_TO_RAD;
  }
  def.linearVelocity = ToB2(_velocity);
  def.angularVelocity = _angular_velocity * DEG_TO_RAD;
  def.linearDamping = _linear_drag;
  def.angularDamping = _angular_drag;
  def.gravityScale = _gravity_scale;
  def.fixedRotation = _freeze_rotation;
  def.enabled = false;  // OnEnable follows
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  _body = _world->b2().CreateBody(&def);
  // With a finite transform this matches the body just made, so the sync in OnEnable teleports
  // only if the transform has changed in between.
  RememberTransform();
  _world->Add(*this);
  // Colliders that entered the world before this body woke move onto it.
  for (Collider* c : CollidersOf(game_object())) {
    if (c->_inserted) {
      c->Remove();
      c->Insert();
    }
  }
  // Comes after the colliders have moved over, because the inertia is scaled from the fixtures on
  // the body.
  ApplyMass();
}

void RigidBody::OnEnable() {
  SyncFromTransform();  // it may have been placed while out of the world
  _body->SetEnabled(true);
}

void RigidBody::OnDisable() {
  _world->FlushNewProxies();
  _body->SetEnabled(false);
}

void RigidBody::OnDestroy() {
  // Destroying the body destroys the fixtures on it: its colliders forget them, and those that
  // stay go back into the world as static ones.
  std::vector<Collider*> staying;
  for (Collider* c : CollidersOf(game_object())) {
    if (c->_rigid != this) continue;
    c->ForgetFixtures();
    c->Remove();
    if (c->IsActiveAndEnabled()) staying.push_back(c);
  }
  _world->Remove(*this);
  _world->FlushNewProxies();
  _world->b2().DestroyBody(_body);
  // From here on the getters fall back on the transform and the stored fields, and the setters no
  // longer reach Box2D.
  _body = nullptr;
  for (Collider* c : staying)
    c->Insert();
}

bool RigidBody::in_world() const {
  return _body && _body->IsEnabled();
}

void RigidBody::set_body_type(BodyType type) {
  _type = type;
  if (!_body) return;
  _body->SetType(B2Type(type));
  // A mass set while the body was kinematic or static was only stored; a switch to dynamic applies
  // it here.
  ApplyMass();
}

Vec2 RigidBody::position() const {
  // A transform moved by hand since the last synchronisation is where the body is going.
  Vec2 placed = transform().position().xy();
  // The comparison is exact. If body and transform were at (3, 0) and the transform is then set to
  // (5, 0), this returns (5, 0) at once although the body is still at (3, 0).
  if (!_body || placed != _transform_position) return placed;
  return FromB2(_body->GetPosition());
}

float RigidBody::rotation() const {
  float placed = transform().rotation();
  if (!_body || placed != _transform_rotation) return placed;
  return _body->GetAngle() * RAD_TO_DEG;
}

void RigidBody::set_position(Vec2 position) {
  if (!Finite(position)) {
    Log::Warn("RigidBody {}: position ignored, not finite", game_object().Path());
    return;
  }
  // A rotation changed by hand must reach the body first: the Teleport below reuses the body's
  // angle, and RememberTransform then records the transform's rotation as already synchronised, so
  // the change would be lost.
  SyncFromTransform();
  transform().set_position(position);
  if (_body) Teleport(position, _body->GetAngle());
  RememberTransform();
}

void RigidBody::set_rotation(float degrees) {
  if (!Finite(degrees)) {
    Log::Warn("RigidBody {}: rotation ignored, not finite", game_object().Path());
    return;
  }
  // Brings over a position changed by hand, which the Teleport below reads back from the body.
  SyncFromTransform();
  transform().set_rotation(degrees);
  if (_body) Teleport(FromB2(_body->GetPosition()), degrees * DEG_TO_RAD);
  RememberTransform();
}

Vec2 RigidBody::velocity() const {
  // The field holds the velocity last set, not what forces and collisions have made of it since.
  return _body ? FromB2(_body->GetLinearVelocity()) : _velocity;
}

void RigidBody::set_velocity(Vec2 velocity) {
  if (!Finite(velocity)) return;
  _velocity = velocity;
  if (_body) _body->SetLinearVelocity(ToB2(velocity));
}

float RigidBody::angular_velocity() const {
  return _body ? _body->GetAngularVelocity() * RAD_TO_DEG : _angular_velocity;
}

void RigidBody::set_angular_velocity(float degrees_per_second) {
  if (!Finite(degrees_per_second)) return;
  _angular_velocity = degrees_per_second;
  if (_body) _body->SetAngularVelocity(degrees_per_second * DEG_TO_RAD);
}

void RigidBody::AddForce(Vec2 force) {
  // The true argument wakes a sleeping body, which would otherwise ignore the force.
  if (in_world() && Finite(force)) _body->ApplyForceToCenter(ToB2(force), true);
}

void RigidBody::AddTorque(float torque) {
  if (in_world() && Finite(torque)) _body->ApplyTorque(torque, true);
}

void RigidBody::set_freeze_rotation(bool freeze) {
  _freeze_rotation = freeze;
  if (!_body) return;
  _body->SetFixedRotation(freeze);
  ApplyMass();
}

void RigidBody::set_mass(float mass) {
  if (!Finite(mass)) return;
  // Zero and negative masses become 0.0001, so the inertia scaled by it in ApplyMass stays
  // positive too.
  _mass = std::max(mass, 1e-4f);
  ApplyMass();
}

void RigidBody::set_gravity_scale(float scale) {
  if (!Finite(scale)) return;
  _gravity_scale = scale;
  if (_body) _body->SetGravityScale(scale);
}

void RigidBody::set_linear_drag(float drag) {
  if (!Finite(drag)) return;
  // Negative damping would speed the body up, so it is raised to zero.
  _linear_drag = std::max(drag, 0.0f);
  if (_body) _body->SetLinearDamping(_linear_drag);
}

void RigidBody::set_angular_drag(float drag) {
  if (!Finite(drag)) return;
  _angular_drag = std::max(drag, 0.0f);
  if (_body) _body->SetAngularDamping(_angular_drag);
}

bool RigidBody::IsAwake() const {
  return _body && _body->IsAwake();
}

void RigidBody::WakeUp() {
  if (_body) _body->SetAwake(true);
}

void RigidBody::ApplyMass() {
  // Box2D gives mass only to dynamic bodies; for the others _mass waits in its field.
  if (!_body || _body->GetType() != b2_dynamicBody) return;
  _body->ResetMassData();  // from the fixtures' shapes at density 1
  b2MassData shapes;
  _body->GetMassData(&shapes);
  b2MassData mass;
  mass.mass = _mass;
  if (shapes.mass > 0.0f) {
    float c2 = b2Dot(shapes.center, shapes.center);
    float centre_inertia = shapes.I - shapes.mass * c2;
    mass.center = shapes.center;
    // Box2D takes inertia about the body's origin, so the part about the centre is scaled by the
    // mass ratio and the offset part is added anew. Shapes of mass 2 and inertia 10 centred at (1,
    // 0) have 8 about the centre; for _mass 4 that gives 8 * 2 + 4 * 1 = 20.
    mass.I = centre_inertia * (_mass / shapes.mass) + _mass * c2;
  } else {
    mass.center.SetZero();
    mass.I = 0.5f * _mass;  // a unit disc's
  }
  _body->SetMassData(&mass);
}

void RigidBody::RememberTransform() {
  _transform_position = transform().position().xy();
  _transform_rotation = transform().rotation();
}

void RigidBody::SyncFromTransform() {
  if (!_body) return;
  Vec2 position = transform().position().xy();
  float rotation = transform().rotation();
  // Both sides come from the same transform getters, so an exact comparison does not mistake
  // rounding for a move, and even a tiny move by hand counts.
  if (position == _transform_position && rotation == _transform_rotation) return;
  if (!Finite(position) || !Finite(rotation)) {
    // The remembered values stay unchanged on this path, so a transform that stays bad can come
    // back here at each sync; the flag keeps that to one warning.
    if (!_warned_bad_transform) {
      Log::Warn("RigidBody {}: transform not finite, body left where it was", game_object().Path());
      _warned_bad_transform = true;
    }
    return;
  }
  Teleport(position, rotation * DEG_TO_RAD);
  _transform_position = position;
  _transform_rotation = rotation;
}

// Needs an existing body. The remembered transform is left to the caller to update.
void RigidBody::Teleport(Vec2 position, float radians) {
  _body->SetTransform(ToB2(position), radians);
  // Box2D leaves a sleeping body asleep wherever it is put, even in mid-air.
  if (_body->GetType() == b2_dynamicBody) _body->SetAwake(true);
}

void RigidBody::WriteToTransform() {
  if (!in_world() || _type == BodyType::Static) return;
  Vec2 position = FromB2(_body->GetPosition());
  float rotation = _body->GetAngle() * RAD_TO_DEG;
  if (position == _transform_position && rotation == _transform_rotation) return;
  transform().set_position(position);
  transform().set_rotation(rotation);
  // Reads the transform back instead of keeping the values written, so that any rounding inside it
  // is not taken for a move by hand at the next sync.
  RememberTransform();
}

}  // namespace vantrel
