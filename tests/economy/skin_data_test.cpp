// Skins and hands: ownership, the league gate, buying and wearing a pair.
#include <gtest/gtest.h>

#include "economy/gameplay_data.h"
#include "economy/skin_data.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

using Type = SkinData::SkinType;

// Checks which skins and hands a player owns, when a tap on one applies it, offers it or refuses
// it, and how a chosen pair is saved as worn. Ownership is kept per entry in the store, and the
// worn pair separately. A pair is saved only when both parts are owned and it differs from the
// current one. The helper here collects owned numbers from 0 to 11 in ascending order, so expected
// lists must be ascending too.
std::vector<int> Owned(const PreferenceStore& prefs, Type type) {
  std::vector<int> owned;
  for (int n = 0; n <= 11; ++n) {
    if (SkinData::HasSkin(prefs, type, n)) owned.push_back(n);
  }
  return owned;
}

TEST(SkinsInGame, AFreshInstallOwnsThreeSkinsAndThreeHandsAndWearsSkinTen) {
  HeadlessGame game;
  // The app runs two frames before its store is read, so the checks see what the running game has
  // set up rather than a bare store.
  game.Frames(2);
  const PreferenceStore& prefs = game.app().prefs();
  EXPECT_EQ(Owned(prefs, Type::Skin), (std::vector<int>{0, 1, 10}));
  EXPECT_EQ(Owned(prefs, Type::Hand), (std::vector<int>{0, 1, 4}));
  SkinData worn = SkinData::GetSkinData(prefs);
  EXPECT_EQ(worn.skin, 10);
  EXPECT_EQ(worn.hand, 1);
}

using Skins = StoreTest;

// Ownership is looked at first, so skin 0 can be worn at league 1. For the rest the league decides
// before the price: skin 2 is refused at league 5 and offered at 6, the required league itself
// being enough.
TEST_F(Skins, ATapWearsBuysOrIsRefusedByLeague) {
  struct Case {
    Type type;
    int number;
    int league;
    SkinData::Choice choice;
    int cost;
  };
  for (const Case& c : {
           Case{Type::Skin, 2, 5, SkinData::Choice::LeagueTooLow, 300},
           Case{Type::Skin, 2, 6, SkinData::Choice::Purchase, 300},
           Case{Type::Skin, 4, 7, SkinData::Choice::Purchase, 400},
           Case{Type::Skin, 0, 1, SkinData::Choice::Apply, 0},
           Case{Type::Hand, 3, 1, SkinData::Choice::LeagueTooLow, 200},
           Case{Type::Hand, 3, 2, SkinData::Choice::Purchase, 200},
           Case{Type::Hand, 4, 1, SkinData::Choice::Apply, 0},
           Case{Type::Hand, 8, 1, SkinData::Choice::Purchase, 0},  // free, but still bought
           Case{Type::Skin, 12, 1, SkinData::Choice::Purchase, 0},
       }) {
    prefs.SetInt(PrefKeys::LEAGUE, c.league);
    EXPECT_EQ(SkinData::ChooseSkin(prefs, c.type, c.number), c.choice)
        << static_cast<int>(c.type) << " " << c.number << " league " << c.league;
    // The cost does not depend on the league; a refused entry still reports its price.
    EXPECT_EQ(SkinData::Cost(c.type, c.number), c.cost);
  }
  // Matches the row above where skin 4 can be bought at league 7. Entries without a gate, and
  // types that do not exist, report 0.
  EXPECT_EQ(GameData::SkinLeagueRequired(Type::Skin, 4), 7);
  EXPECT_EQ(GameData::SkinLeagueRequired(Type::Hand, 3), 2);
  EXPECT_EQ(GameData::SkinLeagueRequired(Type::Skin, 11), 0);
  EXPECT_EQ(GameData::SkinLeagueRequired(static_cast<Type>(7), 2), 0);
  EXPECT_FALSE(SkinData::HasSkin(prefs, static_cast<Type>(7), 0));
}

TEST_F(Skins, BoughtEntriesCanBeWornAndOnlyANewPairCountsAsAChange) {
  prefs.SetInt(PrefKeys::CURRENT_SKIN, 10);
  // Skin 10 is marked as owned so that the refusal below can only be due to hand 2.
  prefs.SetInt(PrefKeys::Skin(10), 1);
  EXPECT_EQ(SkinData::UpdateCurrentSkin(prefs, SkinData(10, 2)), SkinData::ApplyResult::NotOwned);
  // A refused pair leaves the worn one as it was. Hand 1 is read here although the test has stored
  // no hand.
  EXPECT_EQ(SkinData::GetSkinData(prefs).hand, 1);
  SkinData::Buy(prefs, Type::Hand, 2);
  EXPECT_EQ(prefs.GetInt(PrefKeys::Hand(2), 0), 1);
  EXPECT_EQ(SkinData::UpdateCurrentSkin(prefs, SkinData(10, 2)), SkinData::ApplyResult::Changed);
  // Saving the same pair again is reported apart from a change, so a caller can tell that nothing
  // differs.
  EXPECT_EQ(SkinData::UpdateCurrentSkin(prefs, SkinData(10, 2)), SkinData::ApplyResult::Unchanged);
  SkinData pair = SkinData::GetSkinData(prefs);
  // Set alters only this local pair; the store follows when UpdateCurrentSkin is called. Skin 0 is
  // accepted there without having been bought in this test.
  pair.Set(Type::Skin, 0);
  EXPECT_TRUE(pair.Equal(SkinData(0, 2)));
  EXPECT_EQ(SkinData::UpdateCurrentSkin(prefs, pair), SkinData::ApplyResult::Changed);
  // Skin 0 is a real choice, so the default is -1; with a default of 0 a missing key would pass
  // unnoticed.
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_SKIN, -1), 0);
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_HAND, -1), 2);
}

// The trail values are compared exactly, so the table and these literals must round to the same
// floats.
TEST(SkinTables, TrailsAndAssets) {
  EXPECT_EQ(GameplayData::SkinTrail[2],
            (std::array<float, 4>{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
  EXPECT_EQ(GameplayData::SkinTrail[9][2], 0.09019608f);
  EXPECT_EQ(GameplayData::SkinTrail[11], (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(SkinData::CharacterPicture(3), "character3/idle/animation1");
  EXPECT_EQ(SkinData::CharacterAnimation(3), "character3/character3_override_controller");
  EXPECT_EQ(SkinData::HandPicture(5), "Hands/hands5");
  // Hands without a picture of their own wear the plain glove.
  EXPECT_EQ(SkinData::HandPicture(1), "Hands/hands4");
  // Hands 1 and 9 both resolve to picture 4, so a picture path does not identify the hand worn.
  EXPECT_EQ(SkinData::HandPicture(9), "Hands/hands4");
}

}  // namespace
}  // namespace vantrel::testing
