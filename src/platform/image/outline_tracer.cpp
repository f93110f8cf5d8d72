#include "platform/image/outline_tracer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {
namespace {

// Headings along the cracks, clockwise as seen on the picture: east, south, west, north.
enum Heading : std::uint8_t { E = 0, S = 1, W = 2, N = 3, NONE = 4 };
constexpr int DX[4] = {1, 0, -1, 0};
constexpr int DY[4] = {0, 1, 0, -1};

// The four cells around a vertex, as bits: 1 up-left, 2 up-right, 4 down-left, 8 down-right.
// A step along a heading is possible when the solid cell is on its right and the empty one on
// its left; at a vertex the walk tries a left turn, then straight on, then a right turn. Trying
// left first joins cells that touch only at a corner into one outline.
constexpr bool CanStep(int cells, int heading) {
  bool a = cells & 1, b = cells & 2, c = cells & 4, d = cells & 8;
  switch (heading) {
    case E:
      return d && !b;
    case S:
      return c && !d;
    case W:
      return a && !c;
    default:
      return b && !a;
  }
}

constexpr std::array<std::array<std::uint8_t, 4>, 16> MakeTurnTable() {
  std::array<std::array<std::uint8_t, 4>, 16> table{};
  for (int cells = 0; cells < 16; ++cells) {
    for (int heading = 0; heading < 4; ++heading) {
      table[cells][heading] = NONE;
      for (int turn : {3, 0, 1}) {
        int next = (heading + turn) % 4;
        if (CanStep(cells, next)) {
          table[cells][heading] = static_cast<std::uint8_t>(next);
          break;
        }
      }
    }
  }
  return table;
}
constexpr auto TURN = MakeTurnTable();

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// The picture as two bit planes: solid pixels, and the vertical cracks already traced (marked
// on the pixel right of the crack). Bit x + 1 of a row is pixel x, and there is an empty border
// (an extra row above and below, an extra bit left and right), so every vertex has four cells
// around it and no step needs a bounds check. One bit a pixel keeps a 2048-pixel picture's
// plane in cache while the walk jumps from row to row, which is what keeps tracing fast.
class Grid {
 public:
  Grid(int width, int height)
      : _height(height),
        _words(static_cast<std::size_t>(width + 2 + 63) / 64 + 1),
        _solid(_words * (static_cast<std::size_t>(height) + 2), 0),
        _traced(_solid.size(), 0) {}

  // The row of picture row y; the caller sets bit x + 1 for each solid pixel x.
  std::uint64_t* solid_row(int y) { return &_solid[static_cast<std::size_t>(y + 1) * _words]; }

  template <class Sink>
  void Trace(Sink&& sink);

 private:
  // Bits i and i + 1 of a row.
  static unsigned TwoBits(const std::uint64_t* row, int i) {
    const int offset = i & 63;
    const std::uint64_t* word = row + (i >> 6);
    std::uint64_t bits = word[0] >> offset;
    if (offset == 63) bits |= word[1] << 1;
    return static_cast<unsigned>(bits & 3);
  }
  bool IsTraced(std::size_t row, int i) const {
    return (_traced[row * _words + (i >> 6)] >> (i & 63)) & 1;
  }
  void MarkTraced(std::size_t row, int i) {
    _traced[row * _words + (i >> 6)] |= std::uint64_t{1} << (i & 63);
  }

  // Walks one outline from a crack back to it, collecting its corners and whether each turns
  // left.
  void TraceLoop(int vx, int vy, int heading);

