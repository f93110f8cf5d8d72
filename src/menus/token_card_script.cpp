/*
 * Fills in one loot card from a type, a subtype and a count. InitCard sets both card layouts on
 * each call, so the same object can be given new contents later. Its helpers accept null, so a
 * child absent from the scene just goes without its update.
 */
#include "menus/token_card_script.h"

#include <string>

#include "economy/ropes_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

void Show(GameObject* o, bool show) {
  if (o && o->active_self() != show) o->SetActive(show);
}

void SetLabel(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

}  // namespace

// Classes other than Rare and Legendary share the common frame.
const char* TokenCardScript::RopeFrame(int rope_number) {
  switch (RopesData::GetRopeClass(rope_number)) {
    case RopesData::RopeClass::Rare:
      return "CardRare";
    case RopesData::RopeClass::Legendary:
      return "CardLegendary";
    default:
      return "CardCommon";
  }
}

void TokenCardScript::InitCard(TokenType token_type, int token_subtype, int token_count) {
  GameObject& card = game_object();
  GameObject* rope_card = card.FindChild("RopeCard");
  GameObject* plain_card = card.FindChild("GemsCoinsCard");
  if (token_type != TokenType::Rope) {
    Show(rope_card, false);
    Show(plain_card, true);
    // Checked after both Show calls, so the rope layout is hidden even when there is no plain card
    // to fill.
    if (!plain_card) return;
    bool coins = token_type == TokenType::Coins;
    Show(plain_card->FindChild("Coins"), coins);
    Show(plain_card->FindChild("Gems"), !coins);
    // Coins go through the game's own number formatting, while gems are printed as plain digits.
    SetLabel(plain_card->Find("Canvas/Text"),
             coins ? GameData::IntToString(token_count, true) : std::to_string(token_count));
    return;
  }
  Show(plain_card, false);
  Show(rope_card, true);
  if (!rope_card) return;
  std::string frame = RopeFrame(token_subtype);
  // frame is a std::string so that == compares characters; two const char* would compare
  // addresses. One of the three names matches, and the other two frames are switched off.
  for (const char* name : {"CardCommon", "CardRare", "CardLegendary"})
    Show(rope_card->FindChild(name), frame == name);
  if (GameObject* rope = rope_card->FindChild("Rope")) {
    if (auto* image = rope->GetComponent<UIImage>()) {
      std::string n = std::to_string(token_subtype);
      std::string sprite = "Rope" + n + "/rope" + n + "display";
      // Rope 3 asks for "Rope3/rope3display". The load is a test that the picture exists; if it
      // fails, rope 0's picture stands in.
      image->sprite = app().resources().LoadSprite(sprite) ? sprite : "Rope0/rope0display";
    }
  }
  SetLabel(rope_card->Find("Canvas/Text"),
           token_count == 0 ? std::string() : "x" + std::to_string(token_count));
}

VANTREL_REGISTER_COMPONENT(TokenCardScript, [](auto&) {});

}  // namespace vantrel
