// Ads on the game-wide state: the advertising service and its events, the ads mode, the pacing
// of interstitials between races, rewarded videos and the curtain shown while an ad loads. The
// routines run on the game-wide object, so an ad started in one scene outlives the change.
#include <algorithm>
#include <cstdlib>

#include "online/server_data.h"
#include "platform/ads/house_ad_service.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// Trailing text is ignored, so "5s" gives 5. Text without a leading number, a negative value, NaN,
// or 3600 and above gives the fallback; 0 is accepted.
double SettingSeconds(const Settings& settings, std::string_view name, double fallback) {
  const std::string& text = settings.Get(name);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return end != text.c_str() && v >= 0.0 && v < 3600.0 ? v : fallback;
}

// Our own promotions, each of a feature of the game, drawn with its art.
std::vector<HouseAdCreative> Promotions() {
  auto frames = [](int skin) {
    std::string c = "character" + std::to_string(skin);
    return std::vector<std::string>{c + "/rope/animation1", c + "/rope/animation2",
                                    c + "/fly/animation1", c + "/fly/animation2"};
  };
  return {
      {"RACE THE WORLD", "Swing past the ghosts of real players and climb the leagues!", frames(10),
       "Rope3/rope3", "League5"},
      {"TWELVE ROPES", "Upgrade your rope's speed, reach and grip to win more races.", frames(2),
       "Rope7/rope7", "Rope7/rope7display"},
      {"OPEN CHESTS", "Every win fills a chest slot with coins and rope cards.", frames(5),
       "Rope1/rope1", "UI/Menu/chest"},
      {"BUILD YOUR MAP", "Turn any picture into a level and share it with your friends.", frames(8),
       "Rope5/rope5", "UI/Race/star"},
  };
}

GameObject* CurtainText(GameObject* curtain) {
  return curtain ? curtain->FindChild("Text") : nullptr;
}

}  // namespace

