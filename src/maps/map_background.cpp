/*
 * Makes a picture's background transparent by flooding inwards from its border. Without a given
 * colour, the border's most common one is measured first and passed to the overload that takes a
 * key, which does the clearing by setting alpha to 0. A choice parsed from text picks one of the
 * two or leaves the picture alone; in the automatic case the share of pixels that are already
 * transparent decides whether to clear.
 */
#include "maps/map_background.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace vantrel {
namespace {

// Colours are counted in steps of 16 per channel, so noise and compression keep one colour.
std::uint32_t Bucket(const std::uint8_t* p) {
  // Keeps four bits per channel, packed into twelve: (200, 100, 50) gives 0xC63.
  return (std::uint32_t{p[0]} >> 4) << 8 | (std::uint32_t{p[1]} >> 4) << 4 | (p[2] >> 4);
}

}  // namespace

namespace {

// Visits each border pixel once, so corners do not weigh double in the colour count. The tests on
// h and w keep that true for pictures one pixel high or wide; 4 x 3 pixels give 8 + 2 = 10 visits.
template <class Visit>
void EachBorderPixel(int w, int h, Visit visit) {
  for (int x = 0; x < w; ++x) {
    visit(x, 0);
    if (h > 1) visit(x, h - 1);
  }
  for (int y = 1; y + 1 < h; ++y) {
    visit(0, y);
    if (w > 1) visit(w - 1, y);
  }
}

}  // namespace

std::size_t ClearBackground(Image& picture, int tolerance) {
  if (picture.empty()) return 0;
  const int w = picture.width, h = picture.height;
  // The border's most common colour, as the mean of the pixels in its bucket.
  std::unordered_map<std::uint32_t, std::size_t> counts;
  auto each_border = [&](auto visit) { EachBorderPixel(w, h, visit); };
  each_border([&](int x, int y) { ++counts[Bucket(picture.pixel(x, y))]; });
  std::uint32_t dominant = 0;
  std::size_t best = 0;
  for (auto [bucket, n] : counts) {
    if (n > best) best = n, dominant = bucket;
  }
  long sum[3] = {0, 0, 0};
  std::size_t n = 0;
  each_border([&](int x, int y) {
    const std::uint8_t* p = picture.pixel(x, y);
    if (Bucket(p) != dominant) return;
    for (int c = 0; c < 3; ++c)
      sum[c] += p[c];
    ++n;
  });
  Rgb key;
  // n is at least 1, because the dominant bucket was counted from these same pixels. Reds of 200
  // and 206 share a bucket and average to 203.
  for (int c = 0; c < 3; ++c)
    key[c] = static_cast<std::uint8_t>(sum[c] / static_cast<long>(n));
  return ClearBackground(picture, key, tolerance);
}

std::size_t ClearBackground(Image& picture, Rgb key, int tolerance) {
  if (picture.empty()) return 0;
  const int w = picture.width, h = picture.height;
  // Compares with the key and not with the neighbour, so a gradual shade cannot carry the flood
  // away from it: 200 with tolerance 40 accepts 160 to 240.
  auto close = [&](const std::uint8_t* p) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(p[c] - key[c]) > tolerance) return false;
    }
    return true;
  };

  // A flood from every matching border pixel, four neighbours at a time.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<int> stack;
  auto push = [&](int x, int y) {
    std::size_t i = static_cast<std::size_t>(y) * w + x;
    // Marking comes before the colour test, so a pixel enters the stack at most once and the loop
    // below ends.
    if (seen[i]) return;
    seen[i] = 1;
    if (close(picture.pixel(x, y))) stack.push_back(static_cast<int>(i));
  };
  EachBorderPixel(w, h, push);
  std::size_t cleared = 0;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int x = i % w, y = i / w;
    picture.pixel(x, y)[3] = 0;
    ++cleared;
    // Diagonal steps are left out, so a diagonal line one pixel thick still stops the flood.
    if (x > 0) push(x - 1, y);
    if (x + 1 < w) push(x + 1, y);
    if (y > 0) push(x, y - 1);
    if (y + 1 < h) push(x, y + 1);
  }
  return cleared;
}

std::optional<BackgroundChoice> ParseBackgroundChoice(const std::string& text) {
  BackgroundChoice choice;
  if (text == "keep") return choice;
  if (text == "auto") {
    choice.kind = BackgroundChoice::Kind::Auto;
    return choice;
  }
  std::string colour = text, tolerance;
  if (auto comma = text.find(','); comma != std::string::npos) {
    colour = text.substr(0, comma);
    tolerance = text.substr(comma + 1);
  }
  if (!colour.empty() && colour[0] == '#') colour.erase(0, 1);
  if (colour.size() != 6) return std::nullopt;
  for (int c = 0; c < 3; ++c) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(colour.data() + 2 * c, colour.data() + 2 * c + 2, value, 16);
    // Both digits must be consumed, which refuses "1G". The text "#FF8000,25" ends as (255, 128,
    // 0) with tolerance 25, and "FF8000," keeps the default tolerance.
    if (ec != std::errc() || end != colour.data() + 2 * c + 2) return std::nullopt;
    choice.colour[c] = static_cast<std::uint8_t>(value);
  }
  if (!tolerance.empty()) {
    int value = -1;
    auto [end, ec] = std::from_chars(tolerance.data(), tolerance.data() + tolerance.size(), value);
    if (ec != std::errc() || end != tolerance.data() + tolerance.size() || value < 0 ||
        value > 255) {
      return std::nullopt;
    }
    choice.tolerance = value;
  }
  choice.kind = BackgroundChoice::Kind::Colour;
  return choice;
}

std::size_t ApplyBackgroundChoice(Image& picture, const BackgroundChoice& choice) {
  switch (choice.kind) {
    case BackgroundChoice::Kind::Keep:
      return 0;
    case BackgroundChoice::Kind::Auto:
      // In a 100 x 100 picture, 99 transparent pixels still lead to clearing and 100 do not.
      return TransparentShare(picture) < ALMOST_OPAQUE ? ClearBackground(picture, choice.tolerance)
                                                       : 0;
    case BackgroundChoice::Kind::Colour:
      return ClearBackground(picture, choice.colour, choice.tolerance);
  }
  return 0;
}

double TransparentShare(const Image& picture) {
  if (picture.empty()) return 0.0;
  std::size_t clear = 0;
  // Starts at 3 and steps by 4 to read just the alpha bytes.
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
    clear += picture.rgba[i] < 128;
  return static_cast<double>(clear) / (static_cast<double>(picture.width) * picture.height);
}

}  // namespace vantrel
