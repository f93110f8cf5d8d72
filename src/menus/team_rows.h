#pragma once

#include <string>

#include "menus/scroll_list_script.h"
#include "platform/component.h"
#include "platform/ui/ui_events.h"
#include "platform/vec2.h"
#include "shell/backend_record_types.h"

namespace vantrel {

// A team of the ranking: its place, name and trophies; a tap on the row opens its information.
class TeamRowData : public ScrollListRowData {
 public:
  std::string team_id;
  std::string team_name;
  int team_rank = 0;
  int team_trophies = 0;
  void FillRow(GameObject& row) const override;
};

// A member in a team's information: place, name, trophies and league badge.
class TeamMemberRowData : public ScrollListRowData {
 public:
  int rank = 0;
  std::string name;
  int trophies = 0;
  void FillRow(GameObject& row) const override;
};

// A player of either team in a battle, ranked by score, with the stars of his rank.
class TeamBattlePlayerRowData : public ScrollListRowData {
 public:
  UserData user_data;
  std::string team_id;
  int score = 0;
  int rank = 0;
  int stars = 0;
  std::string panel_sprite;
  void FillRow(GameObject& row) const override;
};

// The team a ranking row stands for.
class TeamInfoProperties : public Component {
 public:
  std::string _team_id;
};

// A ranking row's button: a tap opens the team's information; a drag scrolls the list instead
// and is no tap.
class TeamInfoButtonScript : public Component,
                             public IPointerClickHandler,
                             public IBeginDragHandler,
                             public IDragHandler,
                             public IEndDragHandler {
 public:
  bool _dragging = false;
  void OnPointerClick(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  GameObject* List() const;
};

}  // namespace vantrel
