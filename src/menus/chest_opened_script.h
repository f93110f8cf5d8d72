#pragma once

#include <string>

#include "economy/loot_box_data.h"
#include "platform/component.h"

namespace vantrel {

// The dialog after a chest opens ("SubMenus/ChestOpened"): the chest and each thing it held,
// already paid into the wallet and the ropes' tokens, with a new rope announced.
class ChestOpenedScript : public Component {
 public:
  // One line per card group that held anything, in the order they were granted.
  static std::string CardsText(const OpenedLootBox& opened);

  void Show(const OpenedLootBox& opened);
  void CloseClicked();
};

}  // namespace vantrel
