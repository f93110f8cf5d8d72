// Chests: slots in the store, the type cycle, the timers on server time, contents and cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "economy/free_chests.h"
#include "economy/loot_box_data.h"
#include "economy/ropes_data.h"
#include "platform/random.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

using L = LootBoxData;
using State = L::LootBoxState;
using Type = L::LootBoxType;

// The server time the tests count from. A time of 0 passed in its place means that the server
// clock is not known.
constexpr std::int32_t kNow = 1'700'000'000;

using Chests = StoreTest;

// The number of chests won so far decides the type of the next one. GetNextLootBoxType only looks;
// GetNewLootBox fills the slot and raises the count.
TEST_F(Chests, TheTypeOfEachChestWon) {
  const Type expected[] = {Type::Wood,   Type::Wood,   Type::Silver, Type::Gold,
                           Type::Silver, Type::Silver, Type::Gold,   Type::Silver,
                           Type::Silver, Type::Silver, Type::Silver, Type::Magic};
  for (Type type : expected) {
    ASSERT_EQ(L::GetEmptyLootBox(prefs), 0);
    EXPECT_EQ(L::GetNextLootBoxType(prefs), type);
    L::GetNewLootBox(prefs, 0);
    EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Locked);
    EXPECT_EQ(L::GetLootBoxType(prefs, 0), type);
    // Emptying the slot makes room for the next win. The count is not lowered, so the cycle goes
    // on.
    L::SetLootBoxState(prefs, 0, State::Empty);
  }
  EXPECT_EQ(prefs.GetInt(PrefKeys::LOOT_BOXES_GOT, 0), 12);
  // After the first two the cycle of 76 repeats, with no wooden chest in it.
  int counts[4] = {};
  // Starts at 76 because the first two chests are wooden just once: at 76 and 77 the cycle gives
  // other types. The counts below add up to one full cycle, 57 + 17 + 2 = 76.
  for (int got = 76; got < 152; ++got) {
    prefs.SetInt(PrefKeys::LOOT_BOXES_GOT, got);
    ++counts[static_cast<int>(L::GetNextLootBoxType(prefs))];
  }
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1], 57);
  EXPECT_EQ(counts[2], 17);
  EXPECT_EQ(counts[3], 2);
  // 51 + 76 * 3 = 279 is place 51 of the fourth round. This is the cycle's second magic chest, the
  // first being the twelfth chest won, at place 11.
  prefs.SetInt(PrefKeys::LOOT_BOXES_GOT, 51 + 76 * 3);
  EXPECT_EQ(L::GetNextLootBoxType(prefs), Type::Magic);
}

TEST_F(Chests, SlotsAreStoredAsTextAndUnknownTextReadsEmptyAndWood) {
  L::SetLootBoxState(prefs, 2, State::Unlocking);
  L::SetLootBoxType(prefs, 2, Type::Magic);
  // These texts are the stored format. Renaming one would make slots saved under the old text read
  // as Empty or Wood, so a chest already won would disappear or change type.
  EXPECT_EQ(prefs.GetString(PrefKeys::LootBoxState(2)), "Unlocking");
  EXPECT_EQ(prefs.GetString(PrefKeys::LootBoxType(2)), "Magic");
  EXPECT_EQ(L::GetLootBoxState(prefs, 2), State::Unlocking);
  EXPECT_EQ(L::GetLootBoxType(prefs, 2), Type::Magic);
  EXPECT_EQ(L::GetLootBoxState(prefs, 1), State::Empty);
  EXPECT_EQ(L::GetLootBoxType(prefs, 1), Type::Wood);
  // The match is case-sensitive: "locked" is not "Locked" and reads as Empty.
  prefs.SetString(PrefKeys::LootBoxState(3), "locked");
  prefs.SetString(PrefKeys::LootBoxType(3), "Platinum");
  EXPECT_EQ(L::GetLootBoxState(prefs, 3), State::Empty);
  EXPECT_EQ(L::GetLootBoxType(prefs, 3), Type::Wood);
  for (auto [state, text] : {std::pair{State::Empty, "Empty"}, std::pair{State::Locked, "Locked"},
                             std::pair{State::Unlocked, "Unlocked"}}) {
    EXPECT_EQ(L::StateText(state), text);
    EXPECT_EQ(L::StateFromText(text), state);
  }
}

