#pragma once

#include <algorithm>
#include <cstdint>

namespace vantrel {

// A colour with straight alpha, each channel 0 to 1.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // From 0-255 channels, as art tools show them.
  static constexpr Color Bytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  // NaN (a ghost far off the float range fades by a NaN) counts as 0: clamping would keep it
  // NaN, and casting NaN to a byte is undefined.
  static std::uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(v, 1.0f) * 255.0f + 0.5f);
  }
};

}  // namespace vantrel
