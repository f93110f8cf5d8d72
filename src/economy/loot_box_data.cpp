/*
 * Keeps each chest slot as a state text, a type text and an unlock start time in the preference
 * store, and turns a chest into coins, gems and rope tokens. A slot goes from Empty to Locked,
 * Unlocking, Unlocked and back to Empty, or straight from any filled state to Empty when gems pay
 * for the wait. Emptying a slot grants nothing: the caller passes the chest's type to OpenLootBox,
 * which fills a fresh record, draws its cards and adds the result to the store. Timers compare a
 * stored start with the server time handed in, so no clock is read here.
 */
#include "economy/loot_box_data.h"

#include <algorithm>
#include <limits>
#include <string>

#include "economy/ropes_data.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/random.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// What is fixed per chest type: `text` is the form written to the store, `name` and `asset` are
// for display, and `open_time` is in seconds, so 10800 is 3 hours.
struct TypeInfo {
  std::string_view text;
  std::string_view name;
  std::string_view asset;
  int open_time;
};
// Rows follow the numeric order of LootBoxType, because Info indexes by the enum and TypeFromText
// casts the row number back. Changing a `text` would make chests already stored under it read as
// Wood.
constexpr std::array<TypeInfo, 4> kTypes{{
    {"Wood", "Wooden Chest", "LootBoxes/wooden sprite", 5},
    {"Silver", "Silver Chest", "LootBoxes/silver sprite", 10800},
    {"Gold", "Gold Chest", "LootBoxes/gold sprite", 28800},
    {"Magic", "Magic Chest", "LootBoxes/magical sprite", 43200},
}};
constexpr TypeInfo kUnknownType{"", "Unknown Chest", "LootBoxes/wooden sprite", 0};

// Same order as LootBoxState, since the index is cast to and from the enum.
constexpr std::array<std::string_view, 4> kStateTexts{"Empty", "Locked", "Unlocking", "Unlocked"};

// Checks the range as a signed number, so negative and too large values both get the fallback row
// instead of reading past the table.
const TypeInfo& Info(LootBoxData::LootBoxType type) {
  auto t = static_cast<int>(type);
  return t >= 0 && t < static_cast<int>(kTypes.size()) ? kTypes[static_cast<std::size_t>(t)]
                                                       : kUnknownType;
}

