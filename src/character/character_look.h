#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "character/dynamic_hand.h"
#include "platform/render/color.h"

namespace vantrel {

class GameObject;
class Resources;
class RopeSurroundings;
class RopeThreadScript;
class SceneManager;
class TrailRenderer;

// A character skin's pictures: "character<n>/<pose>/animation<k>" for the poses idle, walk, fly
// and rope. The animations name skin 10's pictures; another skin swaps in its own.
namespace character_look {

inline constexpr int BASE_SKIN = 10;

// The still picture of a skin, or the starting skin's when the skin has none.
std::string IdlePicture(Resources& resources, int skin);

// Skin 10's pictures mapped to the skin's own (its idle picture for a pose it lacks).
std::map<std::string, std::string> SpriteOverrides(Resources& resources, int skin);

// The trail's colour for a skin (GameplayData::SkinTrail; blue outside the table).
Color TrailColour(int skin);

// Dresses a drawn character: the still picture and the animations' swaps on its
// "character_animation", the trail's colours.
void ApplySkin(GameObject& character_animation, GameObject* trail, int skin, Resources& resources);

// The drawn pieces every racer has, the player's and the ghosts' alike.
// Under `sprite`: the pivots rotate1/rotate2/rotate3 (the wobbles play on rotate3) and
// "character_animation" with its picture, drawn at `order`, and the character's animations.
// Returns "character_animation".
GameObject& BuildDrawnCharacter(GameObject& sprite, int order);
// A motion trail, wide at the character and thin at its end; it starts with no length.
TrailRenderer& BuildTrail(GameObject& object, int order);
// An arm: a child with its strip of triangles and the soft chain that moves them, pushed by
// and blending over `surroundings` (none: it hangs free).
DynamicHand& BuildArm(GameObject& parent, const char* name, const RopeSurroundings* surroundings);

// How a racer's two arms hang: at the shoulders of `sprite`, the far arm at `behind_order` and
// the near one at `in_front_order`, following `animation`'s picture when one is given (a
// ghost's), wearing hand picture `hand` in `material`.
struct ArmsLook {
  GameObject* sprite = nullptr;
  GameObject* animation = nullptr;
  int behind_order = 0;
  int in_front_order = 0;
  int hand = 0;
  DynamicHand::HandMaterialType material = DynamicHand::HandMaterialType::MainCharacter;
};
// Shows or hides both arms (the "ShowHands" preference) and hangs the shown ones; every arm
// wears the hand, so one shown later looks right.
void SetUpArms(const std::array<DynamicHand*, 2>& arms, bool shown, const ArmsLook& look);

// The drawn rope's segments under `parent`, made once per racer and hidden until the rope
// reaches them; `objects` and `threads` receive them in order.
void BuildRopeSegments(GameObject& parent, int count, std::vector<GameObject*>& objects,
                       std::vector<RopeThreadScript*>& threads,
                       const RopeSurroundings* surroundings);
// Takes down what BuildRopeSegments made, unless the scene has already.
void DestroyRopeSegments(SceneManager& scenes, std::vector<GameObject*>& objects,
                         std::vector<RopeThreadScript*>& threads);

// A frame of a racer's trail: it moves to the sprite, and its length in seconds goes from
// `trail_time` towards `target` by at most `step`. Returns the new length.
float FollowWithTrail(GameObject& trail, const GameObject& sprite, float trail_time, float target,
                      float step);

// The character animator's pose flags, set afresh every step.
void SetPose(GameObject* character_animation, bool walking, bool flying, bool rope);

}  // namespace character_look

}  // namespace vantrel
