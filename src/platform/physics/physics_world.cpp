#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/log.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/time.h"

namespace vantrel {

using namespace physics_detail;

// Whether two fixtures collide: by their colliders' layers.
class PhysicsWorld::ContactFilter : public b2ContactFilter {
 public:
  explicit ContactFilter(const PhysicsLayers& layers) : _layers(layers) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    Collider* ca = ColliderOf(a);
    Collider* cb = ColliderOf(b);
    return !ca || !cb || _layers.Collide(ca->layer(), cb->layer());
  }

 private:
  const PhysicsLayers& _layers;
};

PhysicsWorld::PhysicsWorld()
    : _filter(std::make_unique<ContactFilter>(_layers)),
      _world(std::make_unique<b2World>(ToB2(DEFAULT_GRAVITY))) {
  _world->SetContactFilter(_filter.get());
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(App& app) {
  if (auto* world = app.FindSystem<PhysicsWorld>()) return *world;
  return app.AddSystem(std::make_unique<PhysicsWorld>());
}

Vec2 PhysicsWorld::gravity() const {
  return FromB2(_world->GetGravity());
}

void PhysicsWorld::set_gravity(Vec2 gravity) {
  if (!Finite(gravity)) {
    Log::Warn("Physics gravity ignored, not finite");
    return;
  }
  _world->SetGravity(ToB2(gravity));
  for (RigidBody* b : _bodies)
    b->WakeUp();
}

void PhysicsWorld::Add(RigidBody& body) {
  _bodies.push_back(&body);
}

void PhysicsWorld::Remove(RigidBody& body) {
  std::erase(_bodies, &body);
}

void PhysicsWorld::Add(Collider& collider) {
  _colliders.push_back(&collider);
}

void PhysicsWorld::Remove(Collider& collider) {
  std::erase(_colliders, &collider);
}

void PhysicsWorld::FlushNewProxies() {
  // Box2D takes a proxy out of its list of new and moved ones by a linear search, and empties
  // the list only when it steps. A scene that loads many levels of thousands of chain edges and
  // switches most of them off before its first step would pay the square of the edge count;
  // pairing the waiting proxies now (what the next step would do first) empties the list.
  const_cast<b2ContactManager&>(_world->GetContactManager()).FindNewContacts();
}

void PhysicsWorld::SyncTransforms() {
  if (_layers.version() != _layers_version) {
    _layers_version = _layers.version();
    for (Collider* c : _colliders) {
      for (b2Fixture* f : c->_fixtures)
        f->Refilter();
    }
  }
  for (RigidBody* b : _bodies)
    b->SyncFromTransform();
  for (Collider* c : _colliders)
    c->Sync();
}

void PhysicsWorld::Step(float dt) {
  SyncTransforms();
  for (Collider* c : _colliders)
    c->Materialize();
  _world->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
  for (RigidBody* b : _bodies)
    b->WriteToTransform();
}

void PhysicsWorld::Simulate(float dt) {
  if (dt > 0.0f && std::isfinite(dt)) Step(dt);
}

void PhysicsWorld::BeginFrame(App&) {
  SyncTransforms();
}

void PhysicsWorld::FixedStep(App&) {
  if (_stepping) {
    Step(Time::FIXED_DELTA_TIME);
    return;
  }
  // A force acts on the step it was added for; one that was not taken must not pile up.
  SyncTransforms();
  _world->ClearForces();
}

}  // namespace vantrel
