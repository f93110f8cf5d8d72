/*
 * Answers whether points, circles and segments meet the solid enclosed by a set of closed paths,
 * using a uniform grid instead of testing every edge. The constructor files each edge under the
 * cells it passes through, then gives each cell a reference point and a flag telling whether that
 * point is solid. A query looks up the cells it covers and tests their edges; Contains counts
 * crossings on the way to the reference point and flips the flag for each. The build steps depend
 * on one another and must run in the order given.
 */
#include "platform/physics/polygon_interior.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/physics/polygon_paths.h"

namespace vantrel {

namespace {

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// Offsets (in cells) tried for a reference point when the cell's centre lies on an edge.
constexpr Vec2 kReferenceNudges[] = {{0.23f, 0.31f},   {-0.29f, 0.17f}, {0.13f, -0.37f},
                                     {-0.41f, -0.19f}, {0.37f, 0.05f},  {-0.07f, 0.43f},
                                     {0.44f, -0.41f},  {-0.43f, 0.44f}};

}  // namespace

PolygonInterior::PolygonInterior(std::span<const std::vector<Vec2>> paths) {
  std::vector<Edge> edges;
  for (const auto& path : paths) {
    if (path.size() < 2) continue;
    for (std::size_t i = 0, n = path.size(); i < n; ++i) {
      // The modulo adds the closing edge from the last point back to the first.
      Vec2 a = path[i], b = path[(i + 1) % n];
      if (!Finite(a) || !Finite(b) || a == b) continue;
      edges.push_back({a, b});
    }
  }
  // With no usable edge the grid is never built; the queries test _edge_count before they touch
  // it.
  if (edges.empty()) return;
  _bounds = {edges[0].a, edges[0].a};
  for (const Edge& e : edges) {
    for (Vec2 p : {e.a, e.b}) {
      _bounds.min = {std::min(_bounds.min.x, p.x), std::min(_bounds.min.y, p.y)};
      _bounds.max = {std::max(_bounds.max.x, p.x), std::max(_bounds.max.y, p.y)};
    }
  }
  double total_length = 0.0;
  for (const Edge& e : edges)
    total_length +=
        std::hypot(static_cast<double>(e.b.x) - e.a.x, static_cast<double>(e.b.y) - e.a.y);
  _edge_count = edges.size();
  Layout(edges.size(), total_length);
  FillCells(edges);
  PlaceReferencePoints();
  ComputeSolidFlags();
}

void PolygonInterior::Layout(std::size_t edges, double total_length) {
  // Doubles throughout: points near the float range's end (a hostile map) make float sizes
  // infinite and the cell counts NaN.
  constexpr double kTiny = 1e-4;
  // A perfectly flat outline would have no area; the minimum keeps the cell size above zero and
  // the divisions finite.
  double w = std::max(static_cast<double>(_bounds.max.x) - _bounds.min.x, kTiny);
  double h = std::max(static_cast<double>(_bounds.max.y) - _bounds.min.y, kTiny);
  // Edges crowd along the outline, so the cell follows their length: about two edges across a
  // cell keeps an outline cell to a handful of them. The cell count stays within 16 an edge.
  double mean_length = total_length / static_cast<double>(edges);
  double most_cells = std::min(static_cast<double>(edges) * 16.0, static_cast<double>(MAX_CELLS));
  // A 100 by 100 outline of 400 edges, each 1 long, gives max(2, sqrt(10000 / 6400) = 1.25), so a
  // cell of 2, if neither grid limit applies.
  double cell = std::max(2.0 * mean_length, std::sqrt(w * h / most_cells));
  cell = std::max(cell, std::max(w, h) / MAX_GRID_SIDE);
  _cell = cell;
  _inv_cell = 1.0 / cell;
  _origin = _bounds.min;
  // The extra 1 gives points on the far border a cell: width 100 with cell 2 makes 51 columns, and
  // x = 100 falls in column 50.
  _cols = static_cast<int>(std::min<double>(MAX_GRID_SIDE, w * _inv_cell + 1.0));
  _rows = static_cast<int>(std::min<double>(MAX_GRID_SIDE, h * _inv_cell + 1.0));
}

int PolygonInterior::Column(double x) const {
  return CellOf((x - _origin.x) * _inv_cell);
}

int PolygonInterior::Row(double y) const {
  return CellOf((y - _origin.y) * _inv_cell);
}

int PolygonInterior::CellOf(double offset) {
  // Far outside the grid is just outside it: one cell past either end.
  if (!(offset > -1.0)) return -1;
  if (offset > MAX_GRID_SIDE) return MAX_GRID_SIDE;
  return static_cast<int>(std::floor(offset));
}

void PolygonInterior::FillCells(const std::vector<Edge>& edges) {
  // The margin files an edge that runs along a cell border on both sides of it, so rounding in a
  // later lookup cannot miss it.
  const double eps = _cell * 1e-3;
  auto clamp_col = [this](int c) { return std::clamp(c, 0, _cols - 1); };
  auto clamp_row = [this](int r) { return std::clamp(r, 0, _rows - 1); };
  // Calls f(cell) for every cell the edge passes through (with a small margin), row by row.
  auto for_each_cell = [&](const Edge& e, auto&& f) {
    double ax = e.a.x, ay = e.a.y;
    double dx = static_cast<double>(e.b.x) - ax, dy = static_cast<double>(e.b.y) - ay;
    int r0 = clamp_row(Row(std::min(ay, ay + dy) - eps));
    int r1 = clamp_row(Row(std::max(ay, ay + dy) + eps));
    for (int r = r0; r <= r1; ++r) {
      // Clip the edge to this row's band and take the columns of what is left. With cell 1 and
      // origin 0, the edge (0, 0) to (4, 2) has t from 0 to about 0.5 in row 0, so x from 0 to
      // about 2 and columns 0 to 2.
      double y0 = _origin.y + static_cast<double>(r) * _cell - eps;
      double y1 = y0 + _cell + 2.0 * eps;
      double t0 = 0.0, t1 = 1.0;
      // A nearly level edge keeps its whole length, as dividing by dy would blow up.
      if (std::fabs(dy) > 1e-12) {
        double ta = (y0 - ay) / dy, tb = (y1 - ay) / dy;
        t0 = std::max(0.0, std::min(ta, tb));
        t1 = std::min(1.0, std::max(ta, tb));
        if (t0 > t1) continue;
      }
      double xa = ax + dx * t0, xb = ax + dx * t1;
      int c0 = clamp_col(Column(std::min(xa, xb) - eps));
      int c1 = clamp_col(Column(std::max(xa, xb) + eps));
      for (int c = c0; c <= c1; ++c)
        f(CellIndex(c, r));
    }
  };

  std::size_t cells = static_cast<std::size_t>(_cols) * static_cast<std::size_t>(_rows);
  // The edges of all cells share one array. Counts go one place to the right, so the running sum
  // turns them into starts: counts 2, 0, 3 become 0, 2, 2, 5, and cell i owns the range from entry
  // i to entry i + 1.
  _cell_start.assign(cells + 1, 0);
  for (const Edge& e : edges)
    for_each_cell(e, [&](std::size_t cell) { ++_cell_start[cell + 1]; });
  for (std::size_t i = 0; i < cells; ++i)
    _cell_start[i + 1] += _cell_start[i];
  // A separate write position per cell leaves _cell_start intact. The second pass must visit
  // exactly the cells the first one counted, or the ranges would overrun.
  std::vector<std::uint32_t> fill(_cell_start.begin(), _cell_start.end() - 1);
  _cell_edges.resize(_cell_start[cells]);
  for (const Edge& e : edges)
    for_each_cell(e, [&](std::size_t cell) { _cell_edges[fill[cell]++] = e; });
}

// Picks a point in each cell that keeps clear of its edges, since a crossing test that ends on an
// edge has no reliable parity. The centre is preferred; nudges stay below half a cell, so the
// point never leaves its cell.
void PolygonInterior::PlaceReferencePoints() {
  const auto clearance = static_cast<float>(_cell * 0.01);
  _reference.resize(static_cast<std::size_t>(_cols) * static_cast<std::size_t>(_rows));
  for (int r = 0; r < _rows; ++r) {
    for (int c = 0; c < _cols; ++c) {
      std::size_t cell = CellIndex(c, r);
      auto at = [&](double dc, double dr) {
        return Vec2(static_cast<float>(_origin.x + (c + 0.5 + dc) * _cell),
                    static_cast<float>(_origin.y + (r + 0.5 + dr) * _cell));
      };
      Vec2 centre = at(0.0, 0.0);
      auto edges = CellEdges(cell);
      auto clear_distance = [&](Vec2 p) {
        // A cell without edges stays at infinity, so its centre is taken at once.
        float best = INFINITY;
        for (const Edge& e : edges)
          best = std::min(best, SegmentDistanceSq(p, e.a, e.b));
        return best;
      };
      Vec2 chosen = centre;
      float chosen_distance = clear_distance(centre);
      for (Vec2 nudge : kReferenceNudges) {
        if (chosen_distance >= clearance * clearance) break;
        Vec2 p = at(nudge.x, nudge.y);
        float d = clear_distance(p);
        // If no candidate is clear enough, the farthest one found still wins.
        if (d > chosen_distance) {
          chosen = p;
          chosen_distance = d;
        }
      }
      _reference[cell] = chosen;
    }
  }
}

void PolygonInterior::ComputeSolidFlags() {
  // Walk each row from the left, outside the outline, to each reference point in turn: the
  // parity of the crossings on the way is the solid flag. A step between two neighbouring
  // reference points stays inside their two cells, so only their edges can cross it.
  _solid.assign(_reference.size(), 0);
  auto crossings = [](Vec2 p, Vec2 q, std::span<const Edge> edges, std::span<const Edge> skip) {
    int n = 0;
    for (const Edge& e : edges) {
      // An edge filed under both cells would otherwise count twice and cancel itself out of the
      // parity.
      bool listed = std::any_of(skip.begin(), skip.end(),
                                [&](const Edge& s) { return s.a == e.a && s.b == e.b; });
      if (!listed && SegmentCrossesEdge(p, q, e.a, e.b)) ++n;
    }
    return n;
  };
  for (int r = 0; r < _rows; ++r) {
    std::size_t first = CellIndex(0, r);
    // The start lies one cell left of the bounds, where nothing is solid, and level with the
    // reference point, so only the first cell's edges can be in between. The limit keeps the value
    // within float range.
    Vec2 outside = {static_cast<float>(std::max<double>(-FLT_MAX, _origin.x - _cell)),
                    _reference[first].y};
    int parity = crossings(outside, _reference[first], CellEdges(first), {}) & 1;
    _solid[first] = static_cast<std::uint8_t>(parity);
    for (int c = 1; c < _cols; ++c) {
      std::size_t prev = CellIndex(c - 1, r), cell = CellIndex(c, r);
      Vec2 p = _reference[prev], q = _reference[cell];
      int n =
          crossings(p, q, CellEdges(prev), {}) + crossings(p, q, CellEdges(cell), CellEdges(prev));
      // Crossing counts of 1, 0 and 1 along a row give the flags 1, 1, 0.
      parity ^= n & 1;
      _solid[cell] = static_cast<std::uint8_t>(parity);
    }
  }
}

bool PolygonInterior::Contains(Vec2 p) const {
  if (_edge_count == 0) return false;
  int c = Column(p.x), r = Row(p.y);
  if (c < 0 || r < 0 || c >= _cols || r >= _rows) return false;
  std::size_t cell = CellIndex(c, r);
  bool solid = _solid[cell] != 0;
  Vec2 ref = _reference[cell];
  // The way to the reference point stays inside the cell, so its own edges are enough. With a
  // solid reference point, one crossing means p is empty and two mean it is solid.
  for (const Edge& e : CellEdges(cell)) {
    if (SegmentCrossesEdge(p, ref, e.a, e.b)) solid = !solid;
  }
  return solid;
}

bool PolygonInterior::OverlapsCircle(Vec2 center, float radius) const {
  // Zero, negative and NaN radii all fall back to the point test.
  if (!(radius > 0.0f)) return Contains(center);
  if (_edge_count == 0) return false;
  Bounds box{center - Vec2(radius, radius), center + Vec2(radius, radius)};
  if (!box.Overlaps(_bounds)) return false;
  // Column and Row may return one cell past either end, so the range is cut to the grid.
  int c0 = std::max(0, Column(box.min.x)), c1 = std::min(_cols - 1, Column(box.max.x));
  int r0 = std::max(0, Row(box.min.y)), r1 = std::min(_rows - 1, Row(box.max.y));
  float r2 = radius * radius;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (const Edge& e : CellEdges(CellIndex(c, r))) {
        // Strictly less, so a circle that just touches an edge does not overlap through it.
        // Meeting an edge again in another cell is harmless here.
        if (SegmentDistanceSq(center, e.a, e.b) < r2) return true;
      }
    }
  }
  // No edge is within reach, so the circle lies wholly in solid or wholly in empty space and its
  // centre decides.
  return Contains(center);
}

