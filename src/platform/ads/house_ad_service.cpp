/*
 * Serves the game's own advertisements behind the AdService interface, with a plain delay in place
 * of a network load. Each ad object takes an owner id and queues its events under it through Load
 * and Later; Update runs those that are due, which moves the ad's state on and calls its handlers.
 * Showing a full-screen ad goes through Open, which fills one reused screen and admits one ad at a
 * time. AnimateScreen then counts it down, and CloseScreen queues the closing event. Nothing
 * loads, counts down or reports unless Update is called regularly.
 */
#include "platform/ads/house_ad_service.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vantrel {

namespace {

constexpr float PI = 3.14159265f;
constexpr Color GOLD{0.98f, 0.76f, 0.1f, 1.0f};
constexpr Color NIGHT{0.04f, 0.05f, 0.12f, 1.0f};
constexpr double FRAME_SECONDS = 0.18;  // the character's pictures, shown in turn
constexpr double SWING_SECONDS = 2.4;   // one swing there and back
constexpr float SWING_DEGREES = 38.0f;
constexpr float ROPE_LENGTH = 250.0f;

// Reuses a RectTransform the object already has and adds one otherwise. Both anchors are put on
// one point, so size is the plain width and height and does not stretch with the parent.
RectTransform& Rect(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size,
                    Vec2 pivot = {0.5f, 0.5f}) {
  auto* rt = o.GetComponent<RectTransform>();
  RectTransform& r = rt ? *rt : o.AddComponent<RectTransform>();
  r.anchor_min = r.anchor_max = anchor;
  r.pivot = pivot;
  r.anchored_position = position;
  r.size_delta = size;
  return r;
}

Text& Label(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
            float font_size, Color color) {
  GameObject& o = parent.CreateChild(std::move(name));
  Rect(o, anchor, position, size);
  auto& t = o.AddComponent<Text>();
  t.font_size = font_size;
  t.color = color;
  // The outline grows with the letters: 72 gives 4.5, 36 gives 2.25.
  t.outline_width = font_size / 16.0f;
  t.outline_color = NIGHT;
  t.wrap = true;
  return t;
}

GameObject& Picture(GameObject& parent, std::string name, const std::string& sprite, Vec2 anchor,
                    Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject& o = parent.CreateChild(std::move(name));
  Rect(o, anchor, position, size, pivot);
  auto& image = o.AddComponent<UIImage>();
  image.sprite = sprite;
  image.preserve_aspect = true;
  image.raycast_target = false;
  return o;
}

// The anchor doubles as the pivot, so the position is an inset from that corner: anchor {1, 1}
// with {-40, -40} puts the button's top right corner 40 units inside the parent's. The button
// starts hidden, and whoever runs the screen decides when it may be pressed.
GameObject& CloseButton(GameObject& parent, std::string name, const std::string& word,
                        const std::string& sprite, Vec2 anchor, Vec2 position, Vec2 size,
                        std::function<void()> pressed) {
  GameObject& o = parent.CreateChild(std::move(name));
  Rect(o, anchor, position, size, anchor);
  auto& image = o.AddComponent<UIImage>();
  image.sprite = sprite;
  image.type = UIImage::Type::Sliced;
  image.color = Color{0.85f, 0.88f, 0.95f, 1.0f};
  o.AddComponent<Button>().listeners.push_back(std::move(pressed));
  GameObject& label = o.CreateChild("Text");
  label.AddComponent<RectTransform>().Stretch();
  auto& t = label.AddComponent<Text>();
  t.text = word;
  t.font_size = size.y * 0.42f;
  t.outline_width = 2.0f;
  t.outline_color = NIGHT;
  o.SetActive(false);
  return o;
}

}  // namespace

// The match is exact, and any other text, the empty one included, means that loads succeed.
HouseAdOptions::Fill HouseAdOptions::ParseFill(const std::string& text) {
  if (text == "fail") return Fill::Fail;
  if (text == "nofill") return Fill::NoFill;
  return Fill::Ok;
}

// The ad on the screen now.
struct HouseAdService::Show {
  OwnerId owner = 0;
  bool rewarded = false;
  double start = 0.0;
  double length = 0.0;
  bool ended = false;  // the countdown ran out
  std::function<void()> on_rewarded;
  std::function<void()> on_closed;
};

