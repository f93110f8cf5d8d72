// The daily mission, the reward dialog and the payout of rewarded videos, through the real main
// menu on the embedded backend's clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "menus/main_menu_script.h"
#include "menus/menu_player.h"
#include "menus/ui_script.h"
#include "online/server_data.h"
#include "platform/ads/house_ad_service.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

constexpr std::int32_t DAY = 86400;

TEST(DailyMission, StartsOnTheServerDayIsWonThenPaysCoinsThenGemsAndWaitsForTheNextDay) {
  MenuPlayer p;
  ASSERT_TRUE(p.ClockKnown());
  // 23:00 on a server day.
  std::int32_t day = p.g().ServerTime() / DAY;
  p.SetServerTime(day * DAY + 23 * 3600);
  p.game.Frames(30);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::MISSION_DAY, 0), day);
  EXPECT_TRUE(Shown(p.game, "Panels/PlayPanel/Mission/Mission"));
  EXPECT_EQ(TextOf(p.game, "Panels/PlayPanel/Mission/Mission/RacesProgressText"), "0/3");
  EXPECT_FALSE(Shown(p.game, "Panels/PlayPanel/Mission/Mission/Shine"));
  // Not won yet: the badge explains itself.
  Tap(p.game, "Mission");
  EXPECT_TRUE(Shown(p.game, "Panels/PlayPanel/Mission/MissionExplain"));
  EXPECT_EQ(TextOf(p.game, "Panels/PlayPanel/Mission/MissionExplain/Text"),
            "WIN RACES FOR A REWARD!");
  EXPECT_FALSE(Open(p.game, "ChooseRewardMenu"));

  // Three wins later (the race counts them) the next menu shows the mission complete.
  p.prefs().SetInt(PrefKeys::MISSION_STATE, 3);
  p.ReenterMenu();
  EXPECT_EQ(TextOf(p.game, "Panels/PlayPanel/Mission/Mission/RacesProgressText"), "3/3");
  EXPECT_TRUE(Shown(p.game, "Panels/PlayPanel/Mission/Mission/Shine"));
  EXPECT_TRUE(Shown(p.game, "Panels/PlayPanel/Mission/HandClick")) << "until the first claim";

  Tap(p.game, "Mission");
  ASSERT_TRUE(Open(p.game, "ChooseRewardMenu"));
  EXPECT_FALSE(Shown(p.game, "Panels/PlayPanel/Mission/HandClick"));
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::CLAIMED_MISSION, 0), 1);
  int money = p.prefs().GetInt(PrefKeys::MONEY, 0);
  int gems = p.prefs().GetInt(PrefKeys::GEMS, 0);
  Tap(p.game, "Take prize");
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GOT_MISSION_PRIZE, 0), 1);
  ASSERT_TRUE(Open(p.game, "RewardMenu"));
  EXPECT_FALSE(Open(p.game, "ChooseRewardMenu"));
  // Coins first (the coin value of prestige level 0, a thousand times), then the gems.
  EXPECT_TRUE(Shown(p.game, "SubMenus/RewardMenu/Board/RewardImageCoins"));
  EXPECT_EQ(TextOf(p.game, "SubMenus/RewardMenu/Board/Text"), "1000");
  Tap(p.game, "Collect");
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::MONEY, 0), money + 1000);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GEMS, 0), gems) << "one at a time";
  // The coins fly from the dialog into the wallet, which counts them in as they land.
  const char* wallet = "MainMenuButtons/Money/coin_text";
  EXPECT_NE(TextOf(p.game, wallet), GameData::IntToString(money + 1000, false)) << "in the air";
  p.game.Frames(150);
  EXPECT_EQ(TextOf(p.game, wallet), GameData::IntToString(money + 1000, false));
  EXPECT_TRUE(Shown(p.game, "SubMenus/RewardMenu/Board/RewardImageGems"));
  EXPECT_EQ(TextOf(p.game, "SubMenus/RewardMenu/Board/Text"), "10");
  Tap(p.game, "Collect");
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GEMS, 0), gems + 10);
  EXPECT_FALSE(Open(p.game, "RewardMenu"));
  EXPECT_FALSE(Shown(p.game, "SubMenus/UIFade"));

  // About an hour to the next mission; the badge only says so. The server clock runs on in real
  // time, so a slow machine may have taken a few of those minutes already.
  std::string left = TextOf(p.game, "Panels/PlayPanel/Mission/Mission/RacesProgressText");
  int minutes_left = left.find("min") != std::string::npos ? std::atoi(left.c_str()) : -1;
  EXPECT_TRUE(left == "1h " || (minutes_left >= 50 && minutes_left <= 59)) << left;
  EXPECT_FALSE(Shown(p.game, "Panels/PlayPanel/Mission/Mission/Shine"));
  Tap(p.game, "Mission");
  EXPECT_EQ(TextOf(p.game, "Panels/PlayPanel/Mission/MissionExplain/Text"), "TIME TO NEXT MISSION");
  EXPECT_FALSE(Open(p.game, "ChooseRewardMenu")) << "one prize a day";

  // The next server day brings a new mission.
  p.SetServerTime((day + 1) * DAY + 60);
  p.game.Frames(5);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::MISSION_DAY, 0), day + 1);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::MISSION_STATE, 0), 0);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GOT_MISSION_PRIZE, 0), 0);
  EXPECT_EQ(TextOf(p.game, "Panels/PlayPanel/Mission/Mission/RacesProgressText"), "0/3");
  EXPECT_FALSE(Shown(p.game, "Panels/PlayPanel/Mission/HandClick")) << "the hand comes once ever";
}

