#include "maps/map_background.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace vantrel {
namespace {

// Colours are counted in steps of 16 per channel, so noise and compression keep one colour.
std::uint32_t Bucket(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} >> 4) << 8 | (std::uint32_t{p[1]} >> 4) << 4 | (p[2] >> 4);
}

}  // namespace

std::size_t ClearBackground(Image& picture, int tolerance) {
  if (picture.empty()) return 0;
  const int w = picture.width, h = picture.height;
  // The border's most common colour, as the mean of the pixels in its bucket.
  std::unordered_map<std::uint32_t, std::size_t> counts;
  auto each_border = [&](auto visit) {
    for (int x = 0; x < w; ++x) {
      visit(x, 0);
      if (h > 1) visit(x, h - 1);
    }
    for (int y = 1; y + 1 < h; ++y) {
      visit(0, y);
      if (w > 1) visit(w - 1, y);
    }
  };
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
  int key[3];
  for (int c = 0; c < 3; ++c)
    key[c] = static_cast<int>(sum[c] / static_cast<long>(n));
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
    if (seen[i]) return;
    seen[i] = 1;
    if (close(picture.pixel(x, y))) stack.push_back(static_cast<int>(i));
  };
  each_border(push);
  std::size_t cleared = 0;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int x = i % w, y = i / w;
    picture.pixel(x, y)[3] = 0;
    ++cleared;
    if (x > 0) push(x - 1, y);
    if (x + 1 < w) push(x + 1, y);
    if (y > 0) push(x, y - 1);
    if (y + 1 < h) push(x, y + 1);
  }
  return cleared;
}

double TransparentShare(const Image& picture) {
  if (picture.empty()) return 0.0;
  std::size_t clear = 0;
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
    clear += picture.rgba[i] < 128;
  return static_cast<double>(clear) / (static_cast<double>(picture.width) * picture.height);
}

}  // namespace vantrel