  int _height;
  std::size_t _words;  // per row
  std::vector<std::uint64_t> _solid;
  std::vector<std::uint64_t> _traced;
  std::vector<PixelPoint> _corners;
  std::vector<std::uint8_t> _left_turns;
};

// Vertex (vx, vy) has the cells of rows vy and vy + 1 (with the border row first), bits vx and
// vx + 1, around it.
void Grid::TraceLoop(int vx, int vy, int heading) {
  _corners.clear();
  _left_turns.clear();
  const int start_x = vx, start_y = vy, start_heading = heading;
  for (;;) {
    if (heading == S) {
      MarkTraced(static_cast<std::size_t>(vy) + 1, vx + 1);
    } else if (heading == N) {
      MarkTraced(static_cast<std::size_t>(vy), vx + 1);
    }
    vx += DX[heading];
    vy += DY[heading];
    const std::uint64_t* above = &_solid[static_cast<std::size_t>(vy) * _words];
    const unsigned cells = TwoBits(above, vx) | TwoBits(above + _words, vx) << 2;
    const int next = TURN[cells][heading];
    if (next != heading) {
      _corners.push_back({vx, vy});
      _left_turns.push_back(next == (heading + 3) % 4);
    }
    if (vx == start_x && vy == start_y && next == start_heading) return;
    heading = next;
  }
}

// Every outline has a vertical crack; the scan finds each untraced one, row by row and 64
// cells at a time, and traces the outline it belongs to. The sink returns false to stop.
template <class Sink>
void Grid::Trace(Sink&& sink) {
  for (int y = 0; y < _height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) + 1;
    const std::uint64_t* cells = &_solid[row * _words];
    for (std::size_t k = 0; k < _words; ++k) {
      const std::uint64_t next_low = k + 1 < _words ? cells[k + 1] & 1 : 0;
      // Bit j: the cells left and right of vertex column 64k + j differ.
      std::uint64_t cracks = cells[k] ^ ((cells[k] >> 1) | (next_low << 63));
      while (cracks != 0) {
        const int vx = static_cast<int>(k * 64) + std::countr_zero(cracks);
        cracks &= cracks - 1;
        if (IsTraced(row, vx + 1)) continue;
        if ((cells[vx >> 6] >> (vx & 63)) & 1) {
          TraceLoop(vx, y, S);
        } else {
          TraceLoop(vx, y + 1, N);
        }
        if (!sink(_corners, _left_turns)) return;
      }
    }
  }
}

// Row builders, 64 pixels to a word: 16 at a time where SSE2 is there, one at a time otherwise.
// A word's bits go in at bit x + 1, past the border bit.
void PutWord(std::uint64_t* row, int x, std::uint64_t bits) {
  const int i = x + 1, offset = i & 63;
  row[i >> 6] |= bits << offset;
  if (offset != 0) row[(i >> 6) + 1] |= bits >> (64 - offset);
}

template <class Sixteen, class One>
void FillRow(std::uint64_t* row, int width, Sixteen sixteen, One one) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 64 <= width; x += 64) {
    const std::uint64_t bits = std::uint64_t{sixteen(x)} | std::uint64_t{sixteen(x + 16)} << 16 |
                               std::uint64_t{sixteen(x + 32)} << 32 |
                               std::uint64_t{sixteen(x + 48)} << 48;
    if (bits != 0) PutWord(row, x, bits);
  }
#else
  (void)sixteen;
#endif
  for (; x < width; ++x) {
    if (one(x)) PutWord(row, x, 1);
  }
}

void FillFromMask(std::uint64_t* row, const std::uint8_t* mask, int width) {
  FillRow(
      row, width,
      [mask](int x) -> unsigned {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) &
               0xFFFFu;
#else
        return x;
#endif
      },
      [mask](int x) { return mask[x] != 0; });
}

void FillFromAlpha(std::uint64_t* row, const std::uint8_t* rgba, int width,
                   std::uint8_t threshold) {
  FillRow(
      row, width,
      [rgba, threshold](int x) -> unsigned {
#if defined(__SSE2__)
        const __m128i* p = reinterpret_cast<const __m128i*>(rgba + x * 4);
        // Alpha is the top byte of each little-endian pixel word.
        const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(p), 24);
        const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(p + 1), 24);
        const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(p + 2), 24);
        const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(p + 3), 24);
        const __m128i alpha = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(alpha, limit), alpha)));
#else
        return x + threshold;
#endif
      },
      [rgba, threshold](int x) { return rgba[x * 4 + 3] >= threshold; });
}

// The squared distance from p to the segment a-b, times the segment's squared length: within
// one segment that orders points as the distance does, and needs no division. Exact in 64 bits
// for coordinates below 2^20.
std::int64_t ScaledDistance(PixelPoint p, PixelPoint a, PixelPoint b, std::int64_t len2) {
  const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
  const std::int64_t px = p.x - a.x, py = p.y - a.y;
  const std::int64_t t = px * dx + py * dy;
  if (len2 == 0) return px * px + py * py;
  if (t <= 0) return (px * px + py * py) * len2;
  if (t >= len2) {
    const std::int64_t qx = p.x - b.x, qy = p.y - b.y;
    return (qx * qx + qy * qy) * len2;
  }
  const std::int64_t cross = px * dy - py * dx;
  return cross * cross;
}

