/*
 * Turns away a level before any search is spent on it, with a reason as text, or an empty string
 * when nothing speaks against it. CheckLevelSource settles which file is meant, parses it and
 * hands the map to CheckLevelMap. That tests each wall outline first, then the start and finish
 * markers, then floods a grid of points from the start until one lies in the finish box. The
 * geometry helpers keep no state, and the flood relies on outlines that have already passed
 * WallFault.
 */
#include "app/autopilot_checks.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "maps/level_map.h"
#include "platform/asset_paths.h"

namespace vantrel {

namespace {

// The open space is looked at on a grid this fine; a way must leave room for the body.
constexpr float CELL = 0.5f;
// Being more than half of CELL, this also stops the flood from stepping through a thin wall: an
// edge crossing a 0.5 step lies within 0.25 of one of its ends, and that end then counts as
// blocked.
constexpr float CLEARANCE = 0.45f;
// How far around the walls the way may go (over an open level's top, for example).
constexpr float MARGIN = 4.0f;
constexpr std::size_t MAX_CELLS = 4'000'000;

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Strict signs: segments that only touch at an end, or run along one line, do not count as
// crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
  float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len = ab.x * ab.x + ab.y * ab.y;
  float t = len > 0 ? std::clamp(((p - a).x * ab.x + (p - a).y * ab.y) / len, 0.0f, 1.0f) : 0.0f;
  return Vec2::Distance(p, a + ab * t);
}

// Counts the edges to the right of p; an odd count is inside. Comparing the two y tests skips
// level edges, so the division never meets a zero.
bool Inside(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 &a = poly[i], &b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Finite points are checked first, because comparisons with NaN are false and would slip through
// the later tests.
std::string WallFault(const std::vector<Vec2>& poly, std::size_t index) {
  std::string which = "wall " + std::to_string(index + 1);
  for (Vec2 p : poly) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return which + " has a point that is not a number";
  }
  // Adds up to twice the signed area, so the limit below is 0.0005 square units, whichever way the
  // outline winds.
  float area = 0.0f;
  for (std::size_t i = 0; i < poly.size(); ++i)
    area += Cross(poly[i], poly[(i + 1) % poly.size()]);
  if (std::fabs(area) < 1e-3f) return which + " has no area (its points lie on a line)";
  std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Edges i and i + 1 share a corner, so pairs start two apart: four points leave just 1 with 3
    // and 2 with 4.
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) {
        return which + " crosses itself (edges " + std::to_string(i + 1) + " and " +
               std::to_string(j + 1) + ")";
      }
    }
  }
  return "";
}

// Both tests are needed: deep inside a thick wall a point is further than CLEARANCE from every
// edge.
bool Blocked(const LevelMap& map, Vec2 p) {
  for (const auto& poly : map.walls) {
    if (Inside(poly, p)) return true;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      if (SegmentDistance(p, poly[i], poly[(i + 1) % poly.size()]) < CLEARANCE) return true;
    }
  }
  return false;
}

}  // namespace

std::string CheckLevelMap(const LevelMap& map) {
  for (std::size_t i = 0; i < map.walls.size(); ++i) {
    if (std::string fault = WallFault(map.walls[i], i); !fault.empty()) return fault;
  }
  const LevelMap::Object* start = map.FindMarker("Start");
  const LevelMap::Object* finish = map.FindMarker("EndLevel");
  if (!start) return "the level has no start";
  if (!finish) return "the level has no finish";
  for (const auto& poly : map.walls) {
    if (Inside(poly, start->position)) return "the start is inside a wall";
  }
  // The open space reachable from the start, ignoring gravity: a rope goes anywhere there is
  // room. A finish outside it is closed off by walls.
  Vec2 lo = start->position, hi = start->position;
  auto grow = [&](Vec2 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  for (const auto& poly : map.walls) {
    for (Vec2 p : poly)
      grow(p);
  }
  Vec2 half = finish->size * 0.5f;
  Vec2 f_lo = finish->position - half, f_hi = finish->position + half;
  grow(f_lo);
  grow(f_hi);
  lo = lo - Vec2{MARGIN, MARGIN};
  hi = hi + Vec2{MARGIN, MARGIN};
  // One more than the steps, as both ends hold a point: a span of 10 gives 21.
  auto w = static_cast<std::size_t>(std::ceil((hi.x - lo.x) / CELL)) + 1;
  auto h = static_cast<std::size_t>(std::ceil((hi.y - lo.y) / CELL)) + 1;
  if (w * h > MAX_CELLS) return "";  // too big to look over; the search will tell
  auto centre = [&](std::size_t x, std::size_t y) {
    return Vec2{lo.x + static_cast<float>(x) * CELL, lo.y + static_cast<float>(y) * CELL};
  };
  std::vector<std::uint8_t> seen(w * h, 0);  // 0 unknown, 1 open and reached, 2 blocked
  // The nearest grid point seeds the flood without asking Blocked, since a start may stand closer
  // to a floor than CLEARANCE. MARGIN keeps it well within the grid.
  auto sx = static_cast<std::size_t>(std::lround((start->position.x - lo.x) / CELL));
  auto sy = static_cast<std::size_t>(std::lround((start->position.y - lo.y) / CELL));
  std::deque<std::pair<std::size_t, std::size_t>> todo{{sx, sy}};
  seen[sy * w + sx] = 1;
  while (!todo.empty()) {
    auto [x, y] = todo.front();
    todo.pop_front();
    Vec2 p = centre(x, y);
    if (p.x >= f_lo.x && p.x <= f_hi.x && p.y >= f_lo.y && p.y <= f_hi.y) return "";
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      // The indices are unsigned, so a step below 0 would wrap round to a huge one.
      if ((x == 0 && dx[k] < 0) || (y == 0 && dy[k] < 0) || (x + 1 == w && dx[k] > 0) ||
          (y + 1 == h && dy[k] > 0)) {
        continue;
      }
      std::size_t nx = x + static_cast<std::size_t>(dx[k]);
      std::size_t ny = y + static_cast<std::size_t>(dy[k]);
      std::uint8_t& cell = seen[ny * w + nx];
      if (cell) continue;
      // Each point is tested against the walls once at most, and only when the flood gets to it.
      cell = Blocked(map, centre(nx, ny)) ? 2 : 1;
      if (cell == 1) todo.push_back({nx, ny});
    }
  }
  return "the finish cannot be reached: walls close it off from the start";
}

std::string CheckLevelSource(const AutopilotOptions& options, bool* unreadable) {
  *unreadable = false;
  // An endless run's rooms are checked when the race builds them.
  if (options.endless_rooms > 0) return "";
  if (!options.map_file.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.map_file, ec)) {
      *unreadable = true;
      return options.map_file.string() + ": cannot be read";
    }
    return "";
  }
  std::filesystem::path file = options.level_file;
  if (file.empty()) {
    auto found = FindLevelFile(DefaultAssetRoots(), options.level);
    if (!found) {
      *unreadable = true;
      return "there is no level " + std::to_string(options.level);
    }
    file = *found;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // With exceptions off, bad text gives a discarded value; a file that did not open leaves empty
  // text and ends up there too.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || doc.is_discarded()) {
    *unreadable = true;
    return file.string() + ": " + (in ? "not a JSON file" : "cannot be read");
  }
  std::string error;
  std::optional<LevelMap> map = LevelMap::Parse(doc, file.string(), &error);
  if (!map) return error;
  return CheckLevelMap(*map);
}

}  // namespace vantrel
