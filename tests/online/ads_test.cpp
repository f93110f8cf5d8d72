// Ads on the game-wide state: the ads mode from the operators' settings, the pacing of
// interstitials by race time, the interstitial shown in the fade on the way back from a race,
// and the aggressive mode's banner over the race.
#include <gtest/gtest.h>

#include "online/server_data.h"
#include "platform/ads/house_ad_service.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/renderer.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "race/game_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// The operators' date after which new players get the aggressive mode.
void SetAggressiveAdsTime(GameData& g, int time) {
  // Replaces the whole record, so every other setting goes back to its default and a second call
  // in the same test simply overwrites the earlier date.
  ServerData& s = *g._server_data;
  s._server_data_db = ServerDataDB{};
  s._server_data_db->aggressive_ads_time = time;
  s._last_received_server_data = 1.0f;
}

// A headless game opened on the main menu with no backend, so the operators' settings are whatever
// a test writes through SetAggressiveAdsTime. The accessors go through the game on each call and
// keep no pointers of their own, which lets them be used across scene loads.
struct Player {
  // Short ads: the pacing around them is what these tests look at.
  Player()
      : game(HeadlessGame::Options{{},
                                   "MainMenuScene",
                                   "offline",
                                   {"ads_interstitial_seconds=1", "ads_load_seconds=0.5"}}) {
    game.Frames(1);
    PreferenceStore& prefs = game.app().prefs();
    // Policy agreed, name changed and tutorial finished: the state of a player who is past the
    // first-run steps.
    prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
  }
  GameData& g() { return game.game_data(); }
  PreferenceStore& prefs() { return game.app().prefs(); }
  // The cast is unchecked: it holds only while the game under test runs on the house ad service.
  HouseAdService& ads() { return static_cast<HouseAdService&>(*g()._ad_service); }
  GameObject* Find(const char* path) { return game.app().scenes().Find(path); }
  // Into a race and straight back, as a player leaving from the pause menu does.
  void RaceAndLeave() {
    // The helper has to return void because ASSERT_TRUE leaves it with a plain return. It ends as
    // soon as the exit is asked for, so callers wait for InMenu, or for the ad, themselves.
    g()._game_mode = GameData::GameMode::TimeTrial;
    g()._level = 2;
    g().LoadScene("MainScene");
    ASSERT_TRUE(game.FramesUntil([] { return GameScript::_game_script != nullptr; }));
    // The race's entry has swiped in (a load during a fade skips the fade, and its ad).
    ASSERT_TRUE(game.FramesUntil([this] { return !g()._is_fading; }));
    game.Frames(30);
    GameScript::_game_script->ExitToMenu();
  }
  bool InMenu() { return game.app().scenes().active_scene().name() == "MainMenuScene"; }
  HeadlessGame game;
};

// Aggressive needs an operators' date that is set and a first play strictly after it. The pair
// 2000 and 0 stays normal although 2000 is the larger, because a date of 0 means none; 1000 and
// 1000 stays normal because equal is not after.
TEST(AdsMode, AggressiveOnlyForPlayersWhoFirstPlayedAfterTheOperatorsDate) {
  Player p;
  struct Case {
    int first_played;
    int operators_date;
    GameData::AdsMode mode;
  };
  for (const Case& c :
       {Case{0, 0, GameData::AdsMode::Normal}, Case{2000, 0, GameData::AdsMode::Normal},
        Case{0, 1000, GameData::AdsMode::Normal}, Case{2000, 1000, GameData::AdsMode::Aggressive},
        Case{1000, 1000, GameData::AdsMode::Normal}, Case{500, 1000, GameData::AdsMode::Normal}}) {
    SCOPED_TRACE(std::to_string(c.first_played) + " " + std::to_string(c.operators_date));
    p.prefs().SetInt(PrefKeys::FIRST_TIME_RECORDED, c.first_played);
    SetAggressiveAdsTime(p.g(), c.operators_date);
    EXPECT_EQ(p.g().GetAdsMode(), c.mode);
  }
}

