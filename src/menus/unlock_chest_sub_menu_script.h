#pragma once

#include <cstdint>

#include "economy/loot_box_data.h"
#include "platform/component.h"

namespace vantrel {

class App;

// The chest slot dialog ("SubMenus/UnlockChest"): the chest of one slot with what a chest of its
// kind holds in the player's league, its unlock time, and the two ways to open it: start its
// timer (one chest at a time, on the server's clock) or pay gems for the time left.
class UnlockChestSubMenuScript : public Component {
 public:
  static UnlockChestSubMenuScript* _unlock_chest;

  int _index = 0;

  // Shows slot i; an empty slot closes the dialog.
  void UpdateIndex(int i);
  void StartUnlockClicked();
  void OpenNowClicked();
  void CloseClicked();

  // Opens a chest of `type` that has already left its slot: grants it and shows it card by card.
  static void OpenChest(App& app, LootBoxData::LootBoxType type);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowTimeAndCost(std::int32_t now);
};

}  // namespace vantrel
