#pragma once

namespace vantrel {

class GameObject;
class Resources;

// The chest a rated race's winner takes, floating over the podium's first place:
// "MissionStar" (the marker, placed at the podium's own "MissionStar" point), its "Sprites"
// (the animator with its "Collected" trigger and `MissionStarSpriesScript`), and below them the
// chest's picture "Star" over the glow "Aura". Hidden until the race shows it.
GameObject& BuildMissionStar(GameObject& levels, Resources& resources);

}  // namespace vantrel