// Base contents of one chest: coins, gems, first and second common card, rare and legendary.
struct Contents {
  // The last four are card counts, not rope numbers; ChooseCards picks the ropes later. A Magic
  // chest in league 6 has 8000 coins, 20 gems, 30 cards of each of two commons and 1 rare.
  int coins, gems, common1, common2, rare, legendary;
};
// Row = league 1 to 19, column = type. Some cells are lower than the league before them.
constexpr std::array<std::array<Contents, 4>, 19> kContents{{
    {{{200, 2, 5, 0, 0, 0}, {200, 0, 5, 0, 0, 0}, {800, 10, 10, 0, 0, 0}, {1600, 20, 15, 0, 0, 0}}},
    {{{200, 2, 5, 0, 0, 0}, {200, 0, 5, 0, 0, 0}, {800, 10, 10, 0, 0, 0}, {1600, 20, 15, 0, 0, 0}}},
    {{{400, 2, 7, 0, 0, 0},
      {400, 0, 7, 7, 0, 0},
      {1500, 10, 14, 14, 0, 0},
      {3000, 20, 21, 21, 0, 0}}},
    {{{600, 2, 8, 0, 0, 0},
      {600, 0, 8, 8, 0, 0},
      {2500, 10, 16, 16, 0, 0},
      {5000, 20, 24, 24, 0, 0}}},
    {{{800, 2, 9, 0, 0, 0},
      {800, 0, 9, 9, 0, 0},
      {1500, 10, 18, 18, 0, 0},
      {3000, 20, 27, 27, 0, 0}}},
    {{{1000, 2, 10, 0, 0, 0},
      {1000, 0, 10, 10, 0, 0},
      {4000, 10, 20, 20, 0, 0},
      {8000, 20, 30, 30, 1, 0}}},
    {{{1500, 2, 11, 0, 0, 0},
      {1500, 0, 11, 11, 0, 0},
      {6000, 10, 22, 22, 0, 0},
      {10000, 20, 33, 33, 1, 0}}},
    {{{2000, 2, 12, 0, 0, 0},
      {2000, 0, 12, 12, 0, 0},
      {8000, 10, 24, 24, 1, 0},
      {15000, 20, 36, 36, 2, 0}}},
    {{{3000, 2, 13, 0, 0, 0},
      {3000, 0, 13, 13, 0, 0},
      {12000, 10, 26, 26, 1, 0},
      {20000, 20, 39, 39, 2, 0}}},
    {{{4000, 2, 14, 0, 0, 0},
      {4000, 0, 14, 14, 1, 0},
      {15000, 10, 28, 28, 2, 0},
      {30000, 20, 42, 42, 3, 1}}},
    {{{6000, 2, 15, 0, 0, 0},
      {6000, 0, 15, 15, 1, 0},
      {20000, 10, 30, 30, 2, 0},
      {40000, 20, 45, 45, 3, 1}}},
    {{{9000, 2, 16, 0, 0, 0},
      {9000, 0, 16, 16, 1, 0},
      {30000, 10, 32, 32, 2, 0},
      {50000, 20, 48, 48, 4, 1}}},
    {{{12000, 2, 17, 0, 0, 0},
      {12000, 0, 17, 17, 1, 0},
      {50000, 10, 34, 34, 2, 0},
      {100000, 20, 51, 51, 4, 1}}},
    {{{18000, 2, 18, 0, 0, 0},
      {18000, 0, 18, 18, 1, 0},
      {60000, 10, 36, 36, 3, 0},
      {100000, 20, 54, 54, 5, 1}}},
    {{{25000, 2, 19, 0, 0, 0},
      {25000, 0, 19, 19, 1, 0},
      {50000, 10, 38, 38, 3, 1},
      {100000, 20, 57, 57, 5, 2}}},
    {{{35000, 2, 20, 0, 1, 0},
      {35000, 0, 20, 20, 2, 0},
      {120000, 10, 40, 40, 4, 1},
      {200000, 20, 60, 60, 6, 2}}},
    {{{50000, 2, 21, 0, 1, 0},
      {50000, 0, 21, 21, 2, 0},
      {200000, 10, 42, 42, 4, 1},
      {400000, 20, 63, 63, 6, 2}}},
    {{{70000, 2, 22, 0, 1, 0},
      {70000, 0, 22, 22, 2, 0},
      {300000, 10, 44, 44, 4, 1},
      {600000, 20, 66, 66, 7, 2}}},
    {{{100000, 2, 23, 0, 1, 0},
      {100000, 0, 23, 23, 2, 0},
      {400000, 10, 46, 46, 4, 1},
      {1000000, 20, 69, 69, 7, 2}}},
}};

// Upper end of the random coin multiplier for each chest type: 200 base coins become roughly 200
// to 220.
constexpr float COINS_BONUS = 1.1f;
// Upper end for wooden chests' gems. The product is cut to a whole number, so a base of 2 gives 2
// or 3: even 2 * 1.99 = 3.98 ends as 3.
constexpr float WOOD_GEMS_BONUS = 1.99f;
constexpr int OPEN_NOW_SECONDS_PER_GEM = 487;

// GetNewLootBox, StartUnlock, OpenNow and OpenUnlocked ask this before they touch slot i; the
// plain getters and setters build a key from whatever index they get.
bool ValidSlot(int i) {
  return i >= 0 && i < LootBoxData::SLOTS_COUNT;
}

