#pragma once

#include <map>
#include <string>

#include "platform/render/color.h"

namespace vantrel {

class GameObject;
class Resources;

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

}  // namespace character_look

}  // namespace vantrel