// Tells whether the segment crosses an edge; one that lies entirely within the solid gives false.
// The first crossing settles it, so edges filed under several cells need no filtering as they do
// in ComputeSolidFlags.
bool PolygonInterior::CrossesOutline(Vec2 a, Vec2 b) const {
  if (_edge_count == 0 || !Finite(a) || !Finite(b)) return false;
  Bounds box{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  if (!box.Overlaps(_bounds)) return false;
  int c0 = std::max(0, Column(box.min.x)), c1 = std::min(_cols - 1, Column(box.max.x));
  int r0 = std::max(0, Row(box.min.y)), r1 = std::min(_rows - 1, Row(box.max.y));
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (const Edge& e : CellEdges(CellIndex(c, r))) {
        if (SegmentCrossesEdge(a, b, e.a, e.b)) return true;
      }
    }
  }
  return false;
}

// Probes both sides of up to 9 edges and lets them vote. The solid is what counts, not the
// winding: a hole and an outer boundary that wind the same way have it on opposite sides.
bool PolygonInterior::SolidOnLeft(std::span<const Vec2> path) const {
  constexpr std::size_t kSamples = 9;
  std::size_t n = path.size();
  int votes = 0;
  for (std::size_t k = 0; k < std::min(kSamples, n); ++k) {
    // Spreads the samples over the path: 20 points give the edges 0, 2, 4, 6, 8, 11, 13, 15 and
    // 17, while a path of 9 or fewer has each edge tried.
    std::size_t i = k * n / std::min(kSamples, n);
    Vec2 a = path[i], b = path[(i + 1) % n];
    Vec2 e = b - a;
    float len = e.Length();
    if (!(len > 0.0f)) continue;
    Vec2 left = Vec2(-e.y, e.x) / len;
    // Short edges use a quarter of their length, so the probe is less likely to jump over a thin
    // part.
    float step = std::min(0.25f * len, 0.01f);
    Vec2 mid = (a + b) * 0.5f;
    bool solid_left = Contains(mid + left * step);
    bool solid_right = Contains(mid - left * step);
    // Equal answers say nothing about the side, so such an edge does not vote.
    if (solid_left != solid_right) votes += solid_left ? 1 : -1;
  }
  // A tie, or no vote at all, leaves the choice to the sign of the path's area.
  return votes != 0 ? votes > 0 : SignedArea2(path) > 0.0;
}

}  // namespace vantrel
