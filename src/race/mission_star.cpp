#include "race/mission_star.h"

#include "menus/ui_sprite_scripts.h"
#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "race/level_look.h"

namespace vantrel {

GameObject& BuildMissionStar(GameObject& levels, Resources& resources) {
  GameObject& star = levels.CreateChild("MissionStar");
  GameObject& sprites = star.CreateChild("Sprites");
  // Over the podium and the racers standing on it, under the effects.
  auto& aura = sprites.CreateChild("Aura").AddComponent<SpriteRenderer>();
  aura.sprite = resources.LoadSprite("Effects/aura");
  aura.sorting_order = LevelLayers::COINS + 1;
  auto& chest = sprites.CreateChild("Star").AddComponent<SpriteRenderer>();
  chest.sorting_order = LevelLayers::COINS + 2;
  // It floats until the winner takes it, then bursts and is gone (its clip's last event).
  sprites.AddComponent<Animator>().controller = "MissionStar";
  sprites.AddComponent<MissionStarSpriesScript>();
  star.SetActive(false);
  return star;
}

}  // namespace vantrel
