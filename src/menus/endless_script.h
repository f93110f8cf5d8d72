#pragma once

#include "platform/component.h"

namespace vantrel {

class GameObject;

// The endless tab's list of endless maps ("ScrollView/Content" children named "EndlessLevel"
// + map): each map is open, locked until a prestige level, or for sale; a map for sale is
// bought in "SubMenus/BuyEndlessMap" (opened by the map's level button with _level set).
// Best scores with the current rope show under each open map.
class EndlessScript : public Component {
 public:
  static EndlessScript* _endless_script;
  static constexpr float LOCKED_TINT[3] = {0.1484375f, 0.1796875f, 0.6796875f};

  int _level = 2;  // the map offered in the buy dialog

  // Fills the list; the tab calls it each time it opens.
  void Run();
  void BuyMapClicked();
  void BuyMapBackClicked();
  // Whether map `level` can be raced without buying it.
  static bool Owned(const class PreferenceStore& prefs, int level);
  static bool Locked(const PreferenceStore& prefs, int level);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  GameObject* SceneFind(const char* path) const;
};

}  // namespace vantrel