// Turns one traced loop into its outline. Scratch space is reused across loops, so a picture
// with thousands of small shapes allocates nothing per shape beyond its result.
class Shaper {
 public:
  explicit Shaper(float tolerance)
      : _exact(!(tolerance > 0.0f)),
        // Shaping works in doubled coordinates, where edge midpoints are whole numbers.
        _tolerance2(4.0 * static_cast<double>(tolerance) * tolerance) {}

  void Run(const std::vector<PixelPoint>& corners, const std::vector<std::uint8_t>& left_turns,
           PixelOutline& out) {
    out.clear();
    if (_exact) {
      out.reserve(corners.size());
      for (PixelPoint c : corners)
        out.push_back({static_cast<float>(c.x), static_cast<float>(c.y)});
      return;
    }
    Smooth(corners, left_turns);
    Simplify();
    out.reserve(_kept);
    for (std::size_t i = 0; i < _smooth.size(); ++i) {
      if (_keep[i]) out.push_back({_smooth[i].x * 0.5f, _smooth[i].y * 0.5f});
    }
  }

 private:
  // A staircase of one-pixel steps is the picture's way of drawing a slanted or curved wall: a
  // step's corner (the turns alternate left and right, and one of its edges is one pixel long)
  // is replaced by the midpoints of its two edges, which lie on the wall the staircase stands
  // for. Other corners are real (a rectangle's, the end of a thin bar, where two long walls
  // meet) and stay.
  void Smooth(const std::vector<PixelPoint>& corners, const std::vector<std::uint8_t>& left_turns) {
    const std::size_t n = corners.size();
    _smooth.clear();
    _real.resize(n);
    auto length = [&](std::size_t i, std::size_t j) {
      return std::abs(corners[i].x - corners[j].x) + std::abs(corners[i].y - corners[j].y);
    };
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t before = (i + n - 1) % n, after = (i + 1) % n;
      const std::uint8_t turn = left_turns[i];
      _real[i] = turn == left_turns[before] || turn == left_turns[after] ||
                 (length(before, i) > 1 && length(i, after) > 1);
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      if (_real[i]) _smooth.push_back({corners[i].x * 2, corners[i].y * 2});
      if (!_real[i] || !_real[j]) {
        _smooth.push_back({corners[i].x + corners[j].x, corners[i].y + corners[j].y});
      }
    }
  }

  // Douglas-Peucker on the closed outline, split at its first point and the point farthest from
  // it. The farthest point of each half is kept whatever its distance, so a small shape keeps
  // its area instead of collapsing onto its diagonal.
  void Simplify() {
    const std::vector<PixelPoint>& loop = _smooth;
    const std::size_t n = loop.size();
    _keep.assign(n, 1);
    _kept = n;
    if (n <= 4) return;
    std::size_t far = 1;
    std::int64_t best = -1;
    for (std::size_t i = 1; i < n; ++i) {
      const std::int64_t dx = loop[i].x - loop[0].x, dy = loop[i].y - loop[0].y;
      if (dx * dx + dy * dy > best) {
        best = dx * dx + dy * dy;
        far = i;
      }
    }
    std::fill(_keep.begin(), _keep.end(), 0);
    _keep[0] = _keep[far] = 1;
    _stack.clear();
    _stack.push_back({0, far, true});
    _stack.push_back({far, n, true});
    auto at = [&](std::size_t i) { return loop[i == n ? 0 : i]; };
    while (!_stack.empty()) {
      const Span span = _stack.back();
      _stack.pop_back();
      if (span.to - span.from < 2) continue;
      const PixelPoint a = at(span.from), b = at(span.to);
      const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
      const std::int64_t len2 = dx * dx + dy * dy;
      std::size_t worst = span.from;
      std::int64_t worst_scaled = -1;
      for (std::size_t i = span.from + 1; i < span.to; ++i) {
        const std::int64_t scaled = ScaledDistance(loop[i], a, b, len2);
        if (scaled > worst_scaled) {
          worst_scaled = scaled;
          worst = i;
        }
      }
      const double limit = _tolerance2 * static_cast<double>(len2 == 0 ? 1 : len2);
      if (static_cast<double>(worst_scaled) > limit || (span.forced && worst_scaled > 0)) {
        _keep[worst] = 1;
        _stack.push_back({span.from, worst, false});
        _stack.push_back({worst, span.to, false});
      }
    }
    // Where an outline passes the same point twice, dropping everything between the two
    // passes would leave it twice in a row; such an outline keeps every point.
    _kept = 0;
    std::size_t previous = n;
    std::size_t first = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (!_keep[i]) continue;
      if (previous < n && loop[previous] == loop[i]) {
        KeepAll();
        return;
      }
      if (first == n) first = i;
      previous = i;
      ++_kept;
    }
    if (_kept < 3 || loop[previous] == loop[first]) KeepAll();
  }

  void KeepAll() {
    std::fill(_keep.begin(), _keep.end(), 1);
    _kept = _keep.size();
  }

  struct Span {
    std::size_t from;
    std::size_t to;  // may be n: the first point again
    bool forced;
  };
  bool _exact;
  double _tolerance2;
  std::vector<std::uint8_t> _real;
  std::vector<PixelPoint> _smooth;
  std::vector<std::uint8_t> _keep;
  std::size_t _kept = 0;
  std::vector<Span> _stack;
};

