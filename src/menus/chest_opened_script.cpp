/*
 * Fills the chest dialog from an OpenedLootBox and closes it through the main menu. Show looks up
 * the board's parts by path and writes picture, name, coins, gems and cards, and CardsText builds
 * the card text. Nothing is granted here; the code only displays the result it is given.
 */
#include "menus/chest_opened_script.h"

#include "economy/ropes_data.h"
#include "menus/main_menu_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

void SetLabel(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

// Appends one group to out, with a line break only between groups. A count of zero or less adds
// nothing, so a first group of 3 gives the rope's name and " x3" with no blank line before it.
void CardLine(std::string& out, int count, int rope, bool is_new) {
  if (count <= 0) return;
  if (!out.empty()) out += "\n";
  out += RopesData::RopeName(rope) + " x" + std::to_string(count);
  if (is_new) out += "  NEW ROPE!";
}

}  // namespace

std::string ChestOpenedScript::CardsText(const OpenedLootBox& opened) {
  const LootBoxData& c = opened.contents;
  const LootBoxData::NewRopes& n = opened.new_ropes;
  std::string out;
  CardLine(out, c._common_cards1, c._common_cards1_type, n.common1);
  CardLine(out, c._common_cards2, c._common_cards2_type, n.common2);
  CardLine(out, c._rare_cards, c._rare_cards_type, n.rare);
  CardLine(out, c._legendary_cards, c._legendary_cards_type, n.legendary);
  return out;
}

void ChestOpenedScript::Show(const OpenedLootBox& opened) {
  const LootBoxData& c = opened.contents;
  GameObject& board = game_object();
  std::string asset(LootBoxData::LootBoxAsset(c._loot_box_type));
  if (UIImage* image = board.Find("Board/ChestImage")
                           ? board.Find("Board/ChestImage")->GetComponent<UIImage>()
                           : nullptr) {
    // The image keeps a sprite name, so the load serves as a test: if it yields nothing, the
    // general chest picture is named instead.
    image->sprite = app().resources().LoadSprite(asset) ? asset : std::string("UI/Menu/chest");
  }
  SetLabel(board.Find("Board/ChestType"), std::string(LootBoxData::ChestName(c._loot_box_type)));
  SetLabel(board.Find("Board/Coins/Text"), "+" + GameData::IntToString(c.coins, false));
  if (GameObject* gems = board.Find("Board/Gems")) {
    // Zero gems hides the whole row, so the "+0" written next is not seen.
    gems->SetActive(c.gems > 0);
    SetLabel(gems->FindChild("Text"), "+" + std::to_string(c.gems));
  }
  SetLabel(board.Find("Board/CardsText"), CardsText(opened));
}

void ChestOpenedScript::CloseClicked() {
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->ClosePopup("ChestOpened", true);
}

VANTREL_REGISTER_COMPONENT(ChestOpenedScript, [](auto& t) {
  t.Method("CloseClicked", &ChestOpenedScript::CloseClicked);
});

}  // namespace vantrel
