// The queries of PhysicsWorld: ray casts, point and circle overlaps.

#include <algorithm>
#include <cmath>

#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace vantrel {

using namespace physics_detail;

namespace {

// Longer rays count as unlimited: they are cut to what the colliders can reach.
constexpr float UNLIMITED_RAY = 1e7f;

// Keeps results sorted by distance with one hit per collider, within the buffer's size.
class HitList {
 public:
  explicit HitList(std::span<RaycastHit> results) : _results(results) {}

  int count() const { return _count; }
  bool full() const { return static_cast<std::size_t>(_count) == _results.size(); }
  float farthest() const { return _results[static_cast<std::size_t>(_count) - 1].distance; }

  void Add(const RaycastHit& hit) {
    for (int i = 0; i < _count; ++i) {
      if (_results[Index(i)].collider != hit.collider) continue;
      if (_results[Index(i)].distance <= hit.distance) return;
      Erase(i);
      break;
    }
    int at = _count;
    while (at > 0 && _results[Index(at - 1)].distance > hit.distance)
      --at;
    if (static_cast<std::size_t>(at) >= _results.size()) return;
    int last = full() ? _count - 1 : _count;
    for (int i = last; i > at; --i)
      _results[Index(i)] = _results[Index(i - 1)];
    _results[Index(at)] = hit;
    if (!full()) ++_count;
  }

 private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  void Erase(int i) {
    for (int j = i; j + 1 < _count; ++j)
      _results[Index(j)] = _results[Index(j + 1)];
    --_count;
  }

  std::span<RaycastHit> _results;
  int _count = 0;
};

}  // namespace

bool PhysicsWorld::Queryable(const Collider& c, LayerMask mask) const {
  return (c.layer_bit() & mask) != 0 && c.in_world() && (_queries_hit_triggers || !c.is_trigger());
}

Collider* PhysicsWorld::OverlapPoint(Vec2 point, LayerMask mask) {
  if (!Finite(point)) return nullptr;
  for (Collider* c : _colliders) {
    if (!Queryable(*c, mask)) continue;
    c->EnsureShape();
    if (!c->WorldBounds().Contains(point)) continue;
    if (c->ContainsLocal(ToLocal(c->body()->GetTransform(), point))) return c;
  }
  return nullptr;
}

Collider* PhysicsWorld::OverlapCircle(Vec2 center, float radius, LayerMask mask) {
  if (!Finite(center) || !std::isfinite(radius)) return nullptr;
  radius = std::max(radius, 0.0f);
  Bounds reach{center - Vec2(radius, radius), center + Vec2(radius, radius)};
  for (Collider* c : _colliders) {
    if (!Queryable(*c, mask)) continue;
    c->EnsureShape();
    if (!c->WorldBounds().Overlaps(reach)) continue;
    if (c->OverlapsCircleLocal(ToLocal(c->body()->GetTransform(), center), radius)) return c;
  }
  return nullptr;
}

float PhysicsWorld::ReachOfEverything(Vec2 origin) {
  float reach = 0.0f;
  for (Collider* c : _colliders) {
    if (!c->in_world()) continue;
    c->EnsureShape();
    Bounds b = c->WorldBounds();
    float dx = std::max(std::fabs(b.min.x - origin.x), std::fabs(b.max.x - origin.x));
    float dy = std::max(std::fabs(b.min.y - origin.y), std::fabs(b.max.y - origin.y));
    reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
  }
  return reach > 0.0f ? reach + 1.0f : 0.0f;
}

int PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                          std::span<RaycastHit> results) {
  if (results.empty() || !Finite(origin) || !Finite(direction) || std::isnan(distance)) return 0;
  float length = direction.Length();
  if (!(length > 0.0f) || !std::isfinite(length)) return 0;
  Vec2 dir = direction / length;
  distance = std::max(distance, 0.0f);
  bool unlimited = distance >= UNLIMITED_RAY;
  float reach = unlimited ? ReachOfEverything(origin) : distance;
  auto fraction_of = [&](float d) { return unlimited || distance == 0.0f ? 0.0f : d / distance; };

  HitList hits(results);
  // Box2D does not see a ray that starts inside a shape; the solid does.
  for (Collider* c : _colliders) {
    if (!Queryable(*c, mask)) continue;
    c->Materialize();
    if (!c->WorldBounds().Contains(origin)) continue;
    if (c->ContainsLocal(ToLocal(c->body()->GetTransform(), origin)))
      hits.Add({c, origin, -dir, 0.0f, 0.0f});
  }

  struct Callback : b2RayCastCallback {
    PhysicsWorld* world;
    HitList* hits;
    LayerMask mask;
    float reach;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
      Collider* c = ColliderOf(fixture);
      if (!c || !world->Queryable(*c, mask)) return -1.0f;  // not ours to see: go on
      hits->Add({c, FromB2(point), FromB2(normal), fraction * reach, 0.0f});
      // Once the buffer is full only nearer hits can matter.
      return hits->full() ? hits->farthest() / reach : 1.0f;
    }
  };
  // Far from the origin a short ray can end where it starts in float, and Box2D refuses a ray
  // of length zero (an assertion), so such a ray only sees what holds its origin.
  b2Vec2 from = ToB2(origin), to = ToB2(origin + dir * reach);
  if (reach > 1e-6f && (to - from).LengthSquared() > 0.0f && std::isfinite(to.x) &&
      std::isfinite(to.y)) {
    Callback callback;
    callback.world = this;
    callback.hits = &hits;
    callback.mask = mask;
    callback.reach = reach;
    _world->RayCast(&callback, from, to);
  }
  for (int i = 0; i < hits.count(); ++i) {
    RaycastHit& hit = results[static_cast<std::size_t>(i)];
    hit.fraction = fraction_of(hit.distance);
  }
  return hits.count();
}

}  // namespace vantrel