TEST(DailyMission, AnUnfinishedMissionCarriesOverAndNothingStartsWithoutTheServerClock) {
  {
    HeadlessGame offline;  // no backend: no clock
    PreferenceStore& prefs = offline.app().prefs();
    prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
    offline.Frames(60);
    EXPECT_FALSE(Shown(offline, "Panels/PlayPanel/Mission/Mission"));
    EXPECT_EQ(prefs.GetInt(PrefKeys::MISSION_DAY, 0), 0);
  }
  MenuPlayer p;
  ASSERT_TRUE(p.ClockKnown());
  std::int32_t day = p.g().ServerTime() / DAY;
  p.prefs().SetInt(PrefKeys::MISSION_DAY, day - 1);
  p.prefs().SetInt(PrefKeys::MISSION_STATE, 2);
  p.ReenterMenu();
  EXPECT_EQ(TextOf(p.game, "Panels/PlayPanel/Mission/Mission/RacesProgressText"), "2/3");
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::MISSION_DAY, 0), day - 1) << "yesterday's, still open";
}

TEST(DailyMission, TheBonusRaceIsOneOfTheBonusLevelsAndTakesTheDaysPrize) {
  std::set<int> seen;
  for (int i = 0; i < 400; ++i)
    seen.insert(MainMenuScript::RandomBonusLevel());
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5, 16}));

  MenuPlayer p;
  ASSERT_TRUE(p.ClockKnown());
  p.prefs().SetInt(PrefKeys::MISSION_DAY, p.g().ServerTime() / DAY);
  p.prefs().SetInt(PrefKeys::MISSION_STATE, 3);
  p.ReenterMenu();
  Tap(p.game, "Mission");
  ASSERT_TRUE(Open(p.game, "ChooseRewardMenu"));
  int level = MainMenuScript::_main_menu->_bonus_level;
  auto* preview = p.game.app()
                      .scenes()
                      .Find("SubMenus/ChooseRewardMenu/Board/Bonus/LevelPreview")
                      ->GetComponent<UIImage>();
  EXPECT_EQ(preview->sprite, GameData::LevelPreviewAssetString(level));
  EXPECT_NE(preview->current_sprite(), nullptr) << "the level's picture is there";
  Tap(p.game, "Race for coins");
  ASSERT_TRUE(p.game.FramesUntil(
      [&] { return p.game.app().scenes().active_scene().name() == "MainScene"; }));
  EXPECT_EQ(p.g()._game_mode, GameData::GameMode::Bonus);
  EXPECT_EQ(p.g()._level, level);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GOT_MISSION_PRIZE, 0), 1);
}