namespace {

// Where a full-screen ad of either kind stands.
enum class AdState { Idle, Loading, Loaded, Showing, Used };

// Starts the load of `ad` (an interstitial or the rewarded video, which name their load events
// alike): its answer moves `state` on and reaches the ad's own handlers.
template <class Ad>
void LoadFullScreen(HouseAdService& service, HouseAdService::OwnerId id, Ad& ad, AdState& state) {
  state = AdState::Loading;
  service.Load(
      id,
      [&ad, &state] {
        state = AdState::Loaded;
        if (ad.OnAdLoaded) ad.OnAdLoaded();
      },
      [&ad, &state](const std::string& message) {
        state = AdState::Idle;
        if (ad.OnAdFailedToLoad) ad.OnAdFailedToLoad(message);
      });
}

}  // namespace

// Keeps a plain reference to the service and uses it in the destructor, so an interstitial must be
// destroyed before the service.
class HouseAdService::Interstitial : public InterstitialAd {
 public:
  Interstitial(HouseAdService& service) : _service(service), _id(service.NewOwner()) {}
  ~Interstitial() override { _service.Forget(_id); }

  void LoadAd(const AdRequest&) override {
    if (_state == State::Loading || _state == State::Showing) return;
    LoadFullScreen(_service, _id, *this, _state);
  }
  bool IsLoaded() const override { return _state == State::Loaded; }
  void Show() override {
    if (_state != State::Loaded) return;
    bool opened = _service.Open(_id, false, nullptr, [this] {
      _state = State::Used;
      if (OnAdClosed) OnAdClosed();
    });
    // Another ad has the screen. The state stays Loaded, so this one can still be shown later
    // without a new load.
    if (!opened) return;
    _state = State::Showing;
    // Queued rather than called, so the handler does not run inside Show.
    _service.Later(_id, 0.0, [this] {
      if (OnAdOpening) OnAdOpening();
    });
  }

 private:
  using State = AdState;
  HouseAdService& _service;
  OwnerId _id;
  State _state = State::Idle;
};

// One instance serves every rewarded video, going from Idle through Loading, Loaded and Showing
// back to Idle. A load asked for in any state but Idle is ignored and brings no event.
class HouseAdService::Rewarded : public RewardBasedVideoAd {
 public:
  explicit Rewarded(HouseAdService& service) : _service(service), _id(service.NewOwner()) {}
  ~Rewarded() override { _service.Forget(_id); }

  void LoadAd(const AdRequest&, const std::string&) override {
    if (_state != State::Idle) return;
    LoadFullScreen(_service, _id, *this, _state);
  }
  bool IsLoaded() const override { return _state == State::Loaded; }
  void Show() override {
    if (_state != State::Loaded) return;
    bool opened = _service.Open(
        _id, true,
        [this] {
          if (OnAdRewarded) OnAdRewarded(AdReward{"coins", 1.0});
        },
        [this] {
          // Watched or not, the video is spent: the next show needs a new load.
          _state = State::Idle;
          if (OnAdClosed) OnAdClosed();
        });
    if (!opened) return;
    _state = State::Showing;
    _service.Later(_id, 0.0, [this] {
      if (OnAdOpening) OnAdOpening();
      if (OnAdStarted) OnAdStarted();
    });
  }

 private:
  using State = AdState;
  HouseAdService& _service;
  OwnerId _id;
  State _state = State::Idle;
};

// May outlive the service, unlike the full-screen ads: _alive expires with the service and has to
// be checked before _service is used.
class HouseAdService::Banner : public BannerView {
 public:
  Banner(HouseAdService& service, int width)
      : _service(service), _alive(service.alive()), _id(service.NewOwner()), _width(width) {}
  ~Banner() override {
    // A banner kept past the service (the game closing) has nothing left to take down.
    if (_alive.expired()) return;
    _service.Forget(_id);
    if (!_strip) return;
    if (GameObject* strip = _service.overlay_parent().FindChild(_strip_name))
      _service.app().scenes().Destroy(*strip);
  }

