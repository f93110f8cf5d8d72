#pragma once

#include "platform/component.h"

namespace vantrel {

class GameObject;
class GameData;
class Text;

// The menu the game opens on until the full main menu is built: the game's name, the player's
// wallet, an online race, a time trial on each shipped level, the sound and music switches and a
// way out.
// Space, Return or the gamepad's A start the first level. Until the player has accepted the
// privacy policy and terms, their panel ("PrivacyPolicyAgree") covers the menu; pictures and
// links handed to the game wait for it.
class RaceSelectMenu : public Component {
 public:
  static constexpr int LEVELS[] = {2, 3};

  // Builds the menu's canvas under `scene_root`.
  static RaceSelectMenu& Create(GameObject& scene_root);

  void PlayLevel(int level);
  // A rated race against ghosts from the backend.
  void PlayOnline();
  void ToggleSound();
  void ToggleMusic();
  void Quit();
  void PrivacyPolicyAgreeButtonClicked();
  void TermsOfServiceButtonClicked();
  void PrivacyPolicyPrivacyPolicyButtonClicked();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Refresh();
  // The game-wide state for a race about to start, or null while one is starting already.
  GameData* BeginStart();
  Text* _wallet = nullptr;
  Text* _online = nullptr;  // the online race's button: says when the game is offline
  Text* _sound = nullptr;
  Text* _music = nullptr;
  GameObject* _privacy = nullptr;
  bool _starting = false;
};

}  // namespace vantrel
