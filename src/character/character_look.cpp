/*
 * Dresses and assembles the drawn parts of a racer: skin pictures, trail, arms and rope segments.
 * The skin functions build picture names, check which exist, and hand the animator a map from the
 * base skin's names to the chosen skin's. The Build functions create the objects that ApplySkin,
 * SetUpArms, FollowWithTrail and SetPose later work on. No state is kept here; callers hold the
 * objects and the trail's current length.
 */
#include "character/character_look.h"

#include <algorithm>
#include <string>

#include "character/rope_thread_script.h"
#include "economy/gameplay_data.h"
#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene_manager.h"
#include "shell/game_data.h"

namespace vantrel::character_look {

namespace {

constexpr const char* POSES[] = {"idle", "walk", "fly", "rope"};
// Pictures numbered above this are neither swapped nor loaded ahead.
constexpr int MAX_FRAMES = 8;

std::string Picture(int skin, const char* pose, int frame) {
  return "character" + std::to_string(skin) + "/" + pose + "/animation" + std::to_string(frame);
}

bool Exists(Resources& resources, const std::string& name) {
  return resources.Find(name, {".png", ".svg", ".jpg"}).has_value();
}

}  // namespace

std::string IdlePicture(Resources& resources, int skin) {
  std::string own = Picture(skin, "idle", 1);
  if (Exists(resources, own)) return own;
  // The fallback name is returned without checking that it exists.
  Log::Info("Skin {} has no pictures: drawn as skin {}", skin, BASE_SKIN);
  return Picture(BASE_SKIN, "idle", 1);
}

std::map<std::string, std::string> SpriteOverrides(Resources& resources, int skin) {
  std::map<std::string, std::string> overrides;
  // The animations already name this skin's pictures, so an empty map means no swaps.
  if (skin == BASE_SKIN) return overrides;
  std::string still = IdlePicture(resources, skin);
  for (const char* pose : POSES) {
    for (int frame = 1; frame <= MAX_FRAMES; ++frame) {
      std::string base = Picture(BASE_SKIN, pose, frame);
      // Frames are numbered from 1 without gaps, so the first missing base picture ends the pose.
      if (!Exists(resources, base)) break;
      std::string own = Picture(skin, pose, frame);
      // If the base walk has four frames and this skin only two, walk frames 3 and 4 both map to
      // the skin's still picture.
      overrides[base] = Exists(resources, own) ? own : still;
    }
  }
  return overrides;
}

Color TrailColour(int skin) {
  const auto& table = GameplayData::SkinTrail;
  // The check comes before the cast to an unsigned index, where a negative skin would turn into a
  // huge one.
  if (skin < 0 || skin >= static_cast<int>(table.size())) return {0.0f, 0.0f, 1.0f, 1.0f};
  const auto& c = table[static_cast<std::size_t>(skin)];
  return {c[0], c[1], c[2], c[3]};
}

void ApplySkin(GameObject& character_animation, GameObject* trail, int skin, Resources& resources) {
  if (auto* sprite = character_animation.GetComponent<SpriteRenderer>()) {
    sprite->sprite = resources.LoadSprite(IdlePicture(resources, skin));
  }
  if (auto* animator = character_animation.GetComponent<Animator>()) {
    std::map<std::string, std::string> overrides = SpriteOverrides(resources, skin);
    // Every pose's pictures now, so the first walk or flight of the race does not stall a
    // frame on drawing them.
    for (const char* pose : POSES) {
      for (int frame = 1; frame <= MAX_FRAMES; ++frame) {
        std::string base = Picture(BASE_SKIN, pose, frame);
        if (!Exists(resources, base)) break;
        auto own = overrides.find(base);
        // A name absent from the map is loaded as it stands, which is how the base skin, with its
        // empty map, gets its pictures loaded too.
        resources.LoadSprite(own == overrides.end() ? base : own->second);
      }
    }
    // The map is moved away only here, because the loop above still looks names up in it.
    animator->SetSpriteOverrides(std::move(overrides));
  }
  if (auto* renderer = trail ? trail->GetComponent<TrailRenderer>() : nullptr) {
    Color c = TrailColour(skin);
    // The head of the trail gets 60% of the skin's alpha, and the tail fades to nothing in the
    // same colour.
    renderer->start_color = c.WithAlpha(c.a * 0.6f);
    renderer->end_color = c.WithAlpha(0.0f);
  }
}

GameObject& BuildDrawnCharacter(GameObject& sprite, int order) {
  GameObject& rotate3 = sprite.CreateChild("rotate1").CreateChild("rotate2").CreateChild("rotate3");
  // The wobble has its own animator on a parent, apart from the pose animator on the child below.
  rotate3.AddComponent<Animator>().triggers = {"Wobble", "WobbleHard"};
  GameObject& drawn = rotate3.CreateChild("character_animation");
  drawn.AddComponent<SpriteRenderer>().sorting_order = order;
  drawn.AddComponent<Animator>().controller = "Character";
  return drawn;
}

TrailRenderer& BuildTrail(GameObject& object, int order) {
  auto& trail = object.AddComponent<TrailRenderer>();
  trail.time = 0.0f;
  trail.start_width = 0.8f;
  trail.end_width = 0.05f;
  trail.min_vertex_distance = 0.15f;
  trail.sorting_order = order;
  return trail;
}

DynamicHand& BuildArm(GameObject& parent, const char* name, const RopeSurroundings* surroundings) {
  GameObject& arm = parent.CreateChild(name);
  arm.AddComponent<MeshRenderer>();
  auto& hand = arm.AddComponent<DynamicHand>();
  hand._surroundings = surroundings;
  return hand;
}

void SetUpArms(const std::array<DynamicHand*, 2>& arms, bool shown, const ArmsLook& look) {
  // The first arm's shoulder and the second's, in the sprite's units.
  constexpr std::array<Vec2, 2> SHOULDERS{Vec2{-0.35f, -0.13f}, Vec2{0.35f, -0.13f}};
  constexpr int ARM_MESH_POINTS = 10;
  for (std::size_t i = 0; i < arms.size(); ++i) {
    DynamicHand* arm = arms[i];
    if (!arm) continue;
    arm->game_object().SetActive(shown);
    if (shown) {
      // Init takes length before width, hence HANDS_HEIGHT first. SetHand runs afterwards, so the
      // width it picks for the hand picture replaces this one.
      arm->Init(look.sprite, look.animation, SHOULDERS[i], look.behind_order, look.in_front_order,
                GameData::HANDS_HEIGHT, GameData::HANDS_WIDTH, ARM_MESH_POINTS);
    }
    arm->SetHand(look.hand, look.material);
  }
}

void BuildRopeSegments(GameObject& parent, int count, std::vector<GameObject*>& objects,
                       std::vector<RopeThreadScript*>& threads,
                       const RopeSurroundings* surroundings) {
  for (int i = 0; i < count; ++i) {
    GameObject& segment = parent.CreateChild("RopeSegment" + std::to_string(i));
    segment.SetActive(false);
    auto& thread = segment.AddComponent<RopeThreadScript>();
    thread.SetSurroundings(surroundings);
    // Both lists grow together, so an index names the same segment in each, provided they came in
    // with equal lengths. Nothing is cleared first: a second call appends.
    threads.push_back(&thread);
    objects.push_back(&segment);
  }
}

void DestroyRopeSegments(SceneManager& scenes, std::vector<GameObject*>& objects,
                         std::vector<RopeThreadScript*>& threads) {
  for (GameObject* segment : objects) {
    if (segment && !segment->destroyed()) scenes.Destroy(*segment);
  }
  // Emptying both lists leaves no pointers to destroyed segments, and a repeated call finds
  // nothing to do.
  objects.clear();
  threads.clear();
}

float FollowWithTrail(GameObject& trail, const GameObject& sprite, float trail_time, float target,
                      float step) {
  trail.transform().set_position(sprite.transform().position());
  // With a length of 0.2, a target of 0.5 and a step of 0.1 this gives 0.3; from 0.45 it lands
  // exactly on 0.5. The step must not be negative, since std::clamp needs its lower bound below or
  // equal to its upper. The caller passes the result back in on the next frame.
  trail_time += std::clamp(target - trail_time, -step, step);
  if (auto* renderer = trail.GetComponent<TrailRenderer>()) renderer->time = trail_time;
  return trail_time;
}

void SetPose(GameObject* character_animation, bool walking, bool flying, bool rope) {
  auto* animator = character_animation ? character_animation->GetComponent<Animator>() : nullptr;
  if (!animator) return;
  animator->SetBool("walking", walking);
  animator->SetBool("flying", flying);
  animator->SetBool("rope", rope);
}

}  // namespace vantrel::character_look