// GetEmptyLootBox gives the lowest free slot, or -1 when there is none. GetNewLootBox accepts that
// -1 and does nothing, so a win with full slots does not use up a place in the type cycle either.
TEST_F(Chests, WithAllFourSlotsFullAWinAddsNoChest) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(L::GetEmptyLootBox(prefs), i);
    L::GetNewLootBox(prefs, L::GetEmptyLootBox(prefs));
  }
  EXPECT_EQ(L::GetEmptyLootBox(prefs), -1);
  L::GetNewLootBox(prefs, L::GetEmptyLootBox(prefs));
  EXPECT_EQ(prefs.GetInt(PrefKeys::LOOT_BOXES_GOT, 0), 4);
  EXPECT_FALSE(prefs.HasKey(PrefKeys::LootBoxState(-1)));
}

TEST(ChestTypes, NamesPicturesAndUnlockTimes) {
  struct Case {
    Type type;
    const char* name;
    const char* asset;
    int seconds;
    int full_cost;
  };
  for (const Case& c :
       {Case{Type::Wood, "Wooden Chest", "LootBoxes/wooden sprite", 5, 1},
        Case{Type::Silver, "Silver Chest", "LootBoxes/silver sprite", 10800, 23},
        Case{Type::Gold, "Gold Chest", "LootBoxes/gold sprite", 28800, 60},
        Case{Type::Magic, "Magic Chest", "LootBoxes/magical sprite", 43200, 89},
        Case{static_cast<Type>(9), "Unknown Chest", "LootBoxes/wooden sprite", 0, 0}}) {
    EXPECT_EQ(L::ChestName(c.type), c.name);
    EXPECT_EQ(L::LootBoxAsset(c.type), c.asset);
    EXPECT_EQ(L::LootBoxOpenTime(c.type), c.seconds);
    // The costs fit one gem for each started 487 seconds: 10800 / 487 is 22.2, so a Silver chest
    // costs 23. That is why 487 seconds cost 1 and 488 cost 2, and why no time left, or less than
    // none, costs nothing.
    EXPECT_EQ(L::OpenNowCost(L::LootBoxOpenTime(c.type)), c.full_cost);
  }
  for (auto [seconds, gems] : {std::pair{800, 2}, std::pair{1, 1}, std::pair{0, 0},
                               std::pair{487, 1}, std::pair{488, 2}, std::pair{-30, 0}}) {
    EXPECT_EQ(L::OpenNowCost(seconds), gems) << seconds;
  }
}

// A locked chest has its full time left, with or without the clock. An unlocking one has start +
// full time - now, held between 0 and the full time: Silver started 10000 s ago has 800 s left,
// and one started 20000 s ago has 0. A start 30 days in the future shows 10800, not a month. With
// the clock unknown the full time is shown.
TEST_F(Chests, TimeLeftByStateAndServerClock) {
  struct Case {
    State state;
    Type type;
    int started;  // seconds before now
    std::int32_t now;
    int left;
  };
  for (const Case& c : {Case{State::Locked, Type::Gold, 0, kNow, 28800},
                        Case{State::Locked, Type::Gold, 0, 0, 28800},
                        Case{State::Unlocking, Type::Silver, 10000, kNow, 800},
                        Case{State::Unlocking, Type::Silver, 10799, kNow, 1},
                        Case{State::Unlocking, Type::Silver, 20000, kNow, 0},
                        Case{State::Unlocking, Type::Silver, 10000, 0, 10800},
                        Case{State::Unlocking, Type::Silver, -86400 * 30, kNow, 10800},
                        Case{State::Unlocked, Type::Magic, 50000, kNow, 0},
                        Case{State::Empty, Type::Magic, 0, kNow, 0}}) {
    L::SetLootBoxState(prefs, 1, c.state);
    L::SetLootBoxType(prefs, 1, c.type);
    // A negative value puts the start after now, as a wrong stored time could.
    L::SetLootUnlockStartTime(prefs, 1, kNow - c.started);
    EXPECT_EQ(L::TimeLeftToUnlock(prefs, 1, c.now), c.left)
        << L::StateText(c.state) << " " << L::TypeText(c.type) << " started " << c.started;
  }
}