// Shapes each traced loop and hands it to emit; false when the outlines would have more than
// max_points points in all (the trace stops there).
template <class Emit>
bool TraceGrid(Grid& grid, float tolerance, std::size_t max_points, Emit emit) {
  Shaper shaper(tolerance);
  PixelOutline outline;
  std::size_t points = 0;
  bool complete = true;
  grid.Trace([&](const std::vector<PixelPoint>& corners, const std::vector<std::uint8_t>& turns) {
    shaper.Run(corners, turns, outline);
    points += outline.size();
    complete = points <= max_points;
    if (complete) emit(outline);
    return complete;
  });
  return complete;
}

std::vector<PixelOutline> TraceGridOutlines(Grid& grid, float tolerance) {
  std::vector<PixelOutline> outlines;
  TraceGrid(grid, tolerance, SIZE_MAX,
            [&](const PixelOutline& outline) { outlines.push_back(outline); });
  return outlines;
}

Grid PictureGrid(const Image& picture, std::uint8_t alpha_threshold) {
  Grid grid(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y)
    FillFromAlpha(grid.solid_row(y), picture.pixel(0, y), picture.width, alpha_threshold);
  return grid;
}

}  // namespace

std::vector<PixelOutline> TraceOutlines(MaskView mask, float tolerance) {
  if (!mask.data || mask.width <= 0 || mask.height <= 0) return {};
  Grid grid(mask.width, mask.height);
  for (int y = 0; y < mask.height; ++y)
    FillFromMask(grid.solid_row(y), mask.data + y * mask.stride, mask.width);
  return TraceGridOutlines(grid, tolerance);
}

std::vector<PixelOutline> TraceOutlines(const Image& picture, std::uint8_t alpha_threshold,
                                        float tolerance) {
  if (picture.empty()) return {};
  Grid grid = PictureGrid(picture, alpha_threshold);
  return TraceGridOutlines(grid, tolerance);
}

std::optional<OutlinePaths> TraceWorldOutlines(const Image& picture, float pixels_per_unit,
                                               std::size_t max_points) {
  OutlinePaths paths;
  if (picture.empty()) return paths;
  Grid grid = PictureGrid(picture, ALPHA_THRESHOLD);
  const float cx = static_cast<float>(picture.width) * 0.5f;
  const float cy = static_cast<float>(picture.height) * 0.5f;
  bool complete = TraceGrid(grid, OUTLINE_TOLERANCE, max_points, [&](const PixelOutline& outline) {
    std::vector<Vec2>& path = paths.emplace_back();
    path.reserve(outline.size());
    // y flips, so the order is reversed to keep outer boundaries counter-clockwise.
    for (auto it = outline.rbegin(); it != outline.rend(); ++it)
      path.push_back({(it->x - cx) / pixels_per_unit, (cy - it->y) / pixels_per_unit});
  });
  if (!complete) return std::nullopt;
  return paths;
}

double SignedArea(const std::vector<Vec2>& path) {
  double twice = 0.0;
  for (std::size_t i = 0, n = path.size(); i < n; ++i) {
    const Vec2 a = path[i], b = path[(i + 1) % n];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return twice * 0.5;
}

}  // namespace vantrel
