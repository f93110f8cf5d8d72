// The banner's place: in the aggressive ads mode a banner runs along the top of the race screen.
// The race keeps the strip it takes clear: what it shows at the top moves down below the strip.
#include <algorithm>
#include <array>

#include "platform/ads/ad_service.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "race/game_script.h"

namespace vantrel {

namespace {

// Between the banner and what moves below it, in interface units.
constexpr float BANNER_MARGIN = 12.0f;

}  // namespace

int GameScript::BannerWidth(int safe_area_width, int screen_width, float display_scale) {
  int pixels = safe_area_width > 0 ? safe_area_width : screen_width;
  float scale = display_scale > 0.0f ? display_scale : 1.0f;
  int points = static_cast<int>(static_cast<float>(pixels) / scale);
  return static_cast<int>(static_cast<float>(points) * 0.4f);
}

Routine GameScript::KeepBannerPlace() {
  // The banner loads in its own time; laid out, it has its size.
  while (_bannerView && !(_bannerView->IsShown() && _bannerView->SizeInPixels().y > 0.0f))
    co_await NextFrame();
  if (_bannerView) ReserveBannerPlace(_bannerView->SizeInPixels());
}

void GameScript::ReserveBannerPlace(Vec2 size_pixels) {
  GameObject* place = CanvasChild("BannerPlace");
  Canvas* canvas = _canvas ? _canvas->GetComponent<Canvas>() : nullptr;
  auto* place_rect = place ? place->GetComponent<RectTransform>() : nullptr;
  if (!canvas || !place_rect) return;
  Renderer& renderer = app().renderer();
  Vec2 screen{static_cast<float>(renderer.screen_width()),
              static_cast<float>(renderer.screen_height())};
  // Worked out from the canvas's own rule: the first layout may not have run yet.
  float k = CanvasScaleFactor(screen, canvas->reference_resolution, canvas->match);
  if (!(k > 0.0f)) return;
  Vec2 strip = size_pixels / k;
  place_rect->size_delta = strip;
  place->SetActive(strip.x > 0.0f && strip.y > 0.0f);
  if (!place->active_self()) return;
  // Each piece pinned to the top edge that the strip would cover goes down below it.
  const float width = screen.x / k;
  const float strip_left = (width - strip.x) / 2.0f, strip_right = (width + strip.x) / 2.0f;
  for (const char* name : std::array{"Pause", "CurrentPlace", "RaceClock", "MoneyBar"}) {
    GameObject* o = CanvasChild(name);
    auto* r = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!r || r->anchor_min != r->anchor_max || r->anchor_min.y != 1.0f) continue;
    float left = r->anchor_min.x * width + r->anchored_position.x - r->pivot.x * r->size_delta.x;
    float right = left + r->size_delta.x;
    float below_top = -(r->anchored_position.y + (1.0f - r->pivot.y) * r->size_delta.y);
    if (right <= strip_left || left >= strip_right) continue;
    float needed = strip.y + BANNER_MARGIN - below_top;
    if (needed > 0.0f) r->anchored_position.y -= needed;
  }
}

}  // namespace vantrel