void GameData::InitAds() {
  Log::Line("InitAds");
  const Settings& settings = app().settings();
  HouseAdOptions options;
  options.fill = HouseAdOptions::ParseFill(settings.Get(GameSettings::ADS_FILL));
  options.load_seconds = SettingSeconds(settings, GameSettings::ADS_LOAD_SECONDS, 1.0);
  options.interstitial_seconds =
      SettingSeconds(settings, GameSettings::ADS_INTERSTITIAL_SECONDS, 5.0);
  options.rewarded_seconds = SettingSeconds(settings, GameSettings::ADS_VIDEO_SECONDS, 15.0);
  options.creatives = Promotions();
  options.panel_sprite = "UI/Race/board";
  options.button_sprite = "UI/Race/row";
  options.backdrop_sprite = "UI/Menu/backdrop";
  GameObject* canvas = game_object().FindChild("Canvas");
  // Without a canvas the method stops before the service is made; LoadInterstitialAd, LoadRewardAd
  // and RequestBanner test for that and load nothing.
  if (!canvas) {
    Log::Line("InitAds: no canvas for the ads");
    return;
  }
  _ad_service = std::make_unique<HouseAdService>(app(), *canvas, std::move(options));
  _ad_service->Initialize(settings.Get(GameSettings::ADS_APP_ID));

  // The same video object serves one rewarded ad after another, so these handlers are set once and
  // the flags must be reset for each showing.
  _rewardBasedVideo = &_ad_service->RewardedVideo();
  RewardBasedVideoAd& video = *_rewardBasedVideo;
  video.OnAdLoaded = [] { Log::Line("HandleRewardBasedVideoLoaded event received"); };
  video.OnAdFailedToLoad = [this](const std::string& message) {
    Log::Line("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    // Lets ShowRewardAdRoutine ask for another load, which it does only while this is false.
    _reward_ad_ready = false;
  };
  video.OnAdOpening = [this] {
    Log::Line("HandleRewardBasedVideoOpened event received");
    _reward_ad_opened = true;
    // A new showing may earn again; without this the guard in OnAdRewarded would refuse the videos
    // after the first.
    _reward_ad_earned = false;
  };
  video.OnAdStarted = [] { Log::Line("HandleRewardBasedVideoStarted event received"); };
  video.OnAdRewarded = [this](const AdReward& reward) {
    Log::Line("HandleRewardBasedVideoRewarded event received for " + std::to_string(reward.amount) +
              " " + reward.type);
    if (_reward_ad_earned) return;  // one reward per video
    _reward_ad_earned = true;
    // Noted on disk before anything is paid: a game stopped now pays it on its next run.
    PreferenceStore& prefs = app().prefs();
    prefs.SetInt(PrefKeys::PENDING_AD_REWARD, 1);
    prefs.SetInt(PrefKeys::PENDING_AD_COINS, _reward_ad_coins);
    prefs.SetInt(PrefKeys::PENDING_AD_GEMS, _reward_ad_gems);
    prefs.Save();
    _received_reward = true;
  };
  video.OnAdClosed = [this] {
    Log::Line("HandleRewardBasedVideoClosed event received");
    _reward_ad_ready = false;
    // An earned reward keeps its amounts through the close; only a video that opened and earned
    // nothing is marked Skipped.
    if (_reward_ad_opened && !_reward_ad_earned) {
      // Closed before its end: what it promised is not paid.
      _reward_ad_outcome = RewardAdOutcome::Skipped;
      _reward_ad_coins = 0;
      _reward_ad_gems = 0;
    }
    _reward_ad_opened = false;
  };
  video.OnAdLeavingApplication = [] {
    Log::Line("HandleRewardBasedVideoLeftApplication event received");
  };
  RestorePendingReward();
}

// Brings back into memory a reward that OnAdRewarded saved. The stored flag is left at 1 here, so
// a run that stops before it is cleared finds the reward again.
void GameData::RestorePendingReward() {
  PreferenceStore& prefs = app().prefs();
  if (prefs.GetInt(PrefKeys::PENDING_AD_REWARD, 0) != 1) return;
  Log::Line("A rewarded ad's payout waits from the last run");
  _received_reward = true;
  _reward_ad_coins = prefs.GetInt(PrefKeys::PENDING_AD_COINS, 0);
  _reward_ad_gems = prefs.GetInt(PrefKeys::PENDING_AD_GEMS, 0);
}

// Aggressive needs both times known and a first recorded time later than the server's: with t =
// 1000, f = 2000 gives Aggressive and f = 900 gives Normal. A 0 on either side counts as unknown
// and gives Normal.
GameData::AdsMode GameData::GetAdsMode() {
  int f = app().prefs().GetInt(PrefKeys::FIRST_TIME_RECORDED, 0);
  int t = _server_data ? _server_data->AgressiveAdsTime() : 0;
  return f != 0 && t != 0 && t < f ? AdsMode::Aggressive : AdsMode::Normal;
}

void GameData::RecordFirstTime() {
  PreferenceStore& prefs = app().prefs();
  if (prefs.GetInt(PrefKeys::FIRST_TIME_RECORDED, 0) != 0) return;
  std::int32_t now = ServerTime();
  // ServerTime gives 0 while there is no server data; nothing is written then, so a later call can
  // still record the real time.
  if (now != 0) prefs.SetInt(PrefKeys::FIRST_TIME_RECORDED, now);
}

// Decides and books in one step: a true result stores the current playing time as the last ad's,
// so ask only when an ad will follow. A reward ad in progress, or a PLAYED_MULTIPLAYER of 0, rules
// it out.
bool GameData::InterstitialDue(const std::string& leaving) {
  PreferenceStore& prefs = app().prefs();
  if (_running_reward_ad || prefs.GetInt(PrefKeys::PLAYED_MULTIPLAYER, 0) == 0) return false;
  int s = prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0);
  // The gap is 10 seconds of play in aggressive mode, otherwise 60 below three hours of play and
  // 90 from then on. In normal mode at s = 7200 with the last ad at 7150, only 50 have passed and
  // none is due; with the last at 7140 one is.
  int interval = GetAdsMode() == AdsMode::Aggressive ? 10 : s < 10800 ? 60 : 90;
  if (s < interval || leaving != "MainScene") return false;
  if (s - prefs.GetInt(PrefKeys::LAST_AD_SECONDS, 0) < interval) return false;
  prefs.SetInt(PrefKeys::LAST_AD_SECONDS, s);
  return true;
}

