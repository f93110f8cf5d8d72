// The podium's offer to double a race's coins with a rewarded video, from the race's board to
// the menu's reward dialog.
#include <gtest/gtest.h>

#include "menus/menu_player.h"
#include "platform/ads/house_ad_service.h"
#include "platform/ui/controls.h"
#include "race/field_race.h"

namespace vantrel::testing {
namespace {

// Sets the same three keys MenuPlayer sets, but before the game runs: FieldRace takes this
// function as its last argument.
void Returning(PreferenceStore& prefs) {
  prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
  prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
}

// The cast is unchecked, so it holds just while G()'s ad service really is a HouseAdService. The
// service is looked up anew on each call.
HouseAdService& Ads() {
  return static_cast<HouseAdService&>(*G()._ad_service);
}

// A won race on its board with the video loaded, the offer taken: on the way to the menu.
struct BoostedRace {
  // The time given to the race is the player's own replay time plus 3 seconds, so the player
  // finishes ahead of it.
  explicit BoostedRace(double video_seconds)
      : race(Mode::Multiplayer, {{PlayerRun()._replay_time + 3.0f}}, Returning) {
    // Set before the race runs, because the video loads during the race and is expected to be
    // ready at the board.
    Ads().options().rewarded_seconds = video_seconds;
    race.UntilBoard();
    GameScript& r = race.race();
    // Copied out here, while the race scene is still up: UntilScene below leaves it, and r must
    // not be used after that.
    coins = r._coins_bonus;
    // Checks here are EXPECT, since gtest's ASSERT macros return from the function and don't
    // compile in a constructor. A failure is recorded and the test body still runs.
    EXPECT_GT(coins, 0);
    EXPECT_TRUE(G().RewardAdLoaded()) << "loaded while the race ran";
    GameObject* offer = r._canvas->Find("PodiumBoard/PodiumBoard/PrestigeBoost");
    EXPECT_TRUE(offer->active_self());
    money = race.prefs().GetInt(PrefKeys::MONEY, 0);
    r.BoostButtonClicked();
    r.BoostFreeButtonClicked();
    race.run.UntilScene("MainMenuScene");
  }
  FieldRace race;
  int coins = 0;
  int money = 0;
};

// The race runs draw no frames, so their buttons are pressed as a tap would press them.
void Press(App& app, const std::string& path) {
  GameObject* o = app.scenes().Find(path);
  // Press skips hit testing, so visibility is checked by hand. A failed ASSERT leaves this helper
  // but not the test that called it.
  ASSERT_TRUE(o && o->ActiveInHierarchy()) << path;
  o->GetComponent<Button>()->Press();
  app.RunFrames(20);
}

// The condition is tested before each frame, so one that already holds runs no frames. It is
// called once more for the result and should have no side effects.
bool Until(App& app, const std::function<bool()>& condition, int frames = 3000) {
  for (int i = 0; i < frames && !condition(); ++i)
    app.RunFrames(1);
  return condition();
}

TEST(PodiumBoost, AVideoWatchedToItsEndDoublesTheRacesCoinsOnce) {
  BoostedRace b(2.0);
  App& app = *b.race.run.app;
  ASSERT_TRUE(Until(app, [] { return Ads().CloseControl() == "Close"; }));
  Press(app, "GameData/Canvas/HouseAd/Close");
  ASSERT_TRUE(Until(app, [&] {
    GameObject* d = app.scenes().Find("SubMenus/RewardMenu");
    return d && d->active_self();
  }));
  // The dialog owes the race's coins once, not twice their number: for a race worth 40 it reads
  // 40.
  EXPECT_EQ(app.scenes().Find("SubMenus/RewardMenu/Board/Text")->GetComponent<Text>()->text,
            std::to_string(b.coins));
  // Read with the dialog open but nothing collected, so the difference below is the video's payout
  // alone: 500 in the wallet and 40 owed must give 540.
  int money = b.race.prefs().GetInt(PrefKeys::MONEY, 0);
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->CollectRewardClicked();
  app.RunFrames(20);
  EXPECT_EQ(b.race.prefs().GetInt(PrefKeys::MONEY, 0), money + b.coins);
  EXPECT_EQ(G()._reward_ad_coins, 0);
  app.RunFrames(120);
  EXPECT_EQ(b.race.prefs().GetInt(PrefKeys::MONEY, 0), money + b.coins) << "paid once";
}

TEST(PodiumBoost, AVideoClosedEarlyPaysNothingAndSaysSo) {
  // Thirty seconds leave ample time to press Skip before the video ends and its control turns to
  // Close.
  BoostedRace b(30.0);
  App& app = *b.race.run.app;
  ASSERT_TRUE(Until(app, [] { return Ads().CloseControl() == "Skip"; }));
  int money = b.race.prefs().GetInt(PrefKeys::MONEY, 0);
  Press(app, "GameData/Canvas/HouseAd/Skip");
  ASSERT_TRUE(
      Until(app, [&] { return app.scenes().Find("GameData/Canvas/DialogBox")->active_self(); }));
  EXPECT_EQ(app.scenes().Find("GameData/Canvas/DialogBox/Box/Text")->GetComponent<Text>()->text,
            "The video was closed before its end, so it earned no reward.");
  // Extra frames give a late payout time to show up before the wallet is compared.
  app.RunFrames(120);
  EXPECT_EQ(b.race.prefs().GetInt(PrefKeys::MONEY, 0), money);
  EXPECT_EQ(G()._reward_ad_coins, 0);
  EXPECT_FALSE(app.scenes().Find("SubMenus/RewardMenu")->active_self());
}

TEST(PodiumBoost, WithoutAVideoReadyTheOfferIsNotShown) {
  FieldRace race(Mode::Multiplayer, {{PlayerRun()._replay_time + 3.0f}}, Returning);
  // As with the video's length, this must precede the race, during which the load happens.
  Ads().options().fill = HouseAdOptions::Fill::NoFill;
  race.UntilBoard();
  // There are coins to double, so the hidden offer is down to the missing video.
  EXPECT_GT(race.race()._coins_bonus, 0);
  EXPECT_FALSE(G().RewardAdLoaded());
  EXPECT_FALSE(race.race()._canvas->Find("PodiumBoard/PodiumBoard/PrestigeBoost")->active_self());
}

}  // namespace
}  // namespace vantrel::testing
