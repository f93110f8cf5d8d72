#pragma once

#include <string>

#include "menus/scroll_list_script.h"
#include "platform/component.h"
#include "shell/backend_record_types.h"

namespace vantrel {

struct FriendsData;

// One row of the friends board: place, name, time, character and league badge.
class FriendRowData : public ScrollListRowData {
 public:
  int place = 0;
  UserData user;
  float seconds = 0.0f;
  void FillRow(GameObject& row) const override;
};

// The friends tab (on "Panels/FriendsPanel/Board"): the player and his friends ranked by their best
// time in the daily or the weekly challenge, the time left in the period, the final standings of a
// period the player took part in until he moves on, the challenge race and the friendship
// link. The board is drawn each frame while the panel is fully shown; the friends come from
// ServerData::GetFriendsUserData, so the board shows its loading state until they arrive.
class FriendsPanelScript : public Component {
 public:
  static FriendsPanelScript* _friends_panel;

  int _challenge_daily = 0;
  int _challenge_weekly = 0;
  int _challenge_level_daily = 0;
  int _challenge_level_weekly = 0;
  int _challenge_level_daily_previous = 0;
  int _challenge_level_weekly_previous = 0;
  bool _board_challenge_daily = true;
  std::string _on_button_image = "UI/Menu/switch_on";
  std::string _off_button_image = "UI/Menu/switch_off";

  // Forgets the friends read before and redraws: called when the tab opens.
  static void Run();
  void UpdateFriendsBoard();
  void ChangeChallengeTypeDaily();
  void ChangeChallengeTypeWeekly();
  void ChangeChallengeType(bool is_daily, bool sound);
  void NextChallengeButton();
  void PlayChallenge();
  void SendFriendLink();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowLoading(const std::string& why);
  GameObject* Part(const char* path);
};

}  // namespace vantrel