void GameData::LoadInterstitialAd() {
  Log::Line("Loading Interstitial Ad");
  if (!_ad_service) return;
  _interstitial_ad.reset();
  _interstitial_ad =
      _ad_service->CreateInterstitial(app().settings().Get(GameSettings::ADS_INTERSTITIAL_ID));
  InterstitialAd& ad = *_interstitial_ad;
  ad.OnAdLoaded = [] { Log::Line("HandleOnAdLoaded event received"); };
  ad.OnAdFailedToLoad = [this](const std::string& message) {
    Log::Line("HandleFailedToReceiveAd event received with message: " + message);
    _interstitial_ad_showing = false;
    _interstitial_ad_ready = false;
  };
  ad.OnAdOpening = [] { Log::Line("HandleAdOpened event received"); };
  ad.OnAdClosed = [this] {
    Log::Line("HandleAdClosed event received");
    _interstitial_ad_showing = false;
    _interstitial_ad_ready = false;
  };
  ad.OnAdLeavingApplication = [this] {
    Log::Line("HandleAdLeavingApplication event received");
    _interstitial_ad_showing = false;
  };
  AdRequest request{{TEST_DEVIDE()}};
  // Set before LoadAd, so a failure reported during that call is not overwritten. It means a load
  // was asked for, not that an ad has arrived: IsLoaded tells that.
  _interstitial_ad_ready = true;
  ad.LoadAd(request);
}

namespace {

// Starts transparent, and the callers' loops then fade it in. The group and the label are
// optional: a curtain without them is still activated.
void ShowCurtain(GameObject* curtain, const std::string& text) {
  if (!curtain) return;
  curtain->SetActive(true);
  if (auto* group = curtain->GetComponent<CanvasGroup>()) group->alpha = 0.0f;
  if (GameObject* t = CurtainText(curtain))
    if (auto* label = t->GetComponent<Text>()) label->text = text;
}

// A negative step lowers the curtain. The clamp makes it land on exactly 0, where the closing
// loops stop.
void RaiseCurtain(GameObject* curtain, float step) {
  auto* group = curtain ? curtain->GetComponent<CanvasGroup>() : nullptr;
  if (group) group->alpha = std::clamp(group->alpha + step, 0.0f, 1.0f);
}

// No curtain or no group counts as alpha 0, so the closing loops end at once instead of waiting
// for a fade that cannot happen.
float CurtainAlpha(GameObject* curtain) {
  auto* group = curtain ? curtain->GetComponent<CanvasGroup>() : nullptr;
  return group ? group->alpha : 0.0f;
}

}  // namespace

// Fades in the curtain while the ad loads, shows the ad once it is ready, repeats this once in
// aggressive mode, then fades out. The loops have time limits, so a load that fails does not hold
// the curtain up.
Routine GameData::ShowInterstitialAd() {
  Log::Line("ShowInterstitialAd");
  LoadInterstitialAd();
  bool second = GetAdsMode() == AdsMode::Aggressive;
  // The unscaled clock: a paused race does not hold an ad back, and headless runs are exact.
  auto now = [this] { return app().time().unscaled_time; };
  double start = now();
  GameObject* curtain = _interstitial_ad_transform;
  ShowCurtain(curtain, "Loading Ad...\nThanks for playing for free!");
  while (now() - start < INTERSTITIAL_WAIT_SECONDS) {
    RaiseCurtain(curtain, CURTAIN_ALPHA_STEP);
    if (now() - start >= INTERSTITIAL_FIRST_SHOW_SECONDS && _interstitial_ad &&
        _interstitial_ad->IsLoaded()) {
      Log::Line("Showing Interstitial Ad");
      // Set before Show, so that a close event raised inside the call still ends up clearing it.
      _interstitial_ad_showing = true;
      _interstitial_ad->Show();
      break;
    }
    co_await NextFrame();
  }
  if (second) {
    Log::Line("Showing 2nd Ad");
    start = now();
    // OnAdClosed clears the flag; the limit covers an ad whose close event does not come. If no
    // first ad was shown, the wait ends at once.
    while (_interstitial_ad_showing && now() - start < SECOND_AD_WAIT_SECONDS)
      co_await NextFrame();
    _interstitial_ad_showing = false;
    LoadInterstitialAd();
    while (now() - start < INTERSTITIAL_WAIT_SECONDS) {
      RaiseCurtain(curtain, CURTAIN_ALPHA_STEP);
      if (now() - start >= SECOND_AD_SHOW_SECONDS && _interstitial_ad &&
          _interstitial_ad->IsLoaded()) {
        Log::Line("Showing Interstitial Ad2");
        _interstitial_ad_showing = true;
        _interstitial_ad->Show();
        break;
      }
      co_await NextFrame();
    }
  }
  while (CurtainAlpha(curtain) > 0.0f) {
    RaiseCurtain(curtain, -CURTAIN_ALPHA_STEP);
    co_await NextFrame();
  }
  if (curtain) curtain->SetActive(false);
}

bool GameData::RewardAdLoaded() const {
  return _rewardBasedVideo && _rewardBasedVideo->IsLoaded();
}