// Adds to a stored amount without wrapping past the largest 32-bit value.
void AddToStored(PreferenceStore& prefs, std::string_view key, int current, int amount) {
  // Widened before the addition, because overflow of two ints is undefined. With 2147483000
  // stored, adding 1000 stores 2147483647. Only the upper end is capped.
  std::int64_t sum = static_cast<std::int64_t>(current) + amount;
  prefs.SetInt(key, static_cast<std::int32_t>(
                        std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

std::string_view LootBoxData::StateText(LootBoxState state) {
  // As an unsigned number a negative state becomes huge, so the single comparison below catches
  // both ends and falls back to "Empty".
  auto s = static_cast<std::size_t>(state);
  return s < kStateTexts.size() ? kStateTexts[s] : kStateTexts[0];
}

// A type without a stored text is written as the first row's, which matches what TypeFromText
// returns for text it does not know.
std::string_view LootBoxData::TypeText(LootBoxType type) {
  const TypeInfo& info = Info(type);
  return info.text.empty() ? kTypes[0].text : info.text;
}

LootBoxData::LootBoxState LootBoxData::StateFromText(std::string_view text) {
  for (std::size_t s = 0; s < kStateTexts.size(); ++s) {
    if (kStateTexts[s] == text) return static_cast<LootBoxState>(s);
  }
  return LootBoxState::Empty;
}

LootBoxData::LootBoxType LootBoxData::TypeFromText(std::string_view text) {
  for (std::size_t t = 0; t < kTypes.size(); ++t) {
    if (kTypes[t].text == text) return static_cast<LootBoxType>(t);
  }
  return LootBoxType::Wood;
}

LootBoxData::LootBoxState LootBoxData::GetLootBoxState(const PreferenceStore& prefs, int i) {
  return StateFromText(prefs.GetString(PrefKeys::LootBoxState(i)));
}

// Changes the state alone. The slot's type and start time stay in the store, so both can still
// hold a former chest's values while the slot is Empty.
void LootBoxData::SetLootBoxState(PreferenceStore& prefs, int i, LootBoxState state) {
  prefs.SetString(PrefKeys::LootBoxState(i), std::string(StateText(state)));
}

LootBoxData::LootBoxType LootBoxData::GetLootBoxType(const PreferenceStore& prefs, int i) {
  return TypeFromText(prefs.GetString(PrefKeys::LootBoxType(i)));
}

void LootBoxData::SetLootBoxType(PreferenceStore& prefs, int i, LootBoxType type) {
  prefs.SetString(PrefKeys::LootBoxType(i), std::string(TypeText(type)));
}

int LootBoxData::GetLootUnlockStartTime(const PreferenceStore& prefs, int i) {
  return prefs.GetInt(PrefKeys::LootBoxUnlockStartTime(i), 0);
}

void LootBoxData::SetLootUnlockStartTime(PreferenceStore& prefs, int i, int t) {
  prefs.SetInt(PrefKeys::LootBoxUnlockStartTime(i), t);
}

int LootBoxData::GetEmptyLootBox(const PreferenceStore& prefs) {
  for (int i = 0; i < SLOTS_COUNT; ++i) {
    if (GetLootBoxState(prefs, i) == LootBoxState::Empty) return i;
  }
  return -1;
}

// StartUnlock relies on this to let one chest unlock at a time across the slots.
bool LootBoxData::IsUnlockingBox(const PreferenceStore& prefs) {
  for (int i = 0; i < SLOTS_COUNT; ++i) {
    if (GetLootBoxState(prefs, i) == LootBoxState::Unlocking) return true;
  }
  return false;
}

LootBoxData::LootBoxType LootBoxData::GetNextLootBoxType(const PreferenceStore& prefs) {
  int got = prefs.GetInt(PrefKeys::LOOT_BOXES_GOT, 0);
  // Also catches a negative count, so the cast to an unsigned index below starts from 2 or more.
  if (got < 2) return LootBoxType::Wood;
  // The count indexes the cycle directly, without subtracting the two wooden chests: count 2 reads
  // entry 2 (Silver), count 3 entry 3 (Gold), count 11 entry 11 (Magic). Entries 0 and 1 first
  // come up at counts 76 and 77.
  return static_cast<LootBoxType>(
      LootBoxTypeCycle[static_cast<std::size_t>(got) % LootBoxTypeCycle.size()]);
}

// Overwrites whatever the slot holds, so pass an empty one. The -1 that GetEmptyLootBox returns
// for full slots is turned away here without counting a chest.
void LootBoxData::GetNewLootBox(PreferenceStore& prefs, int i) {
  if (!ValidSlot(i)) return;
  SetLootBoxState(prefs, i, LootBoxState::Locked);
  // Must come before the counter rises: the type is derived from the number of chests won so far,
  // and counting first would skip an entry of the cycle.
  SetLootBoxType(prefs, i, GetNextLootBoxType(prefs));
  AddToStored(prefs, PrefKeys::LOOT_BOXES_GOT, prefs.GetInt(PrefKeys::LOOT_BOXES_GOT, 0), 1);
}

int LootBoxData::LootBoxOpenTime(LootBoxType type) {
  return Info(type).open_time;
}

std::string_view LootBoxData::ChestName(LootBoxType type) {
  return Info(type).name;
}

std::string_view LootBoxData::LootBoxAsset(LootBoxType type) {
  return Info(type).asset;
}

// For a wooden chest (5 seconds) started at 1000, a `now` of 1003 gives 2, 1010 gives -5 clamped
// to 0, and 900 gives 105 clamped to 5.
int LootBoxData::TimeLeftToUnlock(const PreferenceStore& prefs, int i, std::int32_t now) {
  int full = LootBoxOpenTime(GetLootBoxType(prefs, i));
  switch (GetLootBoxState(prefs, i)) {
    case LootBoxState::Locked:
      return full;
    case LootBoxState::Unlocking: {
      if (now == 0) return full;
      // Summed in 64 bits, as a start near the 32-bit limit plus the open time would overflow.
      std::int64_t left = static_cast<std::int64_t>(GetLootUnlockStartTime(prefs, i)) + full - now;
      // A start after now (a store edited by hand) waits no longer than the whole unlock.
      return static_cast<int>(std::clamp<std::int64_t>(left, 0, full));
    }
    // Zero here means no waiting, not that there is a chest: callers that open a slot have to test
    // for Empty themselves.
    case LootBoxState::Empty:
    case LootBoxState::Unlocked:
      return 0;
  }
  return 0;
}

// Division rounded up: 1 to 487 seconds cost 1 gem, 488 cost 2, and a full Silver wait of 10800
// costs 23. The 64-bit sum keeps the added 486 from overflowing.
int LootBoxData::OpenNowCost(int time_left_seconds) {
  if (time_left_seconds <= 0) return 0;
  return static_cast<int>(
      (static_cast<std::int64_t>(time_left_seconds) + OPEN_NOW_SECONDS_PER_GEM - 1) /
      OPEN_NOW_SECONDS_PER_GEM);
}

LootBoxData::StartUnlockResult LootBoxData::StartUnlock(PreferenceStore& prefs, int i,
                                                        std::int32_t now) {
  // Tested before the slot itself, so asking again for the chest that is already unlocking reports
  // AlreadyUnlocking rather than NotLocked.
  if (IsUnlockingBox(prefs)) return StartUnlockResult::AlreadyUnlocking;
  if (!ValidSlot(i) || GetLootBoxState(prefs, i) != LootBoxState::Locked) {
    Log::Line("LootBox not in locked state");
    return StartUnlockResult::NotLocked;
  }
  // A stored start of 0 would make the chest look long finished as soon as a real server time
  // arrived.
  if (now == 0) return StartUnlockResult::NoServerTime;
  // The new start goes in before the state changes, because the slot may still carry an earlier
  // chest's start, with which an Unlocking chest would count as done.
  SetLootUnlockStartTime(prefs, i, now);
  SetLootBoxState(prefs, i, LootBoxState::Unlocking);
  return StartUnlockResult::Started;
}

LootBoxData::OpenResult LootBoxData::OpenNow(PreferenceStore& prefs, int i, std::int32_t now) {
  // An empty slot has nothing in it; "opening" it would hand out a free chest.
  if (!ValidSlot(i) || GetLootBoxState(prefs, i) == LootBoxState::Empty) {
    return OpenResult::NotOpenable;
  }
  // A Locked chest is priced at its full time without having been started (Gold: 28800 seconds, 60
  // gems), and an Unlocked one costs 0. With the server time unknown, an unlocking chest is priced
  // at its full time too.
  int cost = OpenNowCost(TimeLeftToUnlock(prefs, i, now));
  int held = prefs.GetInt(PrefKeys::GEMS, 0);
  if (held < cost) return OpenResult::NotEnoughGems;
  if (cost > 0) prefs.SetInt(PrefKeys::GEMS, held - cost);
  SetLootBoxState(prefs, i, LootBoxState::Empty);
  return OpenResult::Opened;
}

LootBoxData::OpenResult LootBoxData::OpenUnlocked(PreferenceStore& prefs, int i) {
  // Goes by the stored state, not the timer: a chest whose time is up opens here only after
  // UpdateUnlocking has marked it.
  if (!ValidSlot(i) || GetLootBoxState(prefs, i) != LootBoxState::Unlocked) {
    return OpenResult::NotOpenable;
  }
  SetLootBoxState(prefs, i, LootBoxState::Empty);
  return OpenResult::Opened;
}

bool LootBoxData::UpdateUnlocking(PreferenceStore& prefs, int i, std::int32_t now) {
  if (now == 0 || GetLootBoxState(prefs, i) != LootBoxState::Unlocking) return false;
  if (TimeLeftToUnlock(prefs, i, now) > 0) return false;
  SetLootBoxState(prefs, i, LootBoxState::Unlocked);
  // Returned only by the call that makes the change, since the next one finds the state no longer
  // Unlocking.
  return true;
}

// Starts from a default record, so no counts or ropes of an earlier chest survive. League, type
// and multipliers are set even when the table has no matching cell.
void LootBoxData::SetBoxData(LootBoxType type, int chest_league) {
  *this = LootBoxData();
  _loot_box_type = type;
  league = chest_league;
  _coins_multiplier = COINS_BONUS;
  _gems_multiplier = type == LootBoxType::Wood ? WOOD_GEMS_BONUS : 1.0f;
  auto t = static_cast<int>(type);
  if (chest_league < 1 || chest_league > static_cast<int>(kContents.size()) || t < 0 || t >= 4) {
    return;
  }
  const Contents& c =
      kContents[static_cast<std::size_t>(chest_league - 1)][static_cast<std::size_t>(t)];
  coins = c.coins;
  gems = c.gems;
  _common_cards1 = c.common1;
  _common_cards2 = c.common2;
  _rare_cards = c.rare;
  _legendary_cards = c.legendary;
}

// Run once per SetBoxData: the bonus is multiplied into `coins` and `gems` in place, so a second
// call would raise them again.
void LootBoxData::ChooseCards() {
  coins = static_cast<int>(Random::Range(1.0f, _coins_multiplier) * static_cast<float>(coins));
  gems = static_cast<int>(Random::Range(1.0f, _gems_multiplier) * static_cast<float>(gems));

  int redraws = 0;
  auto found_here = [this](int rope) {
    return RopesData::RopeMinLeague[static_cast<std::size_t>(rope)] <= league;
  };
  // A rope from [first, last], drawn again while `rejected`, until the shared counter runs out.
  auto draw = [&redraws](int first, int last, auto rejected) {
    // The + 1 makes `last` itself reachable.
    int rope = Random::Range(first, last + 1);
    while (rejected(rope)) {
      // The 1001st rejection across all draws ends the loop with the rejected rope kept. From then
      // on each later group gets a single draw, accepted or not.
      if (++redraws > MAX_CARD_REDRAWS) {
        Log::Error("T>1000");
        break;
      }
      rope = Random::Range(first, last + 1);
    }
    return rope;
  };

  // Rope numbers run through commons, then rares, then legendaries. If there were 10, 5 and 3 of
  // them, the ranges would be 0 to 9, 10 to 14 and 15 to 17.
  constexpr int common_last = RopesData::ROPES_COMMON_COUNT - 1;
  constexpr int rare_last = common_last + RopesData::ROPES_RARE_COUNT;
  constexpr int legendary_last = rare_last + RopesData::ROPES_LEGENDARY_COUNT;
  // Drawn without testing the count; the second common is compared with it so that the two groups
  // bring different ropes.
  _common_cards1_type = draw(0, common_last, [&](int r) { return !found_here(r); });
  if (_common_cards2 > 0) {
    _common_cards2_type =
        draw(0, common_last, [&](int r) { return r == _common_cards1_type || !found_here(r); });
  }
  // A group without cards keeps rope 0, which is also a real common rope, so check the count
  // before using a group's rope.
  if (_rare_cards > 0) {
    _rare_cards_type = draw(common_last + 1, rare_last, [&](int r) { return !found_here(r); });
  }
  if (_legendary_cards > 0) {
    _legendary_cards_type =
        draw(rare_last + 1, legendary_last, [&](int r) { return !found_here(r); });
  }
}

// Grants on every call, as the record is const and remembers nothing about having been collected.
LootBoxData::NewRopes LootBoxData::CollectLoot(PreferenceStore& prefs) const {
  if (coins > 0) Log::Info("Loot Coins={}", coins);
  if (gems > 0) Log::Info("Loot Gems={}", gems);
  struct Group {
    const char* name;
    int count;
    int rope;
    bool* is_new;
  };
  NewRopes new_ropes;
  const Group groups[] = {
      {"Common1", _common_cards1, _common_cards1_type, &new_ropes.common1},
      {"Common2", _common_cards2, _common_cards2_type, &new_ropes.common2},
      {"Rare", _rare_cards, _rare_cards_type, &new_ropes.rare},
      {"Legendary", _legendary_cards, _legendary_cards_type, &new_ropes.legendary},
  };
  for (const Group& g : groups) {
    Log::Info("Loot {} cards={} rope={}", g.name, g.count, g.rope);
  }

  AddToStored(prefs, PrefKeys::GEMS, prefs.GetInt(PrefKeys::GEMS, 0), gems);
  AddToStored(prefs, PrefKeys::MONEY, prefs.GetInt(PrefKeys::MONEY, 0), coins);
  // Whether a rope is new is decided before any tokens are added.
  for (const Group& g : groups) {
    *g.is_new = g.count > 0 && RopesData::RopeTokens(prefs, g.rope) == 0;
  }
  // Tokens are read again for each group, so if both commons ended on one rope, 9 and 9 cards add
  // up to 18, and both count as new if it had none.
  for (const Group& g : groups) {
    if (g.count <= 0) continue;
    AddToStored(prefs, PrefKeys::RopeTokens(g.rope), RopesData::RopeTokens(prefs, g.rope), g.count);
  }
  return new_ropes;
}

// The league is the one stored at the moment of opening, not when the chest was won. No slot is
// touched.
OpenedLootBox LootBoxData::OpenLootBox(PreferenceStore& prefs, LootBoxType type) {
  OpenedLootBox opened;
  opened.contents.SetBoxData(type, prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE));
  opened.contents.ChooseCards();
  opened.new_ropes = opened.contents.CollectLoot(prefs);
  return opened;
}

}  // namespace vantrel
