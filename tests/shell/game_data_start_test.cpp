// Start-up of the game-wide state: the one-instance rule, first-run defaults and old saves.
#include <gtest/gtest.h>

#include "app/scene_catalogue.h"
#include "economy/ropes_data.h"
#include "platform/game_object.h"
#include "shell/game_data.h"
#include "shell/nickname_list.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Writes an old save before the game starts on it.
void WriteSave(const TempDir& dir, const std::function<void(PreferenceStore&)>& fill) {
  PreferenceStore p(dir.path());
  fill(p);
  // The game opens its own store on the same directory, so the values must be on disk before it
  // starts.
  p.Save();
}

TEST(GameDataStart, AFreshInstallGetsTheFirstRunValues) {
  HeadlessGame::Options fresh;
  // The helper's games normally start with the tutorial done; a new player's start has to be asked
  // for.
  fresh.finished_tutorial = false;
  HeadlessGame game(fresh);
  game.Frames(2);
  PreferenceStore& p = game.app().prefs();
  // The fallback of -1 differs from every expected value, so a key that was never written cannot
  // pass for a stored 0.
  EXPECT_EQ(p.GetInt(PrefKeys::MONEY, -1), 0);
  EXPECT_EQ(p.GetInt(PrefKeys::GEMS, -1), 500);
  EXPECT_EQ(p.GetInt(PrefKeys::CURRENT_SKIN, -1), 10);
  EXPECT_EQ(p.GetInt(PrefKeys::Skin(1), 0), 1);
  EXPECT_EQ(p.GetInt(PrefKeys::Skin(10), 0), 1);
  EXPECT_EQ(p.GetInt(PrefKeys::LevelOpen(6), -1), 0);
  EXPECT_TRUE(NicknameList::IsDefaultName(p.GetString(PrefKeys::PLAYER_NAME)));
  EXPECT_EQ(game.game_data()._player_name, p.GetString(PrefKeys::PLAYER_NAME));
  // What the readers' defaults make of the rest.
  EXPECT_EQ(RopesData::RopeTokens(p, 0), 1);
  // Ropes other than 0 have no tokens to begin with. These values come from the reader and are not
  // stored, as the key list below shows.
  EXPECT_EQ(RopesData::RopeTokens(p, 5), 0);
  EXPECT_EQ(p.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE), 1);
  EXPECT_EQ(p.GetInt(PrefKeys::RATING, 0), 0);
  EXPECT_EQ(p.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING), 1500);
  // Exactly these keys are written, nothing else.
  std::vector<std::string> keys;
  // The vectors are compared in order, so the expected names are listed in the store's own order,
  // which is alphabetical.
  for (const auto& [k, v] : p.values())
    keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"CurrentSkin", "Gems", "LevelOpen6", "Money",
                                            "PlayerName", "Skin1", "Skin10"}));

  GameData& g = game.game_data();
  // The menu sent the new player straight into the tutorial race.
  EXPECT_EQ(g._game_mode, GameData::GameMode::Multiplayer);
  EXPECT_EQ(g._level, 1);
  EXPECT_TRUE(g._played_tutorial);
  EXPECT_EQ(g._backend_state, GameData::BackendState::Error);
  EXPECT_EQ(g.UserID(), "");
  EXPECT_EQ(g._new_lootbox_index, -1);
  EXPECT_EQ(g._previous_mission_state, -1) << "the menu takes MissionState after the tutorial";
  EXPECT_EQ(g.RATING_DIFF, (std::array<int, 4>{50, 200, 500, 9999999}));
  EXPECT_EQ(game.app().target_frame_rate(), 60);
}

// Seven old gems at ten new ones each give 70. The 500 starting gems must not come on top, and the
// old key goes away so that the next start cannot convert it again.
TEST(GameDataStart, LegacyGemsAreConvertedWithoutTheStartingGems) {
  TempDir dir;
  WriteSave(dir, [](PreferenceStore& p) { p.SetInt("Diamonds", 7); });
  HeadlessGame game(dir.path());
  game.Frames(2);
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::GEMS, -1), 70);
  EXPECT_FALSE(game.app().prefs().HasKey(PrefKeys::DIAMONDS));
}

// The converted gems are added to the balance and do not replace it: 12 + 3 * 10 = 42.
TEST(GameDataStart, LegacyGemsAddToExistingGems) {
  TempDir dir;
  WriteSave(dir, [](PreferenceStore& p) {
    p.SetInt("Diamonds", 3);
    p.SetInt("Gems", 12);
  });
  HeadlessGame game(dir.path());
  game.Frames(2);
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::GEMS, -1), 42);
}