// InterstitialDue is more than a question: a yes also books the ad by writing the seconds played
// into LAST_AD_SECONDS. Each case therefore checks both the answer and what the preference holds
// afterwards.
TEST(InterstitialPacing, DueByRaceTimeOnlyOnTheWayBackFromARace) {
  Player p;
  struct Case {
    const char* what;
    int seconds_played;
    int last_ad;
    bool aggressive;
    bool played_multiplayer;
    const char* leaving;
    bool due;
  };
  // The cases sit on both sides of each limit. The normal gap is 60 seconds (120 - 60 is due, 119
  // - 60 is not), it has grown to 90 by three hours of play (10890 - 10800 is due, 10889 is not),
  // and the aggressive mode needs 10 (20 - 10 is due, 19 - 10 is not).
  for (const Case& c : {
           Case{"59 s of play", 59, 0, false, true, "MainScene", false},
           Case{"a minute of play", 60, 0, false, true, "MainScene", true},
           Case{"59 s since the last", 119, 60, false, true, "MainScene", false},
           Case{"a minute since the last", 120, 60, false, true, "MainScene", true},
           Case{"leaving the menu", 600, 0, false, true, "MainMenuScene", false},
           Case{"before any rated race", 600, 0, false, false, "MainScene", false},
           Case{"three hours: 89 s", 10889, 10800, false, true, "MainScene", false},
           Case{"three hours: 90 s", 10890, 10800, false, true, "MainScene", true},
           Case{"aggressive: 10 s", 20, 10, true, true, "MainScene", true},
           Case{"aggressive: 9 s", 19, 10, true, true, "MainScene", false},
       }) {
    SCOPED_TRACE(c.what);
    // One player serves all cases, so each writes every value the answer depends on; a due case
    // before it has moved LAST_AD_SECONDS.
    p.prefs().SetInt(PrefKeys::SECONDS_PLAYED, c.seconds_played);
    p.prefs().SetInt(PrefKeys::LAST_AD_SECONDS, c.last_ad);
    p.prefs().SetInt(PrefKeys::PLAYED_MULTIPLAYER, c.played_multiplayer ? 1 : 0);
    p.prefs().SetInt(PrefKeys::FIRST_TIME_RECORDED, 2000);
    // With the first play fixed at 2000, a date of 1000 gives the aggressive mode and 0 the normal
    // one.
    SetAggressiveAdsTime(p.g(), c.aggressive ? 1000 : 0);
    EXPECT_EQ(p.g().InterstitialDue(c.leaving), c.due);
    // After a yes at 120 seconds the preference reads 120; after a no at 119 it still reads 60.
    EXPECT_EQ(p.prefs().GetInt(PrefKeys::LAST_AD_SECONDS, 0), c.due ? c.seconds_played : c.last_ad);
  }
  // Never while a rewarded video runs.
  p.prefs().SetInt(PrefKeys::LAST_AD_SECONDS, 0);
  // The last case left 19 seconds played in the aggressive mode, so with the last ad back at 0 the
  // gap of 19 is past the 10 needed. Only the running reward video can make the answer no.
  p.g()._running_reward_ad = true;
  EXPECT_FALSE(p.g().InterstitialDue("MainScene"));
}

TEST(Interstitial, ComesInTheFadeBackFromARaceAndTheMenuWaitsBehindIt) {
  Player p;
  LogCapture log;
  // With no ad booked yet the last one counts as 0, so 61 seconds of play are just past the normal
  // minute.
  p.prefs().SetInt(PrefKeys::PLAYED_MULTIPLAYER, 1);
  p.prefs().SetInt(PrefKeys::SECONDS_PLAYED, 61);
  p.RaceAndLeave();
  // The curtain first, then the ad from three seconds on; the menu comes up behind it.
  ASSERT_TRUE(
      p.game.FramesUntil([&] { return p.Find("GameData/Canvas/InterstitialAd")->active_self(); }));
  // The ad is booked by the time its curtain is up, before the wait for the service to show
  // anything.
  EXPECT_TRUE(p.g()._showed_ad);
  // Compared with the live counter and not with 61, so the check holds even if the race adds
  // seconds of its own.
  EXPECT_EQ(p.prefs().GetInt(PrefKeys::LAST_AD_SECONDS, 0),
            p.prefs().GetInt(PrefKeys::SECONDS_PLAYED, 0));
  ASSERT_TRUE(p.game.FramesUntil([&] { return p.ads().IsShowingAd(); }, 30.0));
  EXPECT_TRUE(log.Contains("Showing Interstitial Ad"));
  EXPECT_TRUE(p.g()._interstitial_ad_showing);
  // The menu loads while the ad is still up; the ad does not hold back the scene change.
  ASSERT_TRUE(p.game.FramesUntil([&] { return p.InMenu(); }));
  // CloseControl gives the label of the way out, empty during the countdown. This has to be read
  // right after the menu arrives, since the ad is set to a single second.
  EXPECT_EQ(p.ads().CloseControl(), "") << "no way out before its countdown";
  ASSERT_TRUE(p.game.FramesUntil([&] { return p.ads().CloseControl() == "Close"; }, 30.0));
  p.Find("GameData/Canvas/HouseAd/Close")->GetComponent<Button>()->Press();
  // Closing takes a few frames to clear the service, the flag and the curtain together.
  p.game.Frames(5);
  EXPECT_FALSE(p.ads().IsShowingAd());
  EXPECT_FALSE(p.g()._interstitial_ad_showing);
  EXPECT_FALSE(p.Find("GameData/Canvas/InterstitialAd")->active_self());
  EXPECT_FALSE(log.Contains("Showing 2nd Ad")) << "one ad in the normal mode";

  // A race straight after is too soon for the next one.
  p.game.Frames(60);
  p.RaceAndLeave();
  ASSERT_TRUE(p.game.FramesUntil([&] { return p.InMenu(); }));
  // The flag speaks of the latest trip only: it was true after the first race and is false again
  // here.
  EXPECT_FALSE(p.g()._showed_ad);
  EXPECT_FALSE(p.ads().IsShowingAd());
}

