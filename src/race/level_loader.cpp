#include "race/level_loader.h"

#include "maps/level_map.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider.h"
#include "race/coin_script.h"
#include "race/level_decorations.h"
#include "race/race_route_script.h"

namespace vantrel {

namespace {

std::string ObjectName(const LevelMap::Object& o, const char* fallback) {
  return o.name.empty() ? fallback + std::to_string(o.id) : o.name;
}

GameObject& Place(GameObject& parent, const LevelMap::Object& o, const std::string& name) {
  GameObject& child = parent.CreateChild(name);
  child.transform().set_position(o.position);
  return child;
}

}  // namespace

GameObject& BuildLevelObjects(const LevelMap& map, GameObject& parent, const std::string& name) {
  GameObject& level = parent.CreateChild(name);
  // Built switched off, so nothing wakes (or enters the physics) before the tree is complete.
  level.SetActive(false);
  int walls_layer = PhysicsWorld::Of(parent.app()).layers().NameToLayer("Walls");

  // Walls sit right under the level: the physics reads every static collider's place through
  // its parents on each step, so a shallow tree is a cheap one.
  int n = 0;
  for (const auto& outline : map.walls) {
    GameObject& wall = level.CreateChild("Wall" + std::to_string(++n));
    auto& collider = wall.AddComponent<PolygonCollider>();
    collider.SetPaths({outline});
    collider.set_layer(walls_layer);
  }

  for (const LevelMap::Object& o : map.markers) {
    GameObject& marker = Place(level, o, o.name);
    if (o.name == "EndLevel") {
      auto& box = marker.AddComponent<BoxCollider>(o.size);
      box.set_is_trigger(true);
      marker.AddComponent<EndLevelScript>();
    } else if (o.name == "Background") {
      marker.AddComponent<BackgroundProperties>()._DIS = o.depth;
    } else {
      marker.AddComponent<InvisibleScript>();
    }
  }

  for (const LevelMap::Group& g : map.groups) {
    GameObject& group = level.CreateChild(g.name);
    bool coins = g.name == "Coins" || g.name == "BonusCoins";
    const LevelMap::Object* origin = nullptr;
    for (const LevelMap::Object& o : g.objects) {
      if (o.name == g.name) origin = &o;
    }
    if (origin) group.transform().set_position(origin->position);
    for (const LevelMap::Object& o : g.objects) {
      if (&o == origin) continue;
      GameObject& child = Place(group, o, ObjectName(o, coins ? "Coin" : "Object"));
      if (coins) {
        // The component's fields are set before it wakes, so its value sees the tier.
        auto& coin = child.AddComponent<CoinScript>();
        coin._coin_number = o.tier;
        coin._is_coin = !o.gem;
      }
    }
    if (g.name == "Route1") group.AddComponent<RaceRouteScript>();
  }
  return level;
}

}  // namespace vantrel
