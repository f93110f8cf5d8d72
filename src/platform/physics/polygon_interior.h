#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/physics/physics_types.h"
#include "platform/vec2.h"

namespace vantrel {

// The solid enclosed by a set of closed paths, by the even-odd rule: a point is solid when a ray
// from it crosses the paths an odd number of times. Outer boundaries thus enclose solid, holes in
// them are empty and islands in the holes solid again, whatever the winding of each path (a
// traced picture gives any mix).
//
// Point and circle tests take about constant time whatever the number of edges: a uniform grid
// over the paths lists, per cell, the edges that touch the cell and whether a reference point of
// the cell is solid. A point test counts only the crossings between the point and its cell's
// reference point; a circle test looks at the edges of the cells under the circle.
class PolygonInterior {
 public:
  PolygonInterior() = default;
  // Paths need no cleaning; edges with non-finite ends are left out. Any finite points will do,
  // up to the ends of the float range.
  explicit PolygonInterior(std::span<const std::vector<Vec2>> paths);

  bool empty() const { return _edge_count == 0; }
  std::size_t edge_count() const { return _edge_count; }
  // Of every edge; meaningless when empty.
  const Bounds& bounds() const { return _bounds; }
  float cell_size() const { return static_cast<float>(_cell); }

  // Points on the outline may go either way.
  bool Contains(Vec2 p) const;
  // Whether any solid lies closer than radius to center (radius <= 0: Contains).
  bool OverlapsCircle(Vec2 center, float radius) const;
  // Whether the segment a-b crosses an edge of the paths (time about its cells' edges).
  bool CrossesOutline(Vec2 a, Vec2 b) const;
  // Whether the solid lies on the left of the path (seen along its direction), judged by a vote
  // of points just beside a few of its edges. Paths that are part of this set only.
  bool SolidOnLeft(std::span<const Vec2> path) const;

  // Cells at most in each direction, and in all (about).
  static constexpr int MAX_GRID_SIDE = 4096;
  static constexpr std::size_t MAX_CELLS = std::size_t{1} << 20;

 private:
  struct Edge {
    Vec2 a, b;
  };

  void Layout(std::size_t edges, double total_length);
  void FillCells(const std::vector<Edge>& edges);
  void PlaceReferencePoints();
  void ComputeSolidFlags();
  int Column(double x) const;
  int Row(double y) const;
  static int CellOf(double offset);
  std::size_t CellIndex(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(_cols) +
           static_cast<std::size_t>(col);
  }
  std::span<const Edge> CellEdges(std::size_t cell) const {
    return {_cell_edges.data() + _cell_start[cell], _cell_start[cell + 1] - _cell_start[cell]};
  }

  std::size_t _edge_count = 0;
  Bounds _bounds;
  Vec2 _origin;
  double _cell = 1.0;  // doubles: a grid over the whole float range is wider than a float
  double _inv_cell = 1.0;
  int _cols = 0;
  int _rows = 0;
  std::vector<std::uint32_t> _cell_start;  // cells + 1 offsets into _cell_edges
  std::vector<Edge> _cell_edges;           // copies, so a query reads one run of memory
  std::vector<Vec2> _reference;            // per cell: a point of it off every edge
  std::vector<std::uint8_t> _solid;        // per cell: whether its reference point is solid
};

}  // namespace vantrel
