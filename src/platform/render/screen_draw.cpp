/*
 * Turns an interface image into triangles in its own space and places a block of text inside a
 * rectangle. BuildImageGeometry first settles the rectangle and the texture coordinates, then
 * hands over to Sliced, to Radial or to a single Quad. A UvMap carries both through these steps,
 * so the helpers work on the adjusted rectangle and not on image.rect. Triangles are appended to
 * the caller's vector, and what it already held stays in front of them.
 */
#include "platform/render/screen_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace vantrel {

namespace {

struct UvMap {
  ScreenRect rect;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // A point of the rectangle to its texture coordinate (v runs down the picture).
  Vec2 At(Vec2 p) const {
    // A rectangle without width or height would divide by zero here; its points take the left or
    // bottom edge of the picture instead.
    float fx = rect.w != 0 ? (p.x - rect.x) / rect.w : 0.0f;
    float fy = rect.h != 0 ? (p.y - rect.y) / rect.h : 0.0f;
    return {u0 + fx * (u1 - u0), v1 - fy * (v1 - v0)};
  }
};

void Quad(std::vector<WorldVertex>& out, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
  // p0 bottom-left, p1 top-right; uv0 at p0, uv1 at p1.
  WorldVertex bl{p0, uv0, c}, br{{p1.x, p0.y}, {uv1.x, uv0.y}, c}, tr{p1, uv1, c},
      tl{{p0.x, p1.y}, {uv0.x, uv1.y}, c};
  out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

// The largest rectangle of this aspect (width over height) centred in `r`: 200 x 100 at aspect 1
// gives 100 x 100, moved right by 50. The negated test also returns `r` unchanged for a NaN
// aspect.
ScreenRect Fit(const ScreenRect& r, float aspect) {
  if (!(aspect > 0) || r.w <= 0 || r.h <= 0) return r;
  if (r.w / r.h > aspect) {
    float w = r.h * aspect;
    return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
  }
  float h = r.w / aspect;
  return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

void Sliced(const ScreenImage& im, const UvMap& m, std::vector<WorldVertex>& out) {
  const Sprite& s = *im.sprite;
  const ScreenRect& r = m.rect;
  float bl = s.border_left * im.border_scale, br = s.border_right * im.border_scale;
  float bb = s.border_bottom * im.border_scale, bt = s.border_top * im.border_scale;
  // Borders that do not fit shrink together, as a small button still shows its corners.
  if (bl + br > r.w && bl + br > 0) {
    // Borders of 30 and 30 in a width of 40 give k = 2/3, so 20 each; the middle column is then
    // empty and the loop below skips it.
    float k = r.w / (bl + br);
    bl *= k;
    br *= k;
  }
  if (bb + bt > r.h && bb + bt > 0) {
    float k = r.h / (bb + bt);
    bb *= k;
    bt *= k;
  }
  float tw = s.texture ? static_cast<float>(s.texture->width()) : 1.0f;
  float th = s.texture ? static_cast<float>(s.texture->height()) : 1.0f;
  float xs[4] = {r.x, r.x + bl, r.x + r.w - br, r.x + r.w};
  float ys[4] = {r.y, r.y + bb, r.y + r.h - bt, r.y + r.h};
  // Borders that meet or overlap on the picture leave it no middle to stretch: they give up
  // one whole texel between them, so the middle repeats the line where they meet (overlapping
  // ones would otherwise run the middle backwards), and a whole texel is copied fast.
  auto picture_borders = [](float first, float second, float size) {
    // Borders of 8 and 8 on 16 texels: wanted is 15, first becomes floor(7.5) = 7 and second 8,
    // which leaves one texel for the middle.
    float wanted = std::max(size - 1.0f, 0.0f);
    if (first + second > wanted && first + second > 0) {
      first = std::floor(first * wanted / (first + second));
      second = wanted - first;
    }
    return std::pair{first, second};
  };
  // These are the sprite's own pixels, without border_scale: the scale changes how large a border
  // is on the screen, not which part of the picture it shows.
  auto [pl, pr] = picture_borders(s.border_left, s.border_right, s.rect.w);
  auto [pb, pt] = picture_borders(s.border_bottom, s.border_top, s.rect.h);
  float us[4] = {m.u0, m.u0 + pl / tw, m.u1 - pr / tw, m.u1};
  // Runs from v1 to v0 because ys climbs while v goes down the picture, so the bottom border is
  // measured back from v1.
  float vs[4] = {m.v1, m.v1 - pb / th, m.v0 + pt / th, m.v0};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      Quad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]},
           im.color);
    }
  }
}

