#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vec2.h"

namespace vantrel {

// An advertising service as the game sees it: full-screen interstitials, rewarded videos and
// banners, each loaded asynchronously and reporting what happens through its events. Events
// arrive on the main thread, on a later frame than the call that caused them (never from inside
// LoadAd or Show). A network that pays for its ads can stand behind this interface; the desktop
// game has its own house ads (house_ad_service.h).

// What every request carries: the devices that must only ever get test ads.
struct AdRequest {
  std::vector<std::string> test_devices;
};

// What a rewarded video reports when it ran to its end.
struct AdReward {
  std::string type;
  double amount = 0.0;
};

// One interstitial: made for one load and one show, then destroyed (a new one for the next).
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Shows the loaded ad over everything; nothing when none is loaded.
  virtual void Show() = 0;
};

// The service's one rewarded-video instance: it lives as long as the service and loads, shows and
// loads again. OnAdRewarded comes only for a video watched to its end, before OnAdClosed.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpening;
  std::function<void()> OnAdStarted;
  std::function<void(const AdReward& reward)> OnAdRewarded;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;

  virtual void LoadAd(const AdRequest& request, const std::string& unit_id) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

// A strip along the top of the screen, shown as soon as it has loaded, until destroyed.
class BannerView {
 public:
  virtual ~BannerView() = default;
  std::function<void()> OnAdLoaded;
  std::function<void(const std::string& message)> OnAdFailedToLoad;
  std::function<void()> OnAdOpened;
  std::function<void()> OnAdClosed;
  std::function<void()> OnAdLeavingApplication;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsShown() const = 0;
  // The strip's width and height on the screen in pixels once it is shown and laid out (zero
  // before), for what must stay clear of it.
  virtual Vec2 SizeInPixels() const = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  // Once, before any ad; an empty app id leaves the service without ads (every load fails).
  virtual void Initialize(const std::string& app_id) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unit_id) = 0;
  virtual RewardBasedVideoAd& RewardedVideo() = 0;
  // `width` in interface units of a 1920-wide screen.
  virtual std::unique_ptr<BannerView> CreateBanner(const std::string& unit_id, int width) = 0;
  // Delivers what happened since the last frame; the owner calls it once per frame.
  virtual void Update() = 0;
  // True while an ad covers the screen.
  virtual bool IsShowingAd() const = 0;
};

}  // namespace vantrel