TEST(DailyMission, APrizeNotYetCollectedIsPaidAfterARestartAndDoubledGemsWhileBoosted) {
  TempDir dir;
  {
    MenuPlayer p(dir.path());
    ASSERT_TRUE(p.ClockKnown());
    p.prefs().SetInt(PrefKeys::MISSION_DAY, p.g().ServerTime() / DAY);
    p.prefs().SetInt(PrefKeys::MISSION_STATE, 3);
    p.prefs().SetInt(PrefKeys::BOOST_PRESTIGE_TIME, static_cast<int>(GameData::DeviceTime()) + 600);
    p.ReenterMenu();
    Tap(p.game, "Mission");
    Tap(p.game, "Take prize");
    ASSERT_TRUE(Open(p.game, "RewardMenu"));
    Tap(p.game, "Collect");  // the coins
    // The game stops here, with the gems not collected.
    p.prefs().Save();
  }
  MenuPlayer again(dir.path());
  again.game.Frames(60);
  int gems = again.prefs().GetInt(PrefKeys::GEMS, 0);
  ASSERT_TRUE(Open(again.game, "RewardMenu")) << "the dialog comes back with what it owes";
  EXPECT_TRUE(Shown(again.game, "SubMenus/RewardMenu/Board/RewardImageGems"));
  EXPECT_EQ(TextOf(again.game, "SubMenus/RewardMenu/Board/Text"), "20") << "boosted";
  Tap(again.game, "Collect");
  EXPECT_EQ(again.prefs().GetInt(PrefKeys::GEMS, 0), gems + 20);
  EXPECT_FALSE(Open(again.game, "RewardMenu"));
}

// Rewarded videos from the prestige dialog: the first of a server day pays gems and boost, the
// second only boost; one skipped pays nothing and says so.
TEST(RewardedVideo, TheFirstOfTheDayPaysGemsEachExtendsTheBoostASkippedOnePaysNothing) {
  MenuPlayer p;
  ASSERT_TRUE(p.ClockKnown());
  p.game.Frames(60);
  int gems = p.prefs().GetInt(PrefKeys::GEMS, 0);
  Tap(p.game, "PrestigeButton");
  Tap(p.game, "Watch video");
  // The curtain is up while the video loads, and the automation sees it.
  EXPECT_TRUE(Shown(p.game, "GameData/Canvas/InterstitialAd"));
  EXPECT_EQ(ui_view::Dump(p.game.app())["ad"]["curtain"], "Loading Ad...");
  p.WatchVideoToTheEnd();
  ASSERT_TRUE(p.game.FramesUntil([&] { return Open(p.game, "RewardMenu"); }));
  EXPECT_TRUE(Shown(p.game, "SubMenus/RewardMenu/Board/RewardImageGems"));
  Tap(p.game, "Collect");
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GEMS, 0), gems + 10);
  EXPECT_EQ(GameData::PrestigeBoost(p.prefs()), 1);
  std::int64_t end = p.prefs().GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0);
  EXPECT_NEAR(static_cast<double>(end), static_cast<double>(GameData::DeviceTime() + 1800), 5.0);
  EXPECT_FALSE(p.prefs().HasKey(PrefKeys::PENDING_AD_REWARD));

  // The second of the day: 30 minutes more, no gems, no dialog.
  p.game.Frames(240);  // a rewarded load waits a few seconds after the last
  Tap(p.game, "Watch video");
  p.WatchVideoToTheEnd();
  p.game.Frames(30);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::GEMS, 0), gems + 10);
  EXPECT_NEAR(static_cast<double>(p.prefs().GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0)),
              static_cast<double>(end + 1800), 5.0);
  EXPECT_FALSE(Open(p.game, "RewardMenu"));

  // Skipped before its end: nothing, and the player is told.
  end = p.prefs().GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0);
  p.game.Frames(240);
  Tap(p.game, "Watch video");
  ASSERT_TRUE(p.game.FramesUntil([&] { return p.ads().CloseControl() == "Skip"; }, 20.0));
  Tap(p.game, "Skip (no reward)");
  ASSERT_TRUE(p.game.FramesUntil([&] { return Shown(p.game, "GameData/Canvas/DialogBox"); }));
  EXPECT_EQ(TextOf(p.game, "GameData/Canvas/DialogBox/Box/Text"),
            "The video was closed before its end, so it earned no reward.");
  p.game.Frames(300);
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0), end);
  EXPECT_FALSE(p.g()._received_reward);
}

