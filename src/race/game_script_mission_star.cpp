// The chest marker of a rated race: the next chest's picture over the podium, which the race's
// winner (player or ghost) takes as the first finisher.
#include <string>

#include "economy/loot_box_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "race/game_script.h"
#include "race/race_choice.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

// A wooden chest stands out less over the podium than the metal ones: it is drawn larger.
constexpr float WOODEN_CHEST_SCALE = 1.4f;

}  // namespace

void GameScript::SetUpMissionStar() {
  GameData* game_data = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  if (game_data) game_data->_new_lootbox_index = -1;
  _loot_box_index = LootBoxData::GetEmptyLootBox(prefs);
  GameObject* star = _levels ? _levels->FindChild("MissionStar") : nullptr;
  if (!star) return;
  bool shown = _loot_box_index != -1 && CurrentMode() == GameData::GameMode::Multiplayer;
  GameObject* point = _podium ? _podium->FindChild("MissionStar") : nullptr;
  star->SetActive(shown && point);
  if (!shown || !point) return;
  star->transform().set_position(point->transform().position().xy());
  GameObject* picture = star->Find("Sprites/Star");
  if (!picture) return;
  LootBoxData::LootBoxType type = LootBoxData::GetNextLootBoxType(prefs);
  if (auto* renderer = picture->GetComponent<SpriteRenderer>()) {
    renderer->sprite = app().resources().LoadSprite(std::string(LootBoxData::LootBoxAsset(type)));
  }
  if (type == LootBoxData::LootBoxType::Wood) {
    picture->transform().local_scale = picture->transform().local_scale * WOODEN_CHEST_SCALE;
  }
}

}  // namespace vantrel
