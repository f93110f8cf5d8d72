#pragma once

#include <map>
#include <string>

#include "platform/render/color.h"

namespace vantrel {

class DynamicHand;
class GameObject;
class Resources;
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
// An arm: a child with its strip of triangles and the soft chain that moves them.
DynamicHand& BuildArm(GameObject& parent, const char* name);

}  // namespace character_look

}  // namespace vantrel
