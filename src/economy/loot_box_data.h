#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel {

class PreferenceStore;
struct OpenedLootBox;

// Chests: the four slots in the preference store, the chest type cycle, the unlock timers on
// server time (0 = unknown: nothing starts or completes), and one chest's contents.
//
// The static operations are the rules over the store. An instance is the contents record of one
// chest being opened: SetBoxData fills it from the league table, ChooseCards draws the random
// bonus and the cards' ropes, CollectLoot grants it. OpenLootBox does all three.
class LootBoxData {
 public:
  enum class LootBoxState { Empty = 0, Locked = 1, Unlocking = 2, Unlocked = 3 };
  enum class LootBoxType { Wood = 0, Silver = 1, Gold = 2, Magic = 3 };

  static constexpr int SLOTS_COUNT = 4;
  // Redraws of a chest's cards before the drawing gives up.
  static constexpr int MAX_CARD_REDRAWS = 1000;
  // Types of the chests won after the first two (which are wooden), by "LootBoxesGot" mod 76.
  static constexpr std::array<std::uint8_t, 76> LootBoxTypeCycle{
      1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2,
      1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 3,
      1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2};

  // The stored texts, and back; unknown text reads as Empty and Wood.
  static std::string_view StateText(LootBoxState state);
  static std::string_view TypeText(LootBoxType type);
  static LootBoxState StateFromText(std::string_view text);
  static LootBoxType TypeFromText(std::string_view text);

  // Slot i, 0 to 3.
  static LootBoxState GetLootBoxState(const PreferenceStore& prefs, int i);
  static void SetLootBoxState(PreferenceStore& prefs, int i, LootBoxState state);
  static LootBoxType GetLootBoxType(const PreferenceStore& prefs, int i);
  static void SetLootBoxType(PreferenceStore& prefs, int i, LootBoxType type);
  static int GetLootUnlockStartTime(const PreferenceStore& prefs, int i);
  static void SetLootUnlockStartTime(PreferenceStore& prefs, int i, int t);
  // The lowest empty slot, or -1.
  static int GetEmptyLootBox(const PreferenceStore& prefs);
  static bool IsUnlockingBox(const PreferenceStore& prefs);
  // The type the next chest won will have.
  static LootBoxType GetNextLootBoxType(const PreferenceStore& prefs);
  // A race win: slot i gets a locked chest of the next type. A slot outside 0 to 3 gets nothing.
  static void GetNewLootBox(PreferenceStore& prefs, int i);

  // Per type; an unknown type has no name, the wooden picture and no unlock time.
  static int LootBoxOpenTime(LootBoxType type);
  static std::string_view ChestName(LootBoxType type);
  static std::string_view LootBoxAsset(LootBoxType type);
  // Seconds until slot i can be opened; with the server time unknown an unlocking chest shows
  // its full time.
  static int TimeLeftToUnlock(const PreferenceStore& prefs, int i, std::int32_t now);
  // One gem per started 487 seconds.
  static int OpenNowCost(int time_left_seconds);

  // The slot actions. Each changes nothing unless it reports success; an opened chest's type is
  // then to be built and granted with OpenLootBox in the same frame.
  enum class StartUnlockResult { Started, AlreadyUnlocking, NotLocked, NoServerTime };
  static StartUnlockResult StartUnlock(PreferenceStore& prefs, int i, std::int32_t now);
  enum class OpenResult { Opened, NotEnoughGems, NotOpenable };
  // Pays gems for the time left and empties the slot; an empty slot holds nothing to open.
  static OpenResult OpenNow(PreferenceStore& prefs, int i, std::int32_t now);
  // Empties a slot whose chest has unlocked.
  static OpenResult OpenUnlocked(PreferenceStore& prefs, int i);
  // Each frame of a slot view: an unlocking chest whose time is up becomes Unlocked. True when
  // it did.
  static bool UpdateUnlocking(PreferenceStore& prefs, int i, std::int32_t now);

  // The contents record.
  LootBoxType _loot_box_type = LootBoxType::Wood;
  int league = 0;
  int coins = 0;
  int gems = 0;
  int _common_cards1 = 0;
  int _common_cards1_type = 0;
  int _common_cards2 = 0;
  int _common_cards2_type = 0;
  int _rare_cards = 0;
  int _rare_cards_type = 0;
  int _legendary_cards = 0;
  int _legendary_cards_type = 0;
  float _coins_multiplier = 1.0f;
  float _gems_multiplier = 1.0f;

  // The base contents for a type and league (all zero outside leagues 1 to 19); the cards'
  // ropes are not drawn yet.
  void SetBoxData(LootBoxType type, int chest_league);
  // The random bonus, then each card's rope among those found in the chest league. Redraws share
  // one counter; past MAX_CARD_REDRAWS the drawing keeps its last draw.
  void ChooseCards();
  int TotalCards() const {
    return _common_cards1 + _common_cards2 + _rare_cards + _legendary_cards;
  }

  // Which card groups brought a rope the player did not have.
  struct NewRopes {
    bool common1 = false;
    bool common2 = false;
    bool rare = false;
    bool legendary = false;
  };
  // Adds the coins, gems and tokens to the store.
  NewRopes CollectLoot(PreferenceStore& prefs) const;

  // Builds a chest of `type` for the league the player is in now, and grants it.
  static OpenedLootBox OpenLootBox(PreferenceStore& prefs, LootBoxType type);
};

// A chest as it was granted: what it held and which of its cards were new ropes.
struct OpenedLootBox {
  LootBoxData contents;
  LootBoxData::NewRopes new_ropes;
};

}  // namespace vantrel