// Follows a chest through its states: Locked, then Unlocking by StartUnlock, Unlocked by
// UpdateUnlocking once the time is up, and Empty by OpenUnlocked. A refused step leaves the slot
// as it was.
TEST_F(Chests, OnlyOneChestUnlocksAtATimeAndOnlyWithServerTime) {
  L::GetNewLootBox(prefs, 0);
  L::GetNewLootBox(prefs, 1);
  LogCapture log;
  // Slot 2 was never filled, and an empty slot is refused as not locked.
  EXPECT_EQ(L::StartUnlock(prefs, 2, kNow), L::StartUnlockResult::NotLocked);
  EXPECT_TRUE(log.Contains("LootBox not in locked state"));
  EXPECT_EQ(L::StartUnlock(prefs, 0, 0), L::StartUnlockResult::NoServerTime);
  EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Locked);
  EXPECT_EQ(L::StartUnlock(prefs, 0, kNow), L::StartUnlockResult::Started);
  EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Unlocking);
  EXPECT_EQ(L::GetLootUnlockStartTime(prefs, 0), kNow);
  EXPECT_EQ(L::StartUnlock(prefs, 1, kNow), L::StartUnlockResult::AlreadyUnlocking);
  EXPECT_EQ(L::GetLootBoxState(prefs, 1), State::Locked);
  EXPECT_TRUE(L::IsUnlockingBox(prefs));

  // A wooden chest takes five seconds; the slot view notices only with the clock known.
  EXPECT_FALSE(L::UpdateUnlocking(prefs, 0, kNow + 4));
  EXPECT_FALSE(L::UpdateUnlocking(prefs, 0, 0));
  // Returns true for the call that finds the timer at its end and changes the state. The fifth
  // second itself counts as done.
  EXPECT_TRUE(L::UpdateUnlocking(prefs, 0, kNow + 5));
  EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Unlocked);
  EXPECT_EQ(L::OpenUnlocked(prefs, 1), L::OpenResult::NotOpenable);
  EXPECT_EQ(L::OpenUnlocked(prefs, 0), L::OpenResult::Opened);
  EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Empty);
}

// OpenNow works out the price from the time left. After 10000 of Silver's 10800 seconds, 800
// remain, which cost 2 gems: 1 gem is too few, and 5 leave 3.
TEST_F(Chests, OpeningNowCostsGemsForTheTimeLeftOrChangesNothing) {
  prefs.SetInt(PrefKeys::LOOT_BOXES_GOT, 2);  // the next chest is Silver
  L::GetNewLootBox(prefs, 0);
  ASSERT_EQ(L::StartUnlock(prefs, 0, kNow), L::StartUnlockResult::Started);
  prefs.SetInt(PrefKeys::GEMS, 1);
  EXPECT_EQ(L::OpenNow(prefs, 0, kNow + 10000), L::OpenResult::NotEnoughGems);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1);
  // A refusal must not stop the timer that is already running.
  EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Unlocking);
  prefs.SetInt(PrefKeys::GEMS, 5);
  EXPECT_EQ(L::OpenNow(prefs, 0, kNow + 10000), L::OpenResult::Opened);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 3);
  EXPECT_EQ(L::GetLootBoxState(prefs, 0), State::Empty);
  // An empty slot has nothing to open, at any price.
  EXPECT_EQ(L::OpenNow(prefs, 0, kNow), L::OpenResult::NotOpenable);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 3);
  // Without the server clock a locked Gold chest costs its full time.
  L::GetNewLootBox(prefs, 3);
  // Two chests counted at the start and one Silver won since make this the fourth, which is Gold
  // in the cycle.
  ASSERT_EQ(L::GetLootBoxType(prefs, 3), Type::Gold);
  prefs.SetInt(PrefKeys::GEMS, 60);
  EXPECT_EQ(L::OpenNow(prefs, 3, 0), L::OpenResult::Opened);
  // The price for 28800 s is 60. The exact 0 holds only while a Gold chest in league 1 gives no
  // gems of its own, unlike the Gold rows from league 4 on in the table below, which hold 10.
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 0);
}

