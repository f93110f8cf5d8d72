/*
 * Builds a small physics world inside a test app, so a test can place colliders in one call and
 * then step or query them. The helpers create a named object, set its position and add the
 * components; those without a rigid body stay static. They hand back references, which are usable
 * only while the scene lives.
 */
#pragma once

// A headless app with a physics world and helpers to put walls and bodies in it.

#include <memory>
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics_shapes.h"
#include "platform/test_app.h"

namespace vantrel::testing {

struct PhysicsScene {
  // The order of these fields matters: each initialiser below reads the one before it, from app to
  // world to layer number to mask.
  TestApp t;
  PhysicsWorld& world = PhysicsWorld::Of(*t.app);
  int walls_layer = world.layers().NameToLayer("Walls");
  LayerMask walls = LayerBit(walls_layer);

  // A static polygon collider on "Walls".
  PolygonCollider& Walls(const Paths& paths, Vec2 at = {}, const std::string& name = "Walls") {
    GameObject& o = t.Object(name);
    o.transform().local_position = Vec3(at);
    auto& c = o.AddComponent<PolygonCollider>();
    c.SetPaths(paths);
    c.set_layer(walls_layer);
    return c;
  }
  // Flat ground along y = 0 from x -20 to 20.
  PolygonCollider& Ground() {
    // Goes through Walls, so the ground shares that layer and the walls mask finds it too.
    return Walls({{{-20, -2}, {20, -2}, {20, 0}, {-20, 0}}}, {}, "Ground");
  }

  // Copying this copies references, so both copies drive the same object.
  struct Body {
    GameObject& object;
    RigidBody& body;
    Collider& collider;
  };
  Body Ball(Vec2 at, float radius = 0.5f, const std::string& name = "Ball") {
    GameObject& o = t.Object(name);
    o.transform().local_position = Vec3(at);
    auto& body = o.AddComponent<RigidBody>();
    auto& collider = o.AddComponent<CircleCollider>(radius);
    return {o, body, collider};
  }
  Body Crate(Vec2 at, Vec2 size, const std::string& name = "Crate") {
    GameObject& o = t.Object(name);
    o.transform().local_position = Vec3(at);
    auto& body = o.AddComponent<RigidBody>();
    auto& collider = o.AddComponent<BoxCollider>(size);
    return {o, body, collider};
  }
  BoxCollider& StaticBox(Vec2 at, Vec2 size, int layer) {
    GameObject& o = t.Object("Box");
    o.transform().local_position = Vec3(at);
    auto& c = o.AddComponent<BoxCollider>(size);
    c.set_layer(layer);
    return c;
  }

  void Steps(int n) { t.Frames(n); }  // one fixed step a frame
};

}  // namespace vantrel::testing
