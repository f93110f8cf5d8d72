/*
 * Fills the rows of the team lists and handles taps and drags on a ranking row. Each FillRow
 * writes one data record into the named children of a row object. The ranking row also stores its
 * team id in TeamInfoProperties, since the id is not among the texts shown. TeamInfoButtonScript
 * passes drags on to an ancestor and hands taps to the team information pop-up, with _dragging
 * keeping the two apart.
 */
#include "menus/team_rows.h"

#include "menus/panel_helpers.h"
#include "menus/team_info_sub_menu_script.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene.h"

namespace vantrel {

using panel::SetText;

void TeamRowData::FillRow(GameObject& row) const {
  // Ranks count from zero, so team_rank 0 is shown as "1. ".
  SetText(row.Find("Button/TeamRank"), std::to_string(team_rank + 1) + ". ");
  SetText(row.Find("Button/TeamName"), team_name);
  SetText(row.Find("Button/TeamTrophies"), std::to_string(team_trophies));
  if (auto* properties = row.GetComponent<TeamInfoProperties>()) properties->_team_id = team_id;
}

void TeamMemberRowData::FillRow(GameObject& row) const {
  SetText(row.Find("Button/PlayerRankName"), std::to_string(rank + 1) + ". " + name);
  SetText(row.Find("Button/PlayerTrophies"), std::to_string(trophies));
  // The badge is worked out from the trophies on each fill, so the two cannot disagree.
  panel::SetSprite(row.Find("Button/League"), GameData::LeagueAsset(GameData::GetLeague(trophies)));
}

void TeamBattlePlayerRowData::FillRow(GameObject& row) const {
  SetText(row.Find("Button/PlayerRankName"), std::to_string(rank + 1) + ". " + user_data.name);
  SetText(row.Find("Button/PlayerScore"), std::to_string(score));
  SetText(row.Find("Button/PlayerStars"), std::to_string(stars));
  panel::SetSprite(row.Find("Button/Panel"), panel_sprite);
}

// Climbs four parents from the button, so the depth of the row layout matters here: another level
// between button and list would send drags to the wrong object. Gives null when the ancestors run
// out first.
GameObject* TeamInfoButtonScript::List() const {
  GameObject* o = &game_object();
  for (int i = 0; i < 4 && o; ++i)
    o = o->parent();
  return o;
}

void TeamInfoButtonScript::OnBeginDrag(PointerEventData& e) {
  _dragging = true;
  ui_events::Execute<IBeginDragHandler>(List(), e, &IBeginDragHandler::OnBeginDrag);
}

void TeamInfoButtonScript::OnDrag(PointerEventData& e) {
  ui_events::Execute<IDragHandler>(List(), e, &IDragHandler::OnDrag);
}

void TeamInfoButtonScript::OnEndDrag(PointerEventData& e) {
  ui_events::Execute<IEndDragHandler>(List(), e, &IEndDragHandler::OnEndDrag);
  _dragging = false;
}

void TeamInfoButtonScript::OnPointerClick(PointerEventData&) {
  // A click that arrives between OnBeginDrag and OnEndDrag is dropped.
  if (_dragging) return;
  // The pop-up may never have been open yet, so it is found by its path.
  GameObject* board = game_object().scene().Find(TeamInfoSubMenuScript::PATH);
  if (auto* info = board ? board->GetComponent<TeamInfoSubMenuScript>() : nullptr) {
    info->TeamInfoButtonClicked(game_object());
  }
}

VANTREL_REGISTER_COMPONENT(TeamInfoProperties,
                           [](auto& t) { t.Field("_team_id", &TeamInfoProperties::_team_id); });
VANTREL_REGISTER_COMPONENT(TeamInfoButtonScript, [](auto&) {});

}  // namespace vantrel
