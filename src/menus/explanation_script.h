#pragma once

#include "platform/component.h"

namespace vantrel {

// The prestige explanation ("SubMenus/PrestigeExplanation", opened from the prestige dialog):
// four pages shown one at a time, "PrestigeTotal", "PrestigeBase", "PrestigeLeague" and
// "PrestigeBoost", each with the player's own figure; Next goes on, and closes after the last.
class ExplanationScript : public Component {
 public:
  static constexpr const char* PAGES[] = {"PrestigeTotal", "PrestigeBase", "PrestigeLeague",
                                          "PrestigeBoost"};
  int _page = 0;

  void StartExplanation();
  void NextClicked();

 private:
  void ShowPage();
};

}  // namespace vantrel
