#pragma once

// Wall outlines for the physics tests and benchmark (the benchmark includes this file too).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "platform/vec2.h"

namespace vantrel::testing {

using Paths = std::vector<std::vector<Vec2>>;

inline std::vector<Vec2> Reversed(std::vector<Vec2> path) {
  std::reverse(path.begin(), path.end());
  return path;
}

// A solid U, 10 by 10: the gap between x 3 and 7 above y 4 is empty (the concave part); a square
// hole (4.5..5.5, 1..2) in its bottom bar and a hole (1..2, 6..8) in its left arm.
inline Paths UWithHoles(bool outer_counter_clockwise = true, bool holes_counter_clockwise = false) {
  std::vector<Vec2> outer = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}};
  std::vector<Vec2> bar_hole = {{4.5f, 1}, {5.5f, 1}, {5.5f, 2}, {4.5f, 2}};
  std::vector<Vec2> arm_hole = {{1, 6}, {2, 6}, {2, 8}, {1, 8}};
  if (!outer_counter_clockwise) outer = Reversed(outer);
  if (!holes_counter_clockwise) {
    bar_hole = Reversed(bar_hole);
    arm_hole = Reversed(arm_hole);
  }
  return {outer, bar_hole, arm_hole};
}

// A level as a traced picture gives it, about 2000 edges: a solid frame (0..120, 0..40) around a
// cave whose floor and ceiling wave (1200 edges), and eight lobed islands in the cave (100 edges
// each). Solid: the frame and the islands.
inline Paths CaveLevel() {
  Paths paths;
  paths.push_back({{0, 0}, {120, 0}, {120, 40}, {0, 40}});
  std::vector<Vec2> cave;
  constexpr int kSide = 600;
  for (int i = 0; i < kSide; ++i) {
    float x = 2.0f + 116.0f * static_cast<float>(i) / (kSide - 1);
    cave.push_back({x, 6.0f + 3.0f * std::sin(0.21f * x) + 1.2f * std::sin(0.73f * x + 1.0f)});
  }
  for (int i = 0; i < kSide; ++i) {
    float x = 118.0f - 116.0f * static_cast<float>(i) / (kSide - 1);
    cave.push_back({x, 34.0f + 3.0f * std::sin(0.17f * x + 2.0f) + 1.0f * std::sin(0.61f * x)});
  }
  paths.push_back(cave);
  for (int k = 0; k < 8; ++k) {
    Vec2 centre{12.0f + 13.0f * static_cast<float>(k), k % 2 ? 24.0f : 16.0f};
    std::vector<Vec2> island;
    for (int i = 0; i < 100; ++i) {
      float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 100.0f;
      float r =
          2.2f + 0.6f * std::sin(5.0f * a) + 0.3f * std::sin(11.0f * a + static_cast<float>(k));
      island.push_back(centre + Vec2(std::cos(a), std::sin(a)) * r);
    }
    paths.push_back(island);
  }
  return paths;
}

inline std::size_t EdgeCount(const Paths& paths) {
  std::size_t n = 0;
  for (const auto& p : paths)
    n += p.size();
  return n;
}

// The plain crossing-number test over every edge: the reference for the fast one.
inline bool EvenOddContains(const Paths& paths, Vec2 p) {
  bool inside = false;
  for (const auto& path : paths) {
    for (std::size_t i = 0, n = path.size(); i < n; ++i) {
      Vec2 a = path[i], b = path[(i + 1) % n];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
        inside = !inside;
    }
  }
  return inside;
}

// Squared distance from p to the nearest edge.
inline float NearestEdgeSq(const Paths& paths, Vec2 p) {
  float best = INFINITY;
  for (const auto& path : paths) {
    for (std::size_t i = 0, n = path.size(); i < n; ++i) {
      Vec2 a = path[i], ab = path[(i + 1) % n] - a;
      float t = std::clamp(Vec2::Dot(p - a, ab) / ab.SqrLength(), 0.0f, 1.0f);
      best = std::min(best, (a + ab * t - p).SqrLength());
    }
  }
  return best;
}

// Uniform points in a box, the same sequence every run.
class PointSource {
 public:
  PointSource(Vec2 min, Vec2 max, std::uint32_t seed = 7) : _min(min), _max(max), _rng(seed) {}
  float Unit() { return static_cast<float>(_rng() >> 8) * (1.0f / 16777216.0f); }
  Vec2 Next() { return {_min.x + (_max.x - _min.x) * Unit(), _min.y + (_max.y - _min.y) * Unit()}; }

 private:
  Vec2 _min, _max;
  std::mt19937 _rng;
};

}  // namespace vantrel::testing