// One old save and what it earns. The tokens are added to each of ropes 0 to 5, the coins once to
// the money.
struct RopeCase {
  std::vector<int> legacy_keys;
  int tokens_added;
  int coins_added;
};

class LegacyRopes : public ::testing::TestWithParam<RopeCase> {};

// Starts the game twice on the same save. The first start converts the old rope keys and removes
// them; the second must find nothing left and leave the totals alone.
TEST_P(LegacyRopes, BecomeTokensAndCoinsOnce) {
  const RopeCase& c = GetParam();
  TempDir dir;
  WriteSave(dir, [&c](PreferenceStore& p) {
    p.SetInt("Money", 1000);
    p.SetInt("LevelOpen6", 1);
    // Rope 3 already has tokens, which shows that the conversion adds to a count and does not
    // overwrite it.
    p.SetInt(PrefKeys::RopeTokens(3), 5);
    for (int k : c.legacy_keys)
      p.SetInt(PrefKeys::LegacyRope(k), 1);
  });
  // Each game is destroyed at the end of its pass, so the second one starts from what the first
  // left in the directory. Converting again would add the amounts twice.
  for (int start = 0; start < 2; ++start) {
    HeadlessGame game(dir.path());
    game.Frames(2);
    PreferenceStore& p = game.app().prefs();
    EXPECT_EQ(p.GetInt(PrefKeys::MONEY, 0), 1000 + c.coins_added) << "start " << start;
    // Rope 0 counts one token even when nothing is stored, hence the extra 1 here and not for rope
    // 5.
    EXPECT_EQ(RopesData::RopeTokens(p, 0), 1 + c.tokens_added);
    EXPECT_EQ(RopesData::RopeTokens(p, 3), 5 + c.tokens_added);
    EXPECT_EQ(RopesData::RopeTokens(p, 5), c.tokens_added);
    EXPECT_EQ(RopesData::RopeTokens(p, 6), 0) << "only ropes 0 to 5 get tokens";
    for (int k = 1; k <= 4; ++k)
      EXPECT_FALSE(p.HasKey(PrefKeys::LegacyRope(k)));
    // The save was written with 1 here, so the start must have reset it.
    EXPECT_EQ(p.GetInt(PrefKeys::LevelOpen(6), -1), 0);
    EXPECT_EQ(p.GetInt(PrefKeys::GEMS, 0), 500);
  }
}

// For old ropes 2 and 3 the money ends at 1000 + 2100000 = 2101000, rope 0 at 1301 tokens, rope 3
// at 1305 and rope 5 at 1300. The empty case shows that a save without old ropes gains nothing.
INSTANTIATE_TEST_SUITE_P(Cases, LegacyRopes,
                         ::testing::Values(RopeCase{{}, 0, 0}, RopeCase{{2, 3}, 1300, 2100000},
                                           RopeCase{{1, 3}, 1100, 2010000},
                                           RopeCase{{1, 2, 3, 4}, 4400, 32110000}));

// The state lives in one object that outlasts scene changes. A copy arriving with a new scene must
// give way before it resets fields or writes first-run values to the store.
TEST(GameDataStart, ASecondCopyRemovesItselfAndTouchesNothing) {
  HeadlessGame game;
  game.Frames(2);
  GameData& first = game.game_data();
  // Values a fresh start would not produce, so a copy that ran its start-up over them would be
  // noticed.
  first._level = 3;
  first._player_name = "Kept";
  // The race reads the player's name from the store when it starts.
  game.app().prefs().SetString(PrefKeys::PLAYER_NAME, "Kept");
  game.app().prefs().SetInt(PrefKeys::GEMS, 123);

  // The next scene carries its own copy of the game-wide state's object.
  game.app().scenes().LoadSceneAsync("MainScene");
  // Two frames let the scene open and the copy in it remove itself.
  game.Frames(2);
  EXPECT_EQ(GameData::game_data, &first);
  EXPECT_EQ(first._level, 3);
  EXPECT_EQ(first._player_name, "Kept");
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::GEMS, 0), 123);
  int copies = 0;
  // The surviving instance sits in the persistent scene, so it is not among these roots and the
  // right count is zero.
  Scene& active = game.app().scenes().active_scene();
  for (std::size_t i = 0; i < active.root_count(); ++i) {
    if (active.root(i).GetComponent<GameData>()) ++copies;
  }
  EXPECT_EQ(copies, 0) << "the copy in the new scene destroyed itself";
  EXPECT_EQ(&first.game_object().scene(), &game.app().scenes().persistent_scene());
}

}  // namespace
}  // namespace vantrel::testing
