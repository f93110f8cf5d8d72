#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "economy/loot_box_data.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameObject;

// The chest opening tab ("LootPanel"): the chest on its stage, and on each tap (or Return,
// Space, the pad's A) the next card of its loot: coins, gems, then each rope's tokens, a rope
// the player did not have announced on its own, and at the end every card side by side. The
// loot is granted before the first card shows, so leaving early loses nothing; coins and gems
// fly to the wallet as their cards turn, a rope's tokens fill its bar on the card.
//
// Stage objects: "Background" (takes the taps), "GlowDot", "LootBox" with the models "wooden",
// "silver", "golden", "magical" and the small cards "LootBox/YouGot/TokenCards/TokenCard0..",
// the big "TokenCard" with its "TokenBar", "CardsLeft" and "NewCardAnimation".
class LootMenuScript : public Component, public IPointerClickHandler {
 public:
  enum class LootStep {
    Start = 0,
    Coins = 1,
    Gems = 2,
    Common1 = 3,
    Common2 = 4,
    Rare = 5,
    Legendary = 6,
    ShowAllCards = 7,
    End = 8
  };

  static LootMenuScript* _loot_panel;

  // How long the stage's animations last (real seconds).
  static constexpr double OPEN_ANIMATION_SECONDS = 0.45;
  static constexpr double NEW_CARD_SECONDS = 1.6;
  static constexpr double CARDS_LEFT_DELAY = 0.2;
  static constexpr double SHOW_ALL_DELAY = 0.1;
  static constexpr double SHOW_ALL_STAGGER = 0.02;
  // The row of all cards: the distance between card centres, in interface units.
  static constexpr float ROW_SPACING = 230.0f;
  // Where the row sits while cards are revealed (small, beside the chest, across from the cards
  // left) and once all are shown (above the chest), from the chest's centre.
  static constexpr float ROW_WAITING_X = 480.0f;
  static constexpr float ROW_WAITING_SCALE = 0.45f;
  static constexpr float ROW_SHOWN_Y = 310.0f;

  LootBoxData::LootBoxType _loot_box_type = LootBoxData::LootBoxType::Wood;
  LootBoxData _loot_box_data;
  LootStep _current_loot_step = LootStep::End;
  int _number_of_cards = 0;
  int _next_show_all_cards_card_index = 0;
  bool _new_common1 = false;
  bool _new_common2 = false;
  bool _new_rare = false;
  bool _new_legendary = false;
  bool _new_card_animation = false;
  bool _open_amination_running = false;

  // Grants a chest of `type` for the player's league now and shows it; with the animation the
  // chest tab opens on it with the level-up sound.
  void OpenLootBox(LootBoxData::LootBoxType loot_box_type, bool with_animation);
  // The tab's refresh: the chest closed, no card shown yet.
  void Run();
  // A tap on the stage.
  void Advance();
  void EndOpenAnimation();
  void EndNewCardAnimation();

  // A tap on the stage (also the menu highlight's press).
  void OnPointerClick(PointerEventData& e) override;

  // The step after `step` for these contents: the next group that holds anything, then all
  // cards, then the end.
  static LootStep NextLootStep(LootStep step, const LootBoxData& contents);
  // How many of coins, gems and the four card groups hold anything.
  static int CalculateNumberOfCards(const LootBoxData& contents);
  static std::string_view StepName(LootStep step);
  // x of card i of a row of `count`, centred.
  static float RowX(int i, int count) {
    return static_cast<float>(i) * ROW_SPACING - static_cast<float>(count - 1) * ROW_SPACING * 0.5f;
  }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RevealStep();
  void ShowCard(GameObject* card, LootStep step);
  void ShowChestModel();
  bool IsNewRope(LootStep step) const;
  GameObject* Stage(std::string_view path) const;
  void Trigger(std::string_view path, std::string_view trigger) const;
  Routine ShowCardsLeft();
  Routine OpenAnimation();
  Routine NewCardAnimation();
  Routine ShowAllCards();
  bool PanelShown() const;
  void PlaceRow(float x, float y, float scale);
  // Gives the wallet display back what it was told to wait for.
  void ReleaseHeld();

  // The rope of the card shown and its tokens before this chest, for the bar's fill.
  int _bar_rope = -1;
  int _bar_tokens_before = 0;
  std::uint64_t _animation_routine = 0;
  // Coins and gems granted whose cards have not sent them to the wallet yet.
  int _held_coins = 0;
  int _held_gems = 0;
};

}  // namespace vantrel
