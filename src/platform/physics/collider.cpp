/*
 * Keeps the shape of a game object in step with Box2D. Enabling attaches it to the rigid body's
 * body or to a static one of its own. Changes to geometry or scale only mark the shape dirty, and
 * it is rebuilt when a query or Materialize needs it. Materialize makes the first fixtures; from
 * then on a rebuilt shape replaces them. The bounds and overlap queries call Sync before
 * EnsureShape, since Sync is what notices a moved or rescaled object. The contact readers instead
 * walk the body's contact list and keep the contacts this collider is in.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace vantrel {

using namespace physics_detail;

namespace {

// A scale that cannot make a shape: taken as 1.
Vec2 UsableScale(Vec2 s) {
  return {std::isfinite(s.x) ? s.x : 1.0f, std::isfinite(s.y) ? s.y : 1.0f};
}

// The contact's two colliders seen from `self`: the other one, or null when `self` is not in it.
Collider* OtherIn(const b2Contact& contact, const Collider* self, bool* self_is_a = nullptr) {
  Collider* a = ColliderOf(contact.GetFixtureA());
  Collider* b = ColliderOf(contact.GetFixtureB());
  if (self_is_a) *self_is_a = a == self;
  if (a == self) return b;
  if (b == self) return a;
  return nullptr;
}

}  // namespace

Collider::~Collider() = default;

void Collider::Awake() {
  _world = &PhysicsWorld::Of(app());
}

void Collider::OnEnable() {
  Insert();
}

void Collider::OnDisable() {
  Remove();
}

void Collider::OnDestroy() {
  // OnDisable has taken the shape out already.
}

void Collider::Insert() {
  if (_inserted) Remove();
  RigidBody* rigid = game_object().GetComponent<RigidBody>();
  if (rigid && rigid->_body) {
    _rigid = rigid;
    _body = rigid->_body;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    _own_body = _world->b2().CreateBody(&def);
    _body = _own_body;
    // Forced, because the new body sits at the origin while the pose remembered from an earlier
    // insertion may still equal the transform.
    SyncOwnPose(true);
  }
  NoteScale();
  _synced_stamp = 0;
  _inserted = true;
  _world->Add(*this);
}

void Collider::Remove() {
  if (!_inserted) return;
  _world->Remove(*this);
  if (!_fixtures.empty()) _world->FlushNewProxies();
  if (_own_body) {
    _world->b2().DestroyBody(_own_body);  // with its fixtures
    _own_body = nullptr;
  } else {
    for (b2Fixture* f : _fixtures)
      _body->DestroyFixture(f);
    // Destroying a fixture makes Box2D recompute the body's mass from those left, so the rigid
    // body has to set its own again.
    if (_rigid && !_fixtures.empty()) _rigid->ApplyMass();
  }
  _fixtures.clear();
  _fixtures_made = false;
  _body = nullptr;
  _rigid = nullptr;
  _inserted = false;
}

void Collider::ForgetFixtures() {
  // Box2D destroyed these fixtures along with their body, so the pointers are dropped and not
  // destroyed again.
  _fixtures.clear();
  _fixtures_made = false;
}

void Collider::RemakeFixtures() {
  if (!_fixtures.empty()) _world->FlushNewProxies();
  for (b2Fixture* f : _fixtures)
    _body->DestroyFixture(f);
  _fixtures.clear();
  b2FixtureDef def;
  def.friction = friction();
  def.restitution = bounciness();
  def.density = 1.0f;  // spreads the rigid body's mass; RigidBody sets the total
  def.isSensor = _is_trigger;
  // ColliderOf reads this back to get from a fixture to its collider.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  CreateFixtures(*_body, def, _fixtures);
  // Set even if no fixture was made, so an empty shape is not tried again until it changes.
  _fixtures_made = true;
  _applied_material = _material.get();
  _material_version = _material ? _material->version() : 0;
  // Comes after the fixtures, since adding one with density makes Box2D recompute the mass.
  if (_rigid) _rigid->ApplyMass();
}

void Collider::NoteScale() {
  Vec2 scale = UsableScale(transform().lossy_scale());
  // _shape_scale starts at (0, 0), so an object scaled to exactly that returns here; its shape is
  // still built because _shape_dirty starts true.
  if (scale == _shape_scale) return;
  _shape_scale = scale;
  _shape_dirty = true;
}

void Collider::EnsureShape() {
  // In the world Sync notes the scale; outside it Sync returns at once, so the scale is read here.
  if (!_inserted) NoteScale();
  if (!_shape_dirty) return;
  BuildShape(_shape_scale);
  _shape_dirty = false;
  // Box2D fixtures hold their own copy of the shape, so they must be replaced; before Materialize
  // only the geometry is built.
  if (_fixtures_made) RemakeFixtures();
}

void Collider::Materialize() {
  EnsureShape();
  if (_inserted && !_fixtures_made) RemakeFixtures();
}

void Collider::SyncOwnPose(bool force) {
  Vec2 position = transform().position().xy();
  float rotation = transform().rotation();
  if (!force && position == _pose_position && rotation == _pose_rotation) return;
  if (!Finite(position) || !std::isfinite(rotation)) return;  // stays where it was
  _own_body->SetTransform(ToB2(position), rotation * DEG_TO_RAD);
  _pose_position = position;
  _pose_rotation = rotation;
}

void Collider::Sync() {
  if (!_inserted) return;
  if (_rigid) _rigid->SyncFromTransform();
  // Most colliders (the level's walls) never move: their pose and scale are read again only
  // when the transform or a parent's has changed since the last look.
  std::uint64_t stamp = transform().world_stamp();
  if (stamp != _synced_stamp) {
    if (!_rigid) SyncOwnPose(false);
    NoteScale();
    _synced_stamp = stamp;
  }
  // A dirty shape is skipped because its fixtures will be remade with the current surface anyway.
  // The pointer catches a swapped material, the version an edited one.
  if (_fixtures_made && !_shape_dirty &&
      (_material.get() != _applied_material ||
       (_material && _material->version() != _material_version))) {
    UpdateSurface();
  }
}

void Collider::UpdateSurface() {
  for (b2Fixture* f : _fixtures) {
    f->SetFriction(friction());
    f->SetRestitution(bounciness());
  }
  // A contact mixes its surfaces when it begins; one that goes on would keep the old values.
  for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next) {
    // The list belongs to the body, so on a shared rigid body it also holds contacts of the other
    // colliders.
    if (OtherIn(*e->contact, this)) {
      e->contact->ResetFriction();
      e->contact->ResetRestitution();
    }
  }
  _applied_material = _material.get();
  _material_version = _material ? _material->version() : 0;
}

void Collider::set_layer(int layer) {
  if (layer < 0 || layer >= MAX_LAYERS) {
    Log::Error("Collider {}: no layer {}", game_object().Path(), layer);
    return;
  }
  _layer = layer;
  // Makes Box2D put existing contacts through its filter again.
  for (b2Fixture* f : _fixtures)
    f->Refilter();
}

void Collider::set_is_trigger(bool trigger) {
  _is_trigger = trigger;
  for (b2Fixture* f : _fixtures)
    f->SetSensor(trigger);
}

void Collider::set_offset(Vec2 offset) {
  if (!Finite(offset)) return;
  _offset = offset;
  ShapeChanged();
}

void Collider::set_shared_material(std::shared_ptr<PhysicsMaterial> material) {
  _material = std::move(material);
  // Without fixtures there is nothing to update; RemakeFixtures reads the material later.
  if (_fixtures_made) UpdateSurface();
}

PhysicsMaterial& Collider::material() {
  if (!_material) set_shared_material(std::make_shared<PhysicsMaterial>());
  return *_material;
}

float Collider::friction() const {
  return _material ? _material->friction() : PhysicsMaterial::DEFAULT_FRICTION;
}

float Collider::bounciness() const {
  return _material ? _material->bounciness() : 0.0f;
}

RigidBody* Collider::attached_rigid_body() const {
  // Outside the world _rigid is null, so the object is asked.
  return _inserted ? _rigid : game_object().GetComponent<RigidBody>();
}

bool Collider::in_world() const {
  return _inserted && _body->IsEnabled();
}

Bounds Collider::WorldBounds() const {
  Bounds local = LocalBounds();
  const b2Transform& xf = _body->GetTransform();
  // Once the body is turned, any corner may be the extreme one: a 2 by 2 box at 45 degrees spans
  // about 2.83 each way.
  Vec2 corners[] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
  Vec2 first = FromB2(b2Mul(xf, ToB2(corners[0])));
  // Starts from a real corner, so the box does not stretch to the world's origin.
  Bounds out{first, first};
  for (Vec2 c : corners) {
    Vec2 w = FromB2(b2Mul(xf, ToB2(c)));
    out.min = {std::min(out.min.x, w.x), std::min(out.min.y, w.y)};
    out.max = {std::max(out.max.x, w.x), std::max(out.max.y, w.y)};
  }
  return out;
}

Bounds Collider::bounds() {
  if (!in_world()) {
    Vec2 p = transform().position().xy();
    return {p, p};
  }
  Sync();
  EnsureShape();
  return WorldBounds();
}

bool Collider::OverlapPoint(Vec2 world_point) {
  if (!in_world() || !Finite(world_point)) return false;
  Sync();
  EnsureShape();
  return ContainsLocal(ToLocal(_body->GetTransform(), world_point));
}

bool Collider::OverlapCircle(Vec2 center, float radius) {
  if (!in_world() || !Finite(center) || !std::isfinite(radius)) return false;
  Sync();
  EnsureShape();
  // A body's transform only turns and shifts, so the radius holds unchanged in the local frame.
  return OverlapsCircleLocal(ToLocal(_body->GetTransform(), center), std::max(radius, 0.0f));
}

int Collider::GetContacts(std::vector<ContactPoint>& contacts) const {
  contacts.clear();
  if (!in_world()) return 0;
  for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next) {
    b2Contact& contact = *e->contact;
    // The list also holds pairs whose bounding boxes overlap without the shapes touching.
    if (!contact.IsTouching() || !contact.IsEnabled()) continue;
    bool self_is_a = false;
    Collider* other = OtherIn(contact, this, &self_is_a);
    if (!other) continue;
    int points = contact.GetManifold()->pointCount;
    if (points == 0) continue;
    b2WorldManifold world;
    contact.GetWorldManifold(&world);
    // Box2D's normal points from A to B; ours towards the collider asked.
    Vec2 normal = FromB2(world.normal) * (self_is_a ? -1.0f : 1.0f);
    for (int i = 0; i < points; ++i)
      contacts.push_back({FromB2(world.points[i]), normal, world.separations[i],
                          const_cast<Collider*>(this), other});
  }
  return static_cast<int>(contacts.size());
}

bool Collider::IsTouchingLayers(LayerMask mask) const {
  if (!in_world()) return false;
  for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next) {
    if (!e->contact->IsTouching()) continue;
    Collider* other = OtherIn(*e->contact, this);
    if (other && (other->layer_bit() & mask)) return true;
  }
  return false;
}

bool Collider::IsTouching(const Collider& other) const {
  if (!in_world()) return false;
  for (b2ContactEdge* e = _body->GetContactList(); e; e = e->next) {
    // OtherIn gives null for contacts this collider is not in, which never equals &other.
    if (e->contact->IsTouching() && OtherIn(*e->contact, this) == &other) return true;
  }
  return false;
}

}  // namespace vantrel
