// The house ad service keeps the contract of an ad network: loads answer later as the fill says,
// events come on later frames in their order, and a rewarded video pays only when it ran to its
// end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/house_ad_service.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Owns an app with a canvas and a house ad service on it. Loads take 0.5 s here, so a test can
// look at 0.4 s and 0.6 s to see both sides.
struct AdsApp {
  explicit AdsApp(HouseAdOptions::Fill fill, std::string app_id = "test-app") {
    AppOptions o;
    o.headless = true;
    o.data_dir = dir.path();
    app = std::make_unique<App>(o);
    GameObject& canvas = app->scenes().active_scene().CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    HouseAdOptions options;
    options.fill = fill;
    options.load_seconds = 0.5;
    options.interstitial_seconds = 1.0;
    options.rewarded_seconds = 2.0;
    options.creatives = {{"TITLE", "line", {"a/1", "a/2"}, "rope", "prop"}};
    ads = std::make_unique<HouseAdService>(*app, canvas, options);
    ads->Initialize(app_id);
  }
  // Frames of 1/60 s, each delivering what is due.
  void Seconds(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, so 1.9 s gives 114 frames even if
    // the product falls a hair short.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
      app->RunFrames(1);
      // No other code here calls Update, so a test has to go through Seconds to see events due on
      // later frames.
      ads->Update();
    }
  }
  void Press(const char* control) {
    // Needs an ad on the screen. A failed ASSERT returns from this helper only, and the calling
    // test goes on.
    GameObject* button = ads->screen()->FindChild(control);
    ASSERT_TRUE(button && button->active_self()) << control;
    button->GetComponent<Button>()->Press();
  }
  // Members are destroyed in reverse order: the service goes before the app it was built on, and
  // the app before the folder with its data.
  TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<HouseAdService> ads;
};

// Writes a video's callbacks down as words, so one comparison checks both which events came and
// their order. The handlers keep a pointer to this object, so it must stay in place while they can
// still run.
struct Recorder {
  std::vector<std::string> events;
  void Watch(RewardBasedVideoAd& v) {
    v.OnAdLoaded = [this] { events.push_back("loaded"); };
    v.OnAdFailedToLoad = [this](const std::string& m) { events.push_back("failed: " + m); };
    v.OnAdOpening = [this] { events.push_back("opening"); };
    v.OnAdStarted = [this] { events.push_back("started"); };
    v.OnAdRewarded = [this](const AdReward&) { events.push_back("rewarded"); };
    v.OnAdClosed = [this] { events.push_back("closed"); };
  }
};

using Events = std::vector<std::string>;

TEST(HouseAds, LoadsAnswerLaterAsTheFillSays) {
  struct Case {
    HouseAdOptions::Fill fill;
    const char* app_id;
    const char* answer;
  };
  // The last case has a fill of Ok but an empty app id, so the id alone causes the failure.
  for (const Case& c : {Case{HouseAdOptions::Fill::Ok, "app", "loaded"},
                        Case{HouseAdOptions::Fill::NoFill, "app", "failed: No fill"},
                        Case{HouseAdOptions::Fill::Fail, "app", "failed: Network error"},
                        Case{HouseAdOptions::Fill::Ok, "", "failed: Ads are not initialised"}}) {
    SCOPED_TRACE(c.answer);
    AdsApp t(c.fill, c.app_id);
    Recorder r;
    r.Watch(t.ads->RewardedVideo());
    t.ads->RewardedVideo().LoadAd({}, "unit");
    EXPECT_TRUE(r.events.empty()) << "never from inside the call";
    t.Seconds(0.4);
    EXPECT_TRUE(r.events.empty());
    // Together with the 0.4 s above this makes 0.6 s, just past the 0.5 s load time.
    t.Seconds(0.2);
    EXPECT_EQ(r.events, Events{c.answer});
    EXPECT_EQ(t.ads->RewardedVideo().IsLoaded(), std::string(c.answer) == "loaded");
  }
}

TEST(HouseAds, ARewardedVideoPaysOnlyWhenItRanToItsEnd) {
  AdsApp t(HouseAdOptions::Fill::Ok);
  Recorder r;
  RewardBasedVideoAd& video = t.ads->RewardedVideo();
  r.Watch(video);
  video.Show();
  EXPECT_FALSE(t.ads->IsShowingAd()) << "nothing to show before a load";
  video.LoadAd({}, "unit");
  t.Seconds(0.6);
  video.Show();
  t.Seconds(0.1);
  EXPECT_EQ(r.events, (Events{"loaded", "opening", "started"}));
  EXPECT_EQ(t.ads->CloseControl(), "Skip");
  // About 1.1 s of the 2 s have run when Skip is pressed, so the video ends early.
  t.Seconds(1.0);
  t.Press("Skip");
  t.Seconds(0.1);
  EXPECT_EQ(r.events, (Events{"loaded", "opening", "started", "closed"})) << "skipped: no reward";
  EXPECT_FALSE(video.IsLoaded()) << "spent";

  r.events.clear();
  video.LoadAd({}, "unit");
  t.Seconds(0.6);
  video.Show();
  // 1.9 s stops just short of the 2 s video, and the 0.2 s below carries it past the end. The
  // reward arrives then, before Close is pressed.
  t.Seconds(1.9);
  EXPECT_EQ(t.ads->CloseControl(), "Skip");
  EXPECT_GT(t.ads->seconds_left(), 0.0);
  t.Seconds(0.2);
  EXPECT_EQ(t.ads->CloseControl(), "Close");
  EXPECT_EQ(r.events, (Events{"loaded", "opening", "started", "rewarded"}));
  t.Press("Close");
  t.Seconds(0.1);
  EXPECT_EQ(r.events, (Events{"loaded", "opening", "started", "rewarded", "closed"}));
  EXPECT_FALSE(t.ads->IsShowingAd());
}

TEST(HouseAds, AnInterstitialClosesOnlyAfterItsCountdownAndOneAdAtATime) {
  AdsApp t(HouseAdOptions::Fill::Ok);
  std::unique_ptr<InterstitialAd> first = t.ads->CreateInterstitial("unit");
  std::unique_ptr<InterstitialAd> second = t.ads->CreateInterstitial("unit");
  Events events;
  first->OnAdOpening = [&] { events.push_back("opening"); };
  first->OnAdClosed = [&] { events.push_back("closed"); };
  first->LoadAd({});
  second->LoadAd({});
  t.Seconds(0.6);
  first->Show();
  second->Show();  // one ad covers the screen at a time
  // Half of the 1 s countdown. The 0.6 s below brings it to 1.1 s, when Close can be pressed.
  t.Seconds(0.5);
  EXPECT_EQ(t.ads->CloseControl(), "") << "no way out yet";
  EXPECT_TRUE(second->IsLoaded()) << "still waiting for its turn";
  t.Seconds(0.6);
  t.Press("Close");
  t.Seconds(0.1);
  EXPECT_EQ(events, (Events{"opening", "closed"}));
  EXPECT_FALSE(first->IsLoaded());
  // An ad object gone while it loads never calls back.
  bool called = false;
  std::unique_ptr<InterstitialAd> gone = t.ads->CreateInterstitial("unit");
  gone->OnAdLoaded = [&] { called = true; };
  gone->LoadAd({});
  // The object dies before its 0.5 s load is due, and the full second that follows gives a late
  // answer time to show up.
  gone.reset();
  t.Seconds(1.0);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vantrel::testing