// Reads the rows before any random part is added. Coins do not always rise with the league: Gold
// falls from 2500 to 1500 between leagues 4 and 5, and from 60000 to 50000 between 14 and 15.
// Leagues 0 and 20 lie outside the table and give an empty chest instead of a neighbouring row.
TEST(ChestContents, BaseRowsIncludingTheCellsThatGoDown) {
  struct Case {
    Type type;
    int league;
    int coins, gems, common1, common2, rare, legendary;
  };
  for (const Case& c :
       {Case{Type::Wood, 1, 200, 2, 5, 0, 0, 0}, Case{Type::Silver, 2, 200, 0, 5, 0, 0, 0},
        Case{Type::Silver, 3, 400, 0, 7, 7, 0, 0}, Case{Type::Gold, 4, 2500, 10, 16, 16, 0, 0},
        Case{Type::Gold, 5, 1500, 10, 18, 18, 0, 0}, Case{Type::Magic, 4, 5000, 20, 24, 24, 0, 0},
        Case{Type::Magic, 5, 3000, 20, 27, 27, 0, 0}, Case{Type::Magic, 6, 8000, 20, 30, 30, 1, 0},
        Case{Type::Gold, 14, 60000, 10, 36, 36, 3, 0},
        Case{Type::Gold, 15, 50000, 10, 38, 38, 3, 1}, Case{Type::Wood, 16, 35000, 2, 20, 0, 1, 0},
        Case{Type::Magic, 19, 1000000, 20, 69, 69, 7, 2}, Case{Type::Magic, 0, 0, 0, 0, 0, 0, 0},
        Case{Type::Gold, 20, 0, 0, 0, 0, 0, 0}}) {
    L box;
    box.SetBoxData(c.type, c.league);
    EXPECT_EQ(box.coins, c.coins) << L::TypeText(c.type) << " league " << c.league;
    EXPECT_EQ(box.gems, c.gems) << L::TypeText(c.type) << " league " << c.league;
    EXPECT_EQ(box._common_cards1, c.common1) << L::TypeText(c.type) << " league " << c.league;
    EXPECT_EQ(box._common_cards2, c.common2) << L::TypeText(c.type) << " league " << c.league;
    EXPECT_EQ(box._rare_cards, c.rare) << L::TypeText(c.type) << " league " << c.league;
    EXPECT_EQ(box._legendary_cards, c.legendary) << L::TypeText(c.type) << " league " << c.league;
    EXPECT_EQ(box._coins_multiplier, 1.1f);
    // 1.99 and not 2 keeps the wooden bonus below double: 2 gems grow to at most 3.98, which is
    // cut to 3.
    EXPECT_EQ(box._gems_multiplier, c.type == Type::Wood ? 1.99f : 1.0f);
  }
  // A wooden chest never has a second common card; neither does any chest in leagues 1 and 2.
  for (int league = 1; league <= 19; ++league) {
    for (int t = 0; t < 4; ++t) {
      L box;
      box.SetBoxData(static_cast<Type>(t), league);
      if (t == 0 || league <= 2) {
        EXPECT_EQ(box._common_cards2, 0) << t << " " << league;
      }
    }
  }
}

