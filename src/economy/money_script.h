#pragma once

#include "platform/component.h"

namespace vantrel {

class GameObject;
class Text;

// The wallet display: the coins and gems held, counting up towards the stored amounts (a
// frame-rate-independent share of the gap each frame) and down at once. Flying icons raise its
// targets as they land, so a reward is seen arriving icon by icon. One per scene, reached
// through the shared references set when it is created; while it exists it is the game-wide
// state's money refresh.
class MoneyScript : public Component {
 public:
  static GameObject* _money_object;
  static Text* _money_text;     // child "coin_text"
  static Text* _diamonds_text;  // child "diamonds_text"
  static MoneyScript* _money_script;

  int _money_to = 0;
  int _money_now = 0;
  int _gems_to = 0;
  int _gems_now = 0;
  // Amounts already stored but still carried by flying icons: the display takes them as they
  // land, so a refresh meanwhile leaves them out.
  int _coins_in_flight = 0;
  int _gems_in_flight = 0;

  // Targets = the stored "Money" and "Gems", less what is still flying to the display.
  static void UpdateMoney();
  // An icon leaves with these amounts (already stored); negative amounts give back what was
  // held for icons that will not fly.
  static void StartFlight(int gems_add, int coins_add);
  // An icon lands: the display's targets rise by what it carried.
  static void AddDestinationCoinsGems(int gems_add, int coins_add, bool sound);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowTexts();
  void Received();
};

}  // namespace vantrel
