#pragma once

#include <string>

#include "platform/component.h"
#include "platform/render/color.h"

namespace vantrel {

class GameObject;

// The time-trial list: one card per level under "ScrollView/Content" (each a level button,
// `PlayGameButtonScript`). A card shows the level's picture and name and the player's best time
// there; while the player's league is below the level's, the picture is tinted, a lock says which
// league opens it and the name is left out. The cards are filled before the list's first frame,
// so a race won in a new league shows its unlocked levels when the menu comes back.
class TimeTrialScript : public Component {
 public:
  static TimeTrialScript* _time_trial_script;
  // The dark blue a locked level's picture is tinted with.
  static constexpr Color LOCKED_TINT{0.1484375f, 0.1796875f, 0.6796875f, 1.0f};

  // The panel's refresh: the cards are filled once, before the first frame.
  void Run() {}
  // Fills every card of the list from the preference store and the stored best runs.
  void UpdateLevels();
  // "Reach league Gold-1 to unlock": the league's name with its blanks hyphenated.
  static std::string LockText(int league);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void UpdateLevel(GameObject& card, int level, int league);
};

}  // namespace vantrel