// Ropes 0 to 5 are common, 6 to 8 rare and 9 to 11 legendary. ChooseCards draws a rope for each
// kind of card the chest holds, and the two common kinds must differ. Running all leagues and
// types over forty seeds also shows that no regular chest reaches the redraw limit, which the log
// count at the end confirms.
TEST(ChestContents, CardsAlwaysComeFromRopesFoundInTheChestLeague) {
  auto found = [](int rope, int league) {
    return RopesData::RopeMinLeague[static_cast<std::size_t>(rope)] <= league;
  };
  LogCapture log;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    Random::Seed(seed);
    for (int league = 0; league <= 20; ++league) {
      for (int t = 0; t < 4; ++t) {
        L base;
        base.SetBoxData(static_cast<Type>(t), league);
        // Works on a copy, so the amounts before the bonus stay at hand for the comparisons below.
        L box = base;
        box.ChooseCards();
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << " league " << league << " type " << t);
        // The first common rope is checked even for leagues 0 and 20, whose chests are empty; the
        // draw must still give a valid rope there.
        ASSERT_GE(box._common_cards1_type, 0);
        ASSERT_LE(box._common_cards1_type, 5);
        EXPECT_TRUE(found(box._common_cards1_type, league));
        if (box._common_cards2 > 0) {
          EXPECT_TRUE(found(box._common_cards2_type, league));
          EXPECT_NE(box._common_cards2_type, box._common_cards1_type);
          EXPECT_LE(box._common_cards2_type, 5);
        }
        if (box._rare_cards > 0) {
          EXPECT_TRUE(found(box._rare_cards_type, league));
          EXPECT_GE(box._rare_cards_type, 6);
          EXPECT_LE(box._rare_cards_type, 8);
        }
        if (box._legendary_cards > 0) {
          EXPECT_TRUE(found(box._legendary_cards_type, league));
          EXPECT_GE(box._legendary_cards_type, 9);
          EXPECT_LE(box._legendary_cards_type, 11);
        }
        // The bonus: up to 10% more coins; a wooden chest's 2 gems become 2 or 3.
        EXPECT_GE(box.coins, base.coins);
        // The upper bound is cut to whole coins: a base of 200 allows 220.
        EXPECT_LE(box.coins, static_cast<int>(1.1f * static_cast<float>(base.coins)));
        if (t == 0 && base.gems > 0) {
          EXPECT_TRUE(box.gems == 2 || box.gems == 3) << box.gems;
        } else {
          EXPECT_EQ(box.gems, base.gems);
        }
        EXPECT_EQ(box.TotalCards(), base.TotalCards());
      }
    }
  }
  EXPECT_EQ(log.Count("T>1000"), 0);
}

TEST(ChestContents, DrawingGivesUpAfterAThousandRedraws) {
  // No real chest can ask for this: a second common card where only rope 0 is found.
  L box;
  box.SetBoxData(Type::Silver, 3);
  // The row was read for league 3 and so has 7 second common cards, but the draw now follows
  // league 1. Its one rope is already taken by the first card, so without a limit the redraw would
  // never end.
  box.league = 1;
  LogCapture log;
  box.ChooseCards();
  EXPECT_EQ(box._common_cards1_type, 0);
  EXPECT_TRUE(log.Contains("T>1000"));
}

TEST_F(Chests, AWoodenChestInLeagueOne) {
  Random::Seed(8);
  // A new store each round makes the token count start afresh, while the seed is set just once so
  // that the bonus varies between rounds.
  for (int i = 0; i < 20; ++i) {
    TempDir dir;
    PreferenceStore p(dir.path());
    p.SetInt(PrefKeys::MONEY, 1000);
    p.SetInt(PrefKeys::GEMS, 500);
    OpenedLootBox opened = L::OpenLootBox(p, Type::Wood);
    int coins = p.GetInt(PrefKeys::MONEY, 0) - 1000;
    int gems = p.GetInt(PrefKeys::GEMS, 0) - 500;
    EXPECT_GE(coins, 200);
    EXPECT_LE(coins, 220);
    EXPECT_TRUE(gems == 2 || gems == 3) << gems;
    EXPECT_EQ(coins, opened.contents.coins);
    // Rope 0 is owned from the start with one token, so the chest's 5 cards make 6 and the rope is
    // not announced as new.
    EXPECT_EQ(RopesData::RopeTokens(p, 0), 6);  // the default token and 5 more
    EXPECT_FALSE(opened.new_ropes.common1);
  }
}