// The banner belongs to the race and the two interstitials to the way back, so the test walks
// through one race in that order and then loads another in the normal mode.
TEST(Interstitial, TheAggressiveModeShowsTwoAndABannerOverTheRace) {
  Player p;
  LogCapture log;
  p.prefs().SetInt(PrefKeys::PLAYED_MULTIPLAYER, 1);
  p.prefs().SetInt(PrefKeys::SECONDS_PLAYED, 61);
  p.prefs().SetInt(PrefKeys::FIRST_TIME_RECORDED, 2000);
  SetAggressiveAdsTime(p.g(), 1000);
  p.g()._game_mode = GameData::GameMode::TimeTrial;
  p.g()._level = 2;
  p.g().LoadScene("MainScene");
  ASSERT_TRUE(p.game.FramesUntil([] { return GameScript::_game_script != nullptr; }));
  // The view is null until the race makes it, hence the pointer check before IsShown in every
  // poll.
  ASSERT_TRUE(p.game.FramesUntil([] {
    return GameScript::_game_script->_bannerView &&
           GameScript::_game_script->_bannerView->IsShown();
  }));
  EXPECT_TRUE(log.Contains("HandleAdLoaded"));
  // The race keeps the banner's strip clear: its clock moves below it.
  GameScript& race = *GameScript::_game_script;
  ASSERT_TRUE(p.game.FramesUntil([&] {
    GameObject* place = race._canvas->Find("BannerPlace");
    return place && place->active_self();
  }));
  // One more frame lets the layout take in the new place before the clock is measured.
  p.game.Frames(1);
  Vec2 strip = race._bannerView->SizeInPixels();
  const RectTransform* clock = race._canvas->Find("RaceClock")->GetComponent<RectTransform>();
  // The rect's max corner is its upper edge, and screen y grows upwards. On a screen 720 high with
  // a strip of 50, the clock's top may reach 670 at most.
  float clock_top = clock->to_screen().Apply(clock->rect().max()).y;
  EXPECT_LE(clock_top, static_cast<float>(p.game.app().renderer().screen_height()) - strip.y);
  EXPECT_FALSE(p.g()._showed_ad) << "never on the way into a race";
  EXPECT_FALSE(p.Find("GameData/Canvas/InterstitialAd")->active_self());
  // Leaving during the entry fade would skip the fade back and its ads, so it has to be over
  // first.
  ASSERT_TRUE(p.game.FramesUntil([&] { return !p.g()._is_fading; }));
  GameScript::_game_script->ExitToMenu();
  p.game.Frames(2);
  GameObject* canvas = p.Find("GameData/Canvas");
  // The banner is looked for by the start of its name among the canvas's direct children, because
  // the race that held the view is being left.
  for (std::size_t i = 0; i < canvas->child_count(); ++i)
    EXPECT_FALSE(canvas->child(i).name().starts_with("HouseBanner")) << "gone with the race";
  // Each round waits out one ad's countdown and presses its button. The first press brings up the
  // second ad, and only the second press lets the curtain go.
  for (const char* showing : {"Showing Interstitial Ad", "Showing Interstitial Ad2"}) {
    SCOPED_TRACE(showing);
    ASSERT_TRUE(p.game.FramesUntil([&] { return p.ads().CloseControl() == "Close"; }, 30.0));
    EXPECT_TRUE(log.Contains(showing));
    p.Find("GameData/Canvas/HouseAd/Close")->GetComponent<Button>()->Press();
    p.game.Frames(5);
  }
  EXPECT_TRUE(log.Contains("Showing 2nd Ad"));
  ASSERT_TRUE(
      p.game.FramesUntil([&] { return !p.Find("GameData/Canvas/InterstitialAd")->active_self(); }));
  EXPECT_TRUE(p.InMenu());

  // The normal mode has no banner.
  SetAggressiveAdsTime(p.g(), 0);
  p.g().LoadScene("MainScene");
  ASSERT_TRUE(p.game.FramesUntil([] { return GameScript::_game_script != nullptr; }));
  // Waits well past the half-second ad load, so that a null view means no banner was made and not
  // that it is still on its way.
  p.game.Frames(120);
  EXPECT_EQ(GameScript::_game_script->_bannerView, nullptr);
}

}  // namespace
}  // namespace vantrel::testing