// May be called each frame: ShowRewardAdRoutine does so while no video is ready, and the time
// check turns that into spaced attempts. The time is noted before the other checks, so a call that
// loads nothing counts as an attempt too.
void GameData::LoadRewardAd() {
  int now = static_cast<int>(DeviceTime());
  if (now - _last_time_tryed_loading_rewarded_ad < REWARD_AD_RETRY_SECONDS) return;
  _last_time_tryed_loading_rewarded_ad = now;
  // _reward_ad_ready is true from the request until a failure or a close, so a pending load is not
  // asked for twice.
  if (!_rewardBasedVideo || _rewardBasedVideo->IsLoaded() || _reward_ad_ready) return;
  AdRequest request{{TEST_DEVIDE()}};
  _reward_ad_ready = true;
  _rewardBasedVideo->LoadAd(request, app().settings().Get(GameSettings::ADS_REWARDED_ID));
}

// _reward_ad_coins and _reward_ad_gems must hold the promised amounts before the video is earned:
// nothing here sets them, and OnAdRewarded saves what it finds. While _running_reward_ad is set,
// InterstitialDue answers false.
void GameData::ShowRewardAd() {
  _running_reward_ad = true;
  _reward_ad_outcome = RewardAdOutcome::None;
  ShowCurtain(_interstitial_ad_transform, "Loading Ad...");
  Log::Line("Loading Reward Ad");
  LoadRewardAd();
  StartRoutine(ShowRewardAdRoutine(), "ShowRewardAdRoutine");
}

Routine GameData::ShowRewardAdRoutine() {
  auto now = [this] { return app().time().unscaled_time; };
  double start = now();
  GameObject* curtain = _interstitial_ad_transform;
  if (curtain) {
    curtain->SetActive(true);
    if (auto* group = curtain->GetComponent<CanvasGroup>()) group->alpha = 0.0f;
  }
  bool shown = false;
  while (now() - start < REWARD_AD_WAIT_SECONDS) {
    RaiseCurtain(curtain, CURTAIN_ALPHA_STEP);
    if (now() - start >= REWARD_AD_SHOW_SECONDS && RewardAdLoaded()) {
      Log::Line("Showing Reward Ad");
      _rewardBasedVideo->Show();
      shown = true;
      break;
    }
    // A load that failed is tried again, at most every few seconds.
    if (!_reward_ad_ready && !RewardAdLoaded()) LoadRewardAd();
    co_await NextFrame();
  }
  // The amounts go back to 0 so that a promise without a video is not left standing.
  if (!shown) {
    Log::Line("No reward ad could be shown");
    _reward_ad_outcome = RewardAdOutcome::NotShown;
    _reward_ad_coins = 0;
    _reward_ad_gems = 0;
  }
  while (CurtainAlpha(curtain) > 0.0f) {
    RaiseCurtain(curtain, -CURTAIN_ALPHA_STEP);
    co_await NextFrame();
  }
  if (curtain) curtain->SetActive(false);
  _running_reward_ad = false;
}

// Null is a normal answer: banners are made only in aggressive mode and after the tutorial. The
// caller owns the result, and since two handlers capture this object, the banner must not outlive
// it.
std::unique_ptr<BannerView> GameData::RequestBanner(int width) {
  if (!_ad_service || GetAdsMode() != AdsMode::Aggressive ||
      app().prefs().GetInt(PrefKeys::FINISHED_TUTORIAL, 0) != 1) {
    return nullptr;
  }
  Log::Line("Loading Banner ads width = " + std::to_string(width));
  std::unique_ptr<BannerView> banner =
      _ad_service->CreateBanner(app().settings().Get(GameSettings::ADS_BANNER_ID), width);
  banner->OnAdLoaded = [this] {
    AnalyticsEvent(AnalyticsType::Complete, "BannerAdLoaded", "", 0);
    Log::Line("HandleAdLoaded");
  };
  banner->OnAdFailedToLoad = [this](const std::string& message) {
    AnalyticsEvent(AnalyticsType::Complete, "BannerAdFailedToLoad", "", 0);
    Log::Line("HandleAdFailedToLoad " + message);
  };
  banner->OnAdOpened = [] { Log::Line("HandleAdOpened"); };
  banner->OnAdClosed = [] { Log::Line("HandleAdClosed"); };
  banner->OnAdLeavingApplication = [] { Log::Line("HandleAdLeftApplication"); };
  banner->LoadAd(AdRequest{{TEST_DEVIDE()}});
  return banner;
}

}  // namespace vantrel
