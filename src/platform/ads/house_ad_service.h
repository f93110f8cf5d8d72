#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_service.h"

namespace vantrel {

class App;
class GameObject;

// One of our own promotions: a heading, a line, a character shown in turn from `frames` while
// it swings across the screen on a rope picture, and a prop picture it reaches for. Pictures are
// resource names.
struct HouseAdCreative {
  std::string title;
  std::string line;
  std::vector<std::string> frames;
  std::string rope;
  std::string prop;
};

struct HouseAdOptions {
  // How loads end: filled, no ad to give ("No fill"), or a failure of the network.
  enum class Fill { Ok, NoFill, Fail };
  static Fill ParseFill(const std::string& text);  // "ok", "nofill", "fail"; else Ok

  Fill fill = Fill::Ok;
  double load_seconds = 1.0;               // from a load to its answer
  double interstitial_seconds = 5.0;       // before an interstitial can be closed
  double rewarded_seconds = 15.0;          // the length of a rewarded video
  std::vector<HouseAdCreative> creatives;  // shown in turn; at least one
  std::string panel_sprite;                // the card behind the promotion (sliced)
  std::string button_sprite;               // the close and skip buttons (sliced)
  std::string backdrop_sprite;             // the full-screen picture behind everything
};

// The desktop game's advertising service: promotions of the game itself, behaving as a network's
// ads do. Loads answer after load_seconds (filled, or failed as `fill` says); a shown ad covers
// the screen under `overlay_parent` (an interface canvas that survives scene changes) with its
// countdown; an interstitial's close button appears when its countdown ends; a rewarded video can
// be skipped while it runs (no reward) and pays, by OnAdRewarded, only once it ran to its end,
// after which its close button appears. Banners are a strip at the top of the screen. Time is
// the app's unscaled frame clock, so a paused race does not stop an ad, and headless runs are
// exact. Main thread only; events are delivered by Update.
class HouseAdService : public AdService {
 public:
  HouseAdService(App& app, GameObject& overlay_parent, HouseAdOptions options);
  ~HouseAdService() override;

  void Initialize(const std::string& app_id) override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unit_id) override;
  RewardBasedVideoAd& RewardedVideo() override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& unit_id, int width) override;
  void Update() override;
  bool IsShowingAd() const override;

  HouseAdOptions& options() { return _options; }
  // The screen while an ad is up ("HouseAd" under the overlay parent), else null.
  GameObject* screen() const;
  // The seconds left of the ad on screen; 0 when none or its countdown ended.
  double seconds_left() const;
  // The control a player would tap now: "Close" once the ad may be closed, "Skip" while a
  // rewarded video runs; empty when no ad is up.
  std::string CloseControl() const;

  // Internal pieces shared with the ad objects of this file.
  struct Show;
  class Interstitial;
  class Rewarded;
  class Banner;
  using OwnerId = std::uint64_t;
  void Later(OwnerId owner, double delay, std::function<void()> event);
  void Forget(OwnerId owner);
  OwnerId NewOwner() { return ++_owners; }
  double now() const;
  // Starts a load for `owner`: after load_seconds, `filled` or `failed` with a message.
  void Load(OwnerId owner, std::function<void()> filled,
            std::function<void(const std::string&)> failed);
  // Puts an ad on the screen; false when another ad is up.
  bool Open(OwnerId owner, bool rewarded, std::function<void()> on_rewarded,
            std::function<void()> on_closed);
  GameObject& overlay_parent() { return _parent; }
  // Expires with the service, for the ad objects that may outlive it.
  std::weak_ptr<int> alive() const { return _alive; }
  const HouseAdCreative& NextCreative();
  App& app() { return _app; }

 private:
  void BuildScreen();
  void AnimateScreen();
  void CloseScreen(bool skipped);

  App& _app;
  GameObject& _parent;
  HouseAdOptions _options;
  bool _initialized = false;
  OwnerId _owners = 0;
  struct Pending {
    OwnerId owner;
    double due;
    std::function<void()> event;
  };
  std::vector<Pending> _pending;
  std::unique_ptr<Rewarded> _rewarded;
  std::unique_ptr<Show> _show;
  GameObject* _screen = nullptr;
  std::size_t _next_creative = 0;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace vantrel