TEST(RewardedVideo, WhenNoneLoadsTheCurtainGivesUpAfterTwentySecondsAndNothingIsPaid) {
  for (const char* fill : {"fail", "nofill"}) {
    SCOPED_TRACE(fill);
    MenuPlayer p({}, {std::string("ads_fill=") + fill});
    p.game.Frames(60);
    int boost = p.prefs().GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0);
    Tap(p.game, "PrestigeButton");
    Tap(p.game, "Watch video");
    EXPECT_TRUE(p.g()._running_reward_ad);
    p.game.Frames(19 * 60);
    EXPECT_TRUE(Shown(p.game, "GameData/Canvas/InterstitialAd")) << "still waiting";
    p.game.Frames(2 * 60 + 20);
    EXPECT_FALSE(p.g()._running_reward_ad);
    EXPECT_FALSE(Shown(p.game, "GameData/Canvas/InterstitialAd"));
    EXPECT_FALSE(p.ads().IsShowingAd());
    EXPECT_EQ(TextOf(p.game, "GameData/Canvas/DialogBox/Box/Text"),
              "No video is ready right now. Please try again later.");
    EXPECT_EQ(p.prefs().GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0), boost);
  }
}

// The reward event is noted before anything is paid: a game stopped in between pays it once on
// its next run.
TEST(RewardedVideo, ARewardEarnedJustBeforeTheGameStoppedIsPaidOnceOnTheNextRun) {
  TempDir dir;
  {
    MenuPlayer p(dir.path());
    p.game.Frames(30);
    // The game is killed right after the reward event: what reached the disk by then is what
    // the next run finds.
    RewardBasedVideoAd& video = *p.g()._rewardBasedVideo;
    auto handler = video.OnAdRewarded;
    bool killed = false;
    video.OnAdRewarded = [&](const AdReward& reward) {
      handler(reward);
      std::filesystem::copy_file(p.prefs().file_path(), dir.path() / "kept.json");
      killed = true;
    };
    p.g()._reward_ad_coins = 75;
    p.g().ShowRewardAd();
    ASSERT_TRUE(p.game.FramesUntil([&] { return p.ads().CloseControl() == "Close"; }, 20.0));
    ASSERT_TRUE(p.game.FramesUntil([&] { return killed; }));
  }
  std::filesystem::rename(dir.path() / "kept.json", dir.path() / "prefs.json");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    MenuPlayer p(dir.path());
    p.game.Frames(60);
    int money = p.prefs().GetInt(PrefKeys::MONEY, 0);
    if (run == 0) {
      ASSERT_TRUE(Open(p.game, "RewardMenu"));
      EXPECT_EQ(TextOf(p.game, "SubMenus/RewardMenu/Board/Text"), "75");
      Tap(p.game, "Collect");
      EXPECT_EQ(p.prefs().GetInt(PrefKeys::MONEY, 0), money + 75);
    } else {
      EXPECT_FALSE(Open(p.game, "RewardMenu")) << "paid once only";
      EXPECT_FALSE(p.prefs().HasKey(PrefKeys::PENDING_AD_REWARD));
    }
    p.prefs().Save();
  }
}

// The ad reward's rule on the server's day and the device's clock.
TEST(RewardedVideo, TheDailyGemsFollowTheServerDayWhateverTheDeviceClockSays) {
  TempDir dir;
  PreferenceStore prefs(dir.path(), false);
  const std::int64_t now = 1'800'000'000;
  const std::int32_t noon = 20'000 * DAY + 12 * 3600;
  struct Case {
    const char* what;
    std::int32_t server_time;
    std::int64_t device_time;
    int gems;
  };
  for (const Case& c : {
           Case{"the first ad of a server day", noon, now, 10},
           Case{"a second one that day", noon + 60, now + 60, 0},
           Case{"the device clock a day ahead", noon + 120, now + DAY, 0},
           Case{"the device clock a day back", noon + 180, now - DAY, 0},
           Case{"the server clock unknown", 0, now, 0},
           Case{"the next server day", noon + DAY, now + DAY, 10},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MainMenuScript::PrestigeReward(prefs, c.server_time, c.device_time), c.gems);
  }
  // Every ad extends the boost by half an hour from where it stands, never past 3 hours ahead.
  prefs.DeleteKey(PrefKeys::BOOST_PRESTIGE_TIME);
  MainMenuScript::PrestigeReward(prefs, noon, now);
  EXPECT_EQ(prefs.GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0), now + 1800);
  for (int i = 0; i < 8; ++i)
    MainMenuScript::PrestigeReward(prefs, noon, now);
  EXPECT_EQ(prefs.GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0), now + 10800);
}

}  // namespace
}  // namespace vantrel::testing