TEST_F(Chests, TheLeagueAtOpeningDecidesAndNewRopesAreAnnounced) {
  // Won in league 3, opened in league 10: the league-10 row.
  prefs.SetInt(PrefKeys::LEAGUE, 10);
  // The seed fixes which ropes are drawn, and the token counts below depend on it: rope 0 begins
  // with one token, so drawing it as the second common card would end one higher.
  Random::Seed(4);
  OpenedLootBox opened = L::OpenLootBox(prefs, Type::Silver);
  const L& box = opened.contents;
  EXPECT_EQ(box.league, 10);
  EXPECT_GE(box.coins, 4000);
  EXPECT_LE(box.coins, 4400);
  EXPECT_EQ(box._rare_cards, 1);
  EXPECT_EQ(RopesData::RopeTokens(prefs, box._rare_cards_type), 1);
  EXPECT_TRUE(RopesData::HasRope(prefs, box._rare_cards_type));
  EXPECT_TRUE(opened.new_ropes.rare);
  EXPECT_FALSE(opened.new_ropes.legendary);
  // Rope 0 is owned from the start, so the first common card is new exactly when it is another
  // rope.
  EXPECT_EQ(opened.new_ropes.common1, box._common_cards1_type != 0);
  EXPECT_EQ(RopesData::RopeTokens(prefs, box._common_cards2_type), 14);
  // The same ropes again are no longer new.
  L again = box;
  // CollectLoot pays out what the box already holds and draws nothing new, so the copy adds to the
  // same ropes and the rare one goes from 1 token to 2.
  L::NewRopes second = again.CollectLoot(prefs);
  EXPECT_FALSE(second.rare);
  EXPECT_FALSE(second.common2);
  EXPECT_EQ(RopesData::RopeTokens(prefs, box._rare_cards_type), 2);
}

// Passes the game's own clock, still 0 here, to the chest functions. Callers need no check of
// their own before asking, since each function handles 0 itself.
TEST(ChestsInGame, WhileTheBackendClockIsUnknownNoTimerStartsOrEnds) {
  HeadlessGame game;
  game.Frames(2);
  GameData& g = game.game_data();
  PreferenceStore& prefs = game.app().prefs();
  ASSERT_EQ(g.ServerTime(), 0);
  L::GetNewLootBox(prefs, 0);
  EXPECT_EQ(L::StartUnlock(prefs, 0, g.ServerTime()), L::StartUnlockResult::NoServerTime);
  L::SetLootBoxState(prefs, 1, State::Unlocking);
  EXPECT_FALSE(L::UpdateUnlocking(prefs, 1, g.ServerTime()));
  // Slot 1 was given a state but no type, so it reads as Wood and shows the full five seconds.
  EXPECT_EQ(L::TimeLeftToUnlock(prefs, 1, g.ServerTime()), 5);
  EXPECT_EQ(FreeChests::Available(prefs, g.ServerTime()), 0);
  EXPECT_EQ(FreeChests::OpenFreeChests(prefs, g.ServerTime()),
            FreeChests::OpenResult::NoServerTime);
}

// The chest holds 1000000 coins, but the purse has room for 10. Plain int addition would overflow,
// which is undefined behaviour in C++, so the sum has to stop at the largest int. Gems are added
// separately and arrive in full.
TEST_F(Chests, AFullWalletStaysFullInsteadOfWrapping) {
  prefs.SetInt(PrefKeys::MONEY, std::numeric_limits<int>::max() - 10);
  L box;
  box.SetBoxData(Type::Magic, 19);
  box.CollectLoot(prefs);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), std::numeric_limits<int>::max());
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 20);
}

}  // namespace
}  // namespace vantrel::testing