// A fan of triangles around the centre, covering `amount` of a full turn from the starting side.
// Angles grow counter-clockwise from the right, so a clockwise fill walks them with dir -1.
void Radial(const ScreenImage& im, const UvMap& m, float amount, std::vector<WorldVertex>& out) {
  const ScreenRect& r = m.rect;
  Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  float hw = r.w * 0.5f, hh = r.h * 0.5f;
  constexpr float kPi = std::numbers::pi_v<float>;
  static constexpr float kStart[4] = {-kPi / 2, 0.0f, kPi / 2, kPi};
  float start = kStart[std::clamp(im.fill_origin, 0, 3)];
  float dir = im.fill_clockwise ? -1.0f : 1.0f;
  float sweep = amount * 2.0f * kPi;
  auto on_edge = [&](float a) {
    float cs = std::cos(a), sn = std::sin(a);
    // The ray meets a vertical side after hw / |cos| and a horizontal one after hh / |sin|; the
    // nearer is the edge. A ray parallel to a side never meets it, so that distance becomes huge
    // and loses the min.
    float t = std::min(std::fabs(cs) > 1e-6f ? hw / std::fabs(cs) : 1e30f,
                       std::fabs(sn) > 1e-6f ? hh / std::fabs(sn) : 1e30f);
    return Vec2{c.x + cs * t, c.y + sn * t};
  };
  // The straight parts of the edge only bend at the corners: the fan needs the two ends and
  // every corner in between.
  std::vector<float> steps{0.0f};
  float corners[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw),
                      std::atan2(-hh, hw)};
  for (float corner : corners) {
    // The turn from the start to this corner, in the fill direction; adding 4 pi keeps fmod's
    // input positive. On a square filled clockwise from the top, the corners come at pi/4, 3pi/4
    // and so on, so half a turn has steps 0, pi/4, 3pi/4, pi and makes three triangles.
    float d = std::fmod((corner - start) * dir + 4.0f * kPi, 2.0f * kPi);
    if (d > 0.0f && d < sweep) steps.push_back(d);
  }
  steps.push_back(sweep);
  std::sort(steps.begin(), steps.end());
  WorldVertex centre{c, m.At(c), im.color};
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    Vec2 a = on_edge(start + dir * steps[i]);
    Vec2 b = on_edge(start + dir * steps[i + 1]);
    out.push_back(centre);
    out.push_back({a, m.At(a), im.color});
    out.push_back({b, m.At(b), im.color});
  }
}

// Narrows the picture's coordinates to the middle part that has the rectangle's shape.
void CoverUv(UvMap& m, float picture_aspect) {
  float rect_aspect = m.rect.w / m.rect.h;
  if (rect_aspect > picture_aspect) {
    // A rectangle of aspect 2 showing a square picture keeps half its height: v from 0 to 1
    // becomes 0.25 to 0.75. The caller has already ruled out a rectangle with no width or height.
    float keep = picture_aspect / rect_aspect;
    float mid = (m.v0 + m.v1) / 2.0f, half = (m.v1 - m.v0) * keep / 2.0f;
    m.v0 = mid - half;
    m.v1 = mid + half;
  } else {
    float keep = rect_aspect / picture_aspect;
    float mid = (m.u0 + m.u1) / 2.0f, half = (m.u1 - m.u0) * keep / 2.0f;
    m.u0 = mid - half;
    m.u1 = mid + half;
  }
}

}  // namespace

void BuildImageGeometry(const ScreenImage& image, std::vector<WorldVertex>& out) {
  UvMap m;
  m.rect = image.rect;
  if (image.sprite) {
    image.sprite->UvBounds(m.u0, m.v0, m.u1, m.v1);
    // preserve_aspect wins when both flags are set: it changes the rectangle, while cover_aspect
    // changes only the texture coordinates.
    if (image.preserve_aspect && image.sprite->rect.h > 0)
      m.rect = Fit(m.rect, image.sprite->rect.w / image.sprite->rect.h);
    else if (image.cover_aspect && image.sprite->rect.h > 0 && m.rect.w > 0 && m.rect.h > 0)
      CoverUv(m, image.sprite->rect.w / image.sprite->rect.h);
  }
  const ScreenRect& r = m.rect;
  if (r.w <= 0 || r.h <= 0) return;
  if (image.type == ScreenImage::Type::Sliced && image.sprite) {
    Sliced(image, m, out);
    return;
  }
  float amount =
      image.type == ScreenImage::Type::Filled ? std::clamp(image.fill_amount, 0.0f, 1.0f) : 1.0f;
  if (amount <= 0.0f) return;
  // A full turn covers the whole rectangle, so it goes on to the plain quad below.
  if (image.type == ScreenImage::Type::Filled &&
      image.fill_method == ScreenImage::FillMethod::Radial360 && amount < 1.0f) {
    Radial(image, m, amount, out);
    return;
  }
  Vec2 p0{r.x, r.y}, p1{r.x + r.w, r.y + r.h};
  if (image.type == ScreenImage::Type::Filled) {
    bool horizontal = image.fill_method == ScreenImage::FillMethod::Horizontal;
    bool from_far = image.fill_origin == 1;
    if (horizontal) {
      if (from_far)
        p0.x = p1.x - r.w * amount;
      else
        p1.x = p0.x + r.w * amount;
    } else if (image.fill_method == ScreenImage::FillMethod::Vertical) {
      if (from_far)
        p0.y = p1.y - r.h * amount;
      else
        p1.y = p0.y + r.h * amount;
    }
  }
  // The corners are mapped through the full rectangle, so a partial fill uncovers the picture
  // instead of squeezing it: a quarter from the left shows the first quarter of its width.
  Quad(out, p0, p1, m.At(p0), m.At(p1), image.color);
}

// Nothing is clipped or shrunk here: a centred text 40 high in a rectangle 30 high starts 5 below
// it and ends 5 above.
ScreenRect AlignText(const ScreenRect& rect, float width, float height, ScreenText::Align align,
                     ScreenText::VerticalAlign vertical_align) {
  float x = rect.x;
  if (align == ScreenText::Align::Center) x = rect.x + (rect.w - width) * 0.5f;
  if (align == ScreenText::Align::Right) x = rect.x + rect.w - width;
  float y = rect.y + (rect.h - height) * 0.5f;
  if (vertical_align == ScreenText::VerticalAlign::Top) y = rect.y + rect.h - height;
  if (vertical_align == ScreenText::VerticalAlign::Bottom) y = rect.y;
  return {x, y, width, height};
}

}  // namespace vantrel