  void LoadAd(const AdRequest&) override {
    // Ignored while a load runs or once the strip stands, so a banner builds at most one strip.
    if (_loading || _strip) return;
    _loading = true;
    _service.Load(
        _id,
        [this] {
          _loading = false;
          Build();
          if (OnAdLoaded) OnAdLoaded();
        },
        [this](const std::string& message) {
          _loading = false;
          if (OnAdFailedToLoad) OnAdFailedToLoad(message);
        });
  }
  bool IsShown() const override { return _strip != nullptr; }
  // Looks the strip up by name instead of following _strip, so a strip that has gone from the
  // parent gives a zero size.
  Vec2 SizeInPixels() const override {
    GameObject* strip =
        _strip && !_alive.expired() ? _service.overlay_parent().FindChild(_strip_name) : nullptr;
    auto* rect = strip ? strip->GetComponent<RectTransform>() : nullptr;
    return rect ? rect->ScreenSize() : Vec2{};
  }

 private:
  void Build() {
    const HouseAdCreative& c = _service.NextCreative();
    const HouseAdOptions& o = _service.options();
    // Narrower requests are widened to 200, which leaves the text 200 - 180 = 20 units; a width of
    // 1000 leaves it 820.
    float w = static_cast<float>(std::max(_width, 200));
    _strip_name = "HouseBanner" + std::to_string(_id);
    GameObject& strip = _service.overlay_parent().CreateChild(_strip_name);
    // Anchor and pivot are both the top centre, so the strip hangs 96 units down from the top
    // edge.
    Rect(strip, {0.5f, 1.0f}, {0, 0}, {w, 96}, {0.5f, 1.0f});
    auto& back = strip.AddComponent<UIImage>();
    back.sprite = o.panel_sprite;
    back.type = UIImage::Type::Sliced;
    back.raycast_target = false;
    if (!c.frames.empty()) {
      Picture(strip, "Character", c.frames.front(), {0, 0.5f}, {56, 0}, {70, 80});
    }
    // A strip holds one line: the promotion's heading.
    Text& t = Label(strip, "Text", {0.5f, 0.5f}, {30, 0}, {w - 180, 80}, 36, GOLD);
    t.wrap = false;
    t.text = c.title;
    Text& tag = Label(strip, "AdTag", {1, 1}, {-26, -16}, {40, 24}, 18, GOLD);
    tag.text = "Ad";
    _strip = &strip;
  }

  HouseAdService& _service;
  std::weak_ptr<int> _alive;
  OwnerId _id;
  int _width;
  std::string _strip_name;
  bool _loading = false;
  GameObject* _strip = nullptr;
};

HouseAdService::HouseAdService(App& app, GameObject& overlay_parent, HouseAdOptions options)
    : _app(app), _parent(overlay_parent), _options(std::move(options)) {
  // There must be at least one creative, since choosing one takes the remainder by their number.
  if (_options.creatives.empty()) _options.creatives.push_back({"Vantrel", "", {}, "", ""});
  _rewarded = std::make_unique<Rewarded>(*this);
}

HouseAdService::~HouseAdService() {
  // Goes first, because its destructor calls Forget, which still needs the pending list and the
  // show.
  _rewarded.reset();
  _pending.clear();
}

void HouseAdService::Initialize(const std::string& app_id) {
  _initialized = !app_id.empty();
  Log::Info("House ads initialised for {}", app_id.empty() ? "(no app id: no ads)" : app_id);
}

std::unique_ptr<InterstitialAd> HouseAdService::CreateInterstitial(const std::string&) {
  return std::make_unique<Interstitial>(*this);
}

RewardBasedVideoAd& HouseAdService::RewardedVideo() {
  return *_rewarded;
}

std::unique_ptr<BannerView> HouseAdService::CreateBanner(const std::string&, int width) {
  return std::make_unique<Banner>(*this, width);
}

// Unscaled time, so loads and countdowns go on while the game's time is slowed or stopped.
double HouseAdService::now() const {
  return _app.time().unscaled_time;
}

// Only Update runs what is queued here, so even a delay of 0 does not call the event on the spot.
// Events are appended, and those due together run in the order they were queued.
void HouseAdService::Later(OwnerId owner, double delay, std::function<void()> event) {
  _pending.push_back({owner, now() + delay, std::move(event)});
}

// Called from the ad objects' destructors, because queued events and the show's callbacks point
// back into the ad.
void HouseAdService::Forget(OwnerId owner) {
  std::erase_if(_pending, [owner](const Pending& p) { return p.owner == owner; });
  if (_show && _show->owner == owner) {
    // The ad object went while on screen: the screen goes with it, without events.
    _show.reset();
    if (_screen) _screen->SetActive(false);
  }
}

void HouseAdService::Load(OwnerId owner, std::function<void()> filled,
                          std::function<void(const std::string&)> failed) {
  // The answer is decided when it comes, as a network's would be.
  Later(owner, _options.load_seconds,
        [this, filled = std::move(filled), failed = std::move(failed)] {
          // Initialize counts as of this moment: with a load time of 2 seconds, a load asked for
          // one second before Initialize can still be filled.
          HouseAdOptions::Fill fill = _initialized ? _options.fill : HouseAdOptions::Fill::Fail;
          if (fill == HouseAdOptions::Fill::Ok) return filled();
          failed(!_initialized                          ? "Ads are not initialised"
                 : fill == HouseAdOptions::Fill::NoFill ? "No fill"
                                                        : "Network error");
        });
}

void HouseAdService::Update() {
  // Events due now; each may ask for more, which wait for a later frame.
  double t = now();
  // Due events leave the list before any of them runs. An event may call Later, which would upset
  // the iteration, and one queued with no delay would otherwise run in the same pass.
  std::vector<Pending> due;
  for (auto it = _pending.begin(); it != _pending.end();) {
    if (it->due <= t) {
      due.push_back(std::move(*it));
      it = _pending.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due)
    p.event();
  if (_show) AnimateScreen();
}

bool HouseAdService::IsShowingAd() const {
  return _show != nullptr;
}

// The built screen is kept hidden between ads, so null here means that no ad is up, not that there
// is no screen.
GameObject* HouseAdService::screen() const {
  return _show ? _screen : nullptr;
}

// For a start at 100 and a length of 15, the answer at 104 is 11.
double HouseAdService::seconds_left() const {
  if (!_show || _show->ended) return 0.0;
  return std::max(0.0, _show->start + _show->length - now());
}

// Names the button, as BuildScreen calls it, that can be pressed now. An interstitial has none
// until its countdown is over.
std::string HouseAdService::CloseControl() const {
  if (!_show) return {};
  if (_show->ended) return "Close";
  return _show->rewarded ? "Skip" : "";
}

// Goes round the creatives in order: with three of them the picks are 0, 1, 2, 0. Banners and
// full-screen ads draw from the same round. The reference points into _options.
const HouseAdCreative& HouseAdService::NextCreative() {
  const HouseAdCreative& c = _options.creatives[_next_creative % _options.creatives.size()];
  ++_next_creative;
  return c;
}

// Returns false and changes nothing when an ad is already up. Otherwise the shared screen is built
// if needed, filled for this ad and started; the callbacks wait in _show until the countdown or
// the closing queues them.
bool HouseAdService::Open(OwnerId owner, bool rewarded, std::function<void()> on_rewarded,
                          std::function<void()> on_closed) {
  if (_show) return false;
  BuildScreen();
  _show = std::make_unique<Show>();
  _show->owner = owner;
  _show->rewarded = rewarded;
  _show->start = now();
  _show->length = rewarded ? _options.rewarded_seconds : _options.interstitial_seconds;
  _show->on_rewarded = std::move(on_rewarded);
  _show->on_closed = std::move(on_closed);

  const HouseAdCreative& c = NextCreative();
  auto set_text = [this](const char* path, const std::string& text) {
    if (GameObject* o = _screen->Find(path))
      if (auto* t = o->GetComponent<Text>()) t->text = text;
  };
  auto set_sprite = [this](const char* path, const std::string& sprite) {
    if (GameObject* o = _screen->Find(path))
      if (auto* image = o->GetComponent<UIImage>()) image->sprite = sprite;
  };
  set_text("Card/Title", c.title);
  set_text("Card/Line", c.line);
  set_text("Card/Kind", rewarded ? "Watch to the end for your reward" : "");
  set_sprite("Card/Stage/Pivot/Rope", c.rope);
  set_sprite("Card/Stage/Pivot/Rope/Character", c.frames.empty() ? "" : c.frames.front());
  set_sprite("Card/Stage/Prop", c.prop);
  // The screen still stands as the last ad left it, with Close showing if that one ran out, so
  // each control is set again. These lookups are not checked for null and rely on the names given
  // in BuildScreen.
  _screen->Find("Close")->SetActive(false);
  _screen->Find("Skip")->SetActive(rewarded);
  _screen->Find("Progress")->SetActive(rewarded);
  _screen->SetActive(true);
  // Children added to the parent since the last ad, such as banner strips, come after the screen;
  // moving it to the end puts it over them.
  if (_screen->parent()) _screen->SetSiblingIndex(_screen->parent()->child_count() - 1);
  // Drawn once right away, so that the countdown does not start out blank from the previous ad.
  AnimateScreen();
  Log::Info("House ad shown ({})", rewarded ? "rewarded video" : "interstitial");
  return true;
}

void HouseAdService::AnimateScreen() {
  if (!_screen || !_show) return;
  double t = now() - _show->start;
  double left = _show->start + _show->length - now();
  // The ended mark makes this step happen once per show, so the reward is queued a single time. It
  // is queued here and the closing only on a later press, which keeps the reward event ahead of
  // the closed event.
  if (!_show->ended && left <= 0.0) {
    _show->ended = true;
    // Ran to its end: a rewarded video has earned its reward, and either ad may be closed now.
    if (_show->rewarded && _show->on_rewarded) Later(_show->owner, 0.0, _show->on_rewarded);
    _screen->Find("Skip")->SetActive(false);
    _screen->Find("Close")->SetActive(true);
    if (_show->rewarded) {
      if (auto* kind = _screen->Find("Card/Kind")->GetComponent<Text>())
        kind->text = "Reward earned!";
    }
  }
  // Rounded up, so with 14.2 seconds left it reads 15, and it stays at 1 until the end instead of
  // showing 0.
  if (GameObject* o = _screen->Find("Countdown"))
    if (auto* text = o->GetComponent<Text>())
      text->text = _show->ended ? "" : std::to_string(static_cast<int>(std::ceil(left)));
  // At 6 of 15 seconds the bar stands at 0.4. The lower bound on the length avoids a division by
  // zero, and the clamp holds the bar full while the ended ad waits to be closed.
  if (GameObject* o = _screen->Find("Progress/Fill"))
    if (auto* image = o->GetComponent<UIImage>())
      image->fill_amount =
          static_cast<float>(std::clamp(t / std::max(_show->length, 0.001), 0.0, 1.0));
  // The racer swings on the rope, cycling its pictures; the prop bobs beside it.
  float angle = SWING_DEGREES * std::sin(static_cast<float>(t / SWING_SECONDS) * 2.0f * PI);
  // Turning the pivot carries the rope and the character with it. The swing reaches 38 degrees at
  // 0.6 seconds, passes 0 at 1.2 and reaches -38 at 1.8.
  if (GameObject* pivot = _screen->Find("Card/Stage/Pivot"))
    pivot->transform().local_rotation = angle;
  const HouseAdCreative& c =
      _options
          .creatives[(_next_creative + _options.creatives.size() - 1) % _options.creatives.size()];
  if (!c.frames.empty()) {
    // One second in, 1.0 / 0.18 is cut to 5; with four pictures 5 % 4 = 1, so the second one
    // shows.
    if (GameObject* o = _screen->Find("Card/Stage/Pivot/Rope/Character"))
      if (auto* image = o->GetComponent<UIImage>())
        image->sprite = c.frames[static_cast<std::size_t>(t / FRAME_SECONDS) % c.frames.size()];
  }
  if (GameObject* prop = _screen->Find("Card/Stage/Prop")) {
    // Moves the prop between 26 and 54 in height, one round taking about 2.1 seconds. The 300 and
    // 40 repeat its place in BuildScreen and have to change together.
    float bob = 14.0f * std::sin(static_cast<float>(t) * 3.0f);
    if (auto* r = prop->GetComponent<RectTransform>()) r->anchored_position = {300, 40 + bob};
  }
}

// The skipped flag only affects the log. A skipped video goes unrewarded because its reward is
// queued solely when the countdown ends.
void HouseAdService::CloseScreen(bool skipped) {
  if (!_show) return;
  if (skipped && _show->ended) skipped = false;
  // Taking the show out frees the screen at once, so the closed handler, which runs in a later
  // Update, can already open another ad.
  std::unique_ptr<Show> show = std::move(_show);
  _screen->SetActive(false);
  Log::Info("House ad closed{}", skipped ? " before its end" : "");
  if (show->on_closed) Later(show->owner, 0.0, show->on_closed);
}

// Builds the hierarchy once, on the first ad, and leaves it hidden. Open, AnimateScreen and
// CloseControl find its parts by name and path, so renaming or moving a child here means changing
// them too.
void HouseAdService::BuildScreen() {
  if (_screen) return;
  GameObject& screen = _parent.CreateChild("HouseAd");
  screen.AddComponent<RectTransform>().Stretch();
  auto& back = screen.AddComponent<UIImage>();
  back.color = NIGHT;  // covers the game and takes every touch
  if (!_options.backdrop_sprite.empty()) {
    GameObject& backdrop = screen.CreateChild("Backdrop");
    backdrop.AddComponent<RectTransform>().Stretch();
    auto& image = backdrop.AddComponent<UIImage>();
    image.sprite = _options.backdrop_sprite;
    image.alpha = 0.45f;
    image.raycast_target = false;
  }
  Text& tag = Label(screen, "AdTag", {0, 1}, {70, -40}, {90, 44}, 28, GOLD);
  tag.text = "Ad";

  GameObject& card = screen.CreateChild("Card");
  Rect(card, {0.5f, 0.5f}, {0, 10}, {1240, 700});
  auto& panel = card.AddComponent<UIImage>();
  panel.sprite = _options.panel_sprite;
  panel.type = UIImage::Type::Sliced;
  // Lets touches through to the full-size background, which takes them.
  panel.raycast_target = false;
  Label(card, "Title", {0.5f, 1}, {0, -80}, {1100, 90}, 72, GOLD);
  Label(card, "Line", {0.5f, 1}, {0, -165}, {1100, 70}, 40, Color::White());
  Label(card, "Kind", {0.5f, 0}, {0, 60}, {1100, 50}, 30, Color{0.86f, 0.89f, 0.97f, 1.0f});
  GameObject& stage = card.CreateChild("Stage");
  Rect(stage, {0.5f, 0.5f}, {0, -60}, {900, 360});
  GameObject& pivot = stage.CreateChild("Pivot");
  // The point the rope swings about, at the top of the stage and 120 units left of its middle.
  Rect(pivot, {0.5f, 1}, {-120, 0}, {10, 10});
  GameObject& rope =
      Picture(pivot, "Rope", "", {0.5f, 0.5f}, {0, 0}, {26, ROPE_LENGTH}, {0.5f, 1.0f});
  // The picture is stretched to the rope's full length instead of keeping its proportions.
  rope.GetComponent<UIImage>()->preserve_aspect = false;
  // Hung from the rope's lower end, 20 units further down, so its centre is 270 units from the
  // pivot.
  Picture(rope, "Character", "", {0.5f, 0}, {0, -20}, {120, 150});
  Picture(stage, "Prop", "", {0.5f, 0.5f}, {300, 40}, {170, 150});

  Label(screen, "Countdown", {1, 1}, {-90, -60}, {120, 80}, 56, Color::White());
  GameObject& progress = screen.CreateChild("Progress");
  Rect(progress, {0.5f, 0}, {0, 40}, {1240, 16}, {0.5f, 0});
  progress.AddComponent<UIImage>().color = Color{1, 1, 1, 0.2f};
  GameObject& fill = progress.CreateChild("Fill");
  fill.AddComponent<RectTransform>().Stretch();
  auto& bar = fill.AddComponent<UIImage>();
  bar.color = GOLD;
  bar.type = UIImage::Type::Filled;
  bar.fill_method = UIImage::FillMethod::Horizontal;
  bar.raycast_target = false;

  // Shares the top right corner with the countdown, whose text is empty by the time this button
  // appears.
  CloseButton(screen, "Close", "Close", _options.button_sprite, {1, 1}, {-40, -40}, {220, 90},
              [this] { CloseScreen(false); });
  CloseButton(screen, "Skip", "Skip (no reward)", _options.button_sprite, {1, 0}, {-40, 80},
              {380, 80}, [this] { CloseScreen(true); });
  screen.SetActive(false);
  _screen = &screen;
}

}  // namespace vantrel
