#include "race/level_look.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "maps/level_map.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "race/camera_math.h"
#include "race/camera_script.h"
#include "race/coin_script.h"
#include "race/polygon_triangulation.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

LevelTheme Walls(const char* name, Color sky) {
  std::string base = std::string("Walls/") + name;
  return LevelTheme{base + "_fill", base + "_top", base + "_rim", sky};
}

}  // namespace

const LevelTheme& ThemeForBackground(std::string_view background) {
  struct Named {
    std::string_view background;
    LevelTheme theme;
  };
  // Levels that share a background share its walls; the first entry is the fallback.
  static const Named themes[] = {
      {"Backgrounds/level6_bg", Walls("cliffs", Color::Bytes(47, 134, 224))},
      {"Backgrounds/level2_bg", Walls("sands", Color::Bytes(59, 155, 232))},
      {"Backgrounds/level3_bg", Walls("canyon", Color::Bytes(75, 42, 123))},
      {"Backgrounds/level4_bg", Walls("reef", Color::Bytes(95, 211, 232))},
      {"Backgrounds/level5_bg", Walls("pyramid", Color::Bytes(42, 79, 143))},
      {"Backgrounds/level7_bg", Walls("troy", Color::Bytes(60, 127, 214))},
      {"Backgrounds/endlesssky", Walls("sky", Color::Bytes(31, 95, 200))},
      {"Backgrounds/space01", Walls("space", Color::Bytes(7, 5, 26))},
      {"Backgrounds/space02", Walls("moon", Color::Bytes(2, 3, 10))},
  };
  for (const Named& n : themes) {
    if (n.background == background) return n.theme;
  }
  return themes[0].theme;
}

const LevelTheme& ThemeForLevel(int level) {
  struct Own {
    int level;
    LevelTheme theme;
  };
  // Levels that share a background but are set somewhere else of their own: the tutorial's
  // timber hall over a meadow, the beach of the bay, the deep sea below Atlantis, the brick road
  // through the clouds, the marble temples above Troy, the crystal and the floating rock of the
  // sky islands, the snail's mossy garden.
  static const Own own[] = {
      {1, Walls("meadow", Color::Bytes(47, 134, 224))},
      {9, Walls("bay", Color::Bytes(47, 134, 224))},
      {12, Walls("deep", Color::Bytes(14, 42, 78))},
      {13, Walls("brick", Color::Bytes(31, 95, 200))},
      {14, Walls("marble", Color::Bytes(60, 127, 214))},
      {15, Walls("crystal", Color::Bytes(31, 95, 200))},
      {16, Walls("garden", Color::Bytes(47, 134, 224))},
      {17, Walls("islands", Color::Bytes(31, 95, 200))},
  };
  for (const Own& o : own) {
    if (o.level == level) return o.theme;
  }
  return ThemeForBackground(GameData::LevelTextureAssetString(level));
}

namespace wall_look {

void Fill(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes, Strip& out) {
  polygon_triangulation::TriangulateWithHoles(outer, holes, out.vertices, out.triangles);
  out.uvs.clear();
  for (Vec2 p : out.vertices)
    out.uvs.push_back({p.x / TILE, -p.y / TILE});
}

namespace {

struct Edge {
  Vec2 a, b;
  Vec2 normal;  // towards the air
  float length;
  bool top;
};

// The offset of a corner between two edges: along the mean of their normals, longer where the
// corner is sharp (up to twice the width) so the strip keeps its width on both edges.
Vec2 Miter(Vec2 n0, Vec2 n1) {
  Vec2 m = (n0 + n1).Normalized();
  if (m == Vec2{}) return n1;
  return m / std::max(Vec2::Dot(m, n1), 0.5f);
}

// One run of edges of the same kind: a strip through their corners.
void AddRun(const std::vector<Edge>& edges, std::size_t first, std::size_t count, bool closed,
            float outer, float inner, Strip& out) {
  const std::size_t n = edges.size();
  auto edge = [&](std::size_t k) -> const Edge& { return edges[(first + k) % n]; };
  int base = static_cast<int>(out.vertices.size());
  float u = 0.0f;
  for (std::size_t j = 0; j <= count; ++j) {
    Vec2 p = j < count ? edge(j).a : edge(count - 1).b;
    Vec2 offset;
    if (closed) {
      offset = Miter(edge((j + count - 1) % count).normal, edge(j % count).normal);
    } else if (j == 0) {
      offset = edge(0).normal;
    } else if (j == count) {
      offset = edge(count - 1).normal;
    } else {
      offset = Miter(edge(j - 1).normal, edge(j).normal);
    }
    out.vertices.push_back(p + offset * outer);
    out.vertices.push_back(p - offset * inner);
    out.uvs.push_back({u / TILE, 0.0f});
    out.uvs.push_back({u / TILE, 1.0f});
    if (j < count) u += edge(j).length;
  }
  for (std::size_t j = 0; j < count; ++j) {
    int o0 = base + static_cast<int>(2 * j);
    int i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
    out.triangles.insert(out.triangles.end(), {o0, i0, o1, i0, i1, o1});
  }
}

}  // namespace

void EdgeStrips(const std::vector<Vec2>& ring, Strip& tops, Strip& rims) {
  std::vector<Edge> edges;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    float length = (b - a).Length();
    if (length < 1e-4f) continue;
    Vec2 d = (b - a) / length;
    Vec2 normal{d.y, -d.x};  // the wall is on the left: the air on the right
    edges.push_back({a, b, normal, length, normal.y > TOP_NORMAL_Y});
  }
  const std::size_t n = edges.size();
  if (n < 3) return;
  std::size_t start = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (edges[i].top != edges[(i + n - 1) % n].top) {
      start = i;
      break;
    }
  }
  if (start == n) {
    Strip& out = edges[0].top ? tops : rims;
    AddRun(edges, 0, n, true, edges[0].top ? TOP_OUTER : RIM_OUTER,
           edges[0].top ? TOP_INNER : RIM_INNER, out);
    return;
  }
  std::size_t k = 0;
  while (k < n) {
    std::size_t first = (start + k) % n;
    bool top = edges[first].top;
    std::size_t count = 1;
    while (k + count < n && edges[(first + count) % n].top == top)
      ++count;
    AddRun(edges, first, count, false, top ? TOP_OUTER : RIM_OUTER, top ? TOP_INNER : RIM_INNER,
           top ? tops : rims);
    k += count;
  }
}

}  // namespace wall_look

namespace {

std::shared_ptr<Texture> RepeatingTexture(Resources& resources, const std::string& name) {
  std::shared_ptr<Texture> t = resources.LoadTexture(name);
  if (t) t->wrap_mode = Texture::WrapMode::Repeat;
  return t;
}

MeshRenderer& MeshChild(GameObject& parent, const char* name, std::shared_ptr<Texture> texture,
                        int order, const wall_look::Strip& strip) {
  GameObject& o = parent.CreateChild(name);
  auto& renderer = o.AddComponent<MeshRenderer>();
  renderer.texture = std::move(texture);
  renderer.sorting_order = order;
  renderer.mesh.vertices = strip.vertices;
  renderer.mesh.uvs = strip.uvs;
  renderer.mesh.triangles = strip.triangles;
  return renderer;
}

// The wall's pieces are worked out in the world; the wall's object sits wherever its level does.
wall_look::Strip ToLocal(const Transform& t, wall_look::Strip strip) {
  for (Vec2& v : strip.vertices)
    v = t.InverseTransformPoint(v);
  return strip;
}

void BuildWalls(const LevelMap& map, GameObject& level, const LevelTheme& theme,
                Resources& resources) {
  auto fill = RepeatingTexture(resources, theme.fill);
  auto top = RepeatingTexture(resources, theme.top);
  auto rim = RepeatingTexture(resources, theme.rim);
  for (std::size_t w = 0; w < map.walls.size(); ++w) {
    GameObject* wall = level.FindChild("Wall" + std::to_string(w + 1));
    if (!wall) continue;
    // Each wall is one collider: its outlines nest by the even-odd rule.
    std::vector<std::vector<Vec2>> outlines{map.walls[w]};
    wall_look::Strip fills, tops, rims;
    for (const auto& shape : polygon_triangulation::GroupOutlines(outlines)) {
      std::vector<Vec2> outer = outlines[static_cast<std::size_t>(shape.outer)];
      if (polygon_triangulation::SignedArea(outer) < 0.0f) std::reverse(outer.begin(), outer.end());
      std::vector<std::vector<Vec2>> holes;
      for (int h : shape.holes) {
        std::vector<Vec2> hole = outlines[static_cast<std::size_t>(h)];
        if (polygon_triangulation::SignedArea(hole) > 0.0f) std::reverse(hole.begin(), hole.end());
        holes.push_back(std::move(hole));
      }
      wall_look::Strip one;
      wall_look::Fill(outer, holes, one);
      int base = static_cast<int>(fills.vertices.size());
      fills.vertices.insert(fills.vertices.end(), one.vertices.begin(), one.vertices.end());
      fills.uvs.insert(fills.uvs.end(), one.uvs.begin(), one.uvs.end());
      for (int i : one.triangles)
        fills.triangles.push_back(base + i);
      wall_look::EdgeStrips(outer, tops, rims);
      for (const auto& hole : holes)
        wall_look::EdgeStrips(hole, tops, rims);
    }
    const Transform& t = wall->transform();
    MeshChild(*wall, "Fill", fill, LevelLayers::WALL_FILL, ToLocal(t, fills));
    MeshChild(*wall, "Rim", rim, LevelLayers::WALL_RIM, ToLocal(t, rims));
    MeshChild(*wall, "Top", top, LevelLayers::WALL_TOP, ToLocal(t, tops));
  }
}

// The widest screen the background is laid out for (32:9).
constexpr float WIDEST_ASPECT = 32.0f / 9.0f;

struct SeenRect {
  Vec2 low, high;
};

// The part of a background at depth `dis`, as placed in the level, that the camera ever shows:
// the character stays between the level's bounds and the camera within its follow window of
// it, zoomed out at most as far as the race's speed zoom goes. The map preview shows the whole
// height between the bounds at once, but from their middle: it sees no more of a background
// than the race does from the bounds' ends. Without bounds or a start, nothing is known.
std::optional<SeenRect> SeenPartOfBackground(const LevelMap& map, float dis) {
  const LevelMap::Object* start = map.FindMarker("Start");
  const LevelMap::Object* bound1 = map.FindMarker("Bound1");
  const LevelMap::Object* bound2 = map.FindMarker("Bound2");
  if (!start || !bound1 || !bound2) return std::nullopt;
  Vec2 s = start->position;
  Vec2 b1 = bound1->position, b2 = bound2->position;
  Vec2 lowest{std::min(b1.x, b2.x) + CameraScript::MIN_X,
              std::min(b1.y, b2.y) + CameraScript::MIN_Y};
  Vec2 highest{std::max(b1.x, b2.x) + CameraScript::MAX_X,
               std::max(b1.y, b2.y) + CameraScript::MAX_Y};
  float zoom = CameraScript::CAMERA_MAX_ZOON;
  float reach = camera_math::BackgroundReach(zoom, zoom, dis);
  Vec2 r{reach * WIDEST_ASPECT, reach};
  SeenRect seen;
  seen.low = Vec2{camera_math::BackgroundSpot(lowest.x, s.x, dis),
                  camera_math::BackgroundSpot(lowest.y, s.y, dis)} -
             r;
  seen.high = Vec2{camera_math::BackgroundSpot(highest.x, s.x, dis),
                   camera_math::BackgroundSpot(highest.y, s.y, dis)} +
              r;
  return seen;
}

// The level's picture, repeating sideways at its own proportions. It is as tall as the part of
// the background the camera ever shows, so a race from the level's floor to its roof passes
// from the picture's ground to the top of its sky; the parallax moves a deep background only a
// little, and a picture stretched over the whole background rectangle would show no more than
// a magnified slice of its middle. It reaches a repeat beyond what is seen at either side, and
// its repeats start at the rectangle's left edge. Without the level's bounds the picture fills
// the rectangle.
void BuildBackground(const LevelMap& map, GameObject& level, int level_number,
                     Resources& resources) {
  const LevelMap::Object* marker = map.FindMarker("Background");
  GameObject* background = level.FindChild("Background");
  if (!marker || !background || !(marker->size.x > 0.0f && marker->size.y > 0.0f)) return;
  std::shared_ptr<Sprite> picture =
      resources.LoadSprite(GameData::LevelTextureAssetString(level_number));
  if (!picture) return;
  picture->texture->wrap_mode = Texture::WrapMode::Repeat;
  Vec2 low = marker->position - marker->size * 0.5f;
  Vec2 high = marker->position + marker->size * 0.5f;
  float left = low.x, right = high.x;
  if (std::optional<SeenRect> seen = SeenPartOfBackground(map, marker->depth)) {
    low.y = seen->low.y;
    high.y = seen->high.y;
    left = std::min(left, seen->low.x);
    right = std::max(right, seen->high.x);
  }
  float tile = (high.y - low.y) * picture->rect.w / picture->rect.h;
  left -= tile;
  right += tile;
  auto& renderer = background->AddComponent<MeshRenderer>();
  renderer.texture = picture->texture;
  renderer.sorting_order = LevelLayers::BACKGROUND;
  Mesh& m = renderer.mesh;
  // The object sits at the rectangle's middle.
  Vec2 o = marker->position;
  float u0 = (left - low.x) / tile, u1 = (right - low.x) / tile;
  m.vertices = {Vec2{left, high.y} - o, Vec2{right, high.y} - o, Vec2{left, low.y} - o,
                Vec2{right, low.y} - o};
  m.uvs = {{u0, 0.0f}, {u1, 0.0f}, {u0, 1.0f}, {u1, 1.0f}};
  m.triangles = {0, 2, 1, 1, 2, 3};
}

void BuildFinishLine(const LevelMap& map, GameObject& level, Resources& resources) {
  const LevelMap::Object* end = map.FindMarker("EndLevel");
  if (!end) return;
  auto texture = RepeatingTexture(resources, "Race/finish_checker");
  if (!texture) return;
  float x = end->position.x - end->size.x / 2.0f;
  float y0 = end->position.y - end->size.y / 2.0f;
  float y1 = end->position.y + end->size.y / 2.0f;
  // One square of the band is half a unit; a repeat of the picture is three units tall.
  float width = 1.0f;
  float repeat =
      width * static_cast<float>(texture->height()) / static_cast<float>(texture->width());
  wall_look::Strip band;
  band.vertices = {
      {x - width / 2, y1}, {x + width / 2, y1}, {x - width / 2, y0}, {x + width / 2, y0}};
  float v = (y1 - y0) / repeat;
  band.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, v}, {1.0f, v}};
  band.triangles = {0, 2, 1, 1, 2, 3};
  MeshRenderer& r = MeshChild(level, "FinishLine", texture, LevelLayers::FINISH_LINE, band);
  r.color = Color::White().WithAlpha(0.85f);
}

void BuildPodium(GameObject& level, Resources& resources) {
  GameObject* podium = level.FindChild("Podium");
  if (!podium) return;
  std::shared_ptr<Sprite> stage = resources.LoadSprite("Race/podium");
  if (!stage) return;
  auto& r = podium->CreateChild("Stage").AddComponent<SpriteRenderer>();
  r.sprite = stage;
  r.sorting_order = LevelLayers::PODIUM;
}

void GiveCoinsPictures(GameObject& level) {
  for (const char* group_name : {"Coins", "BonusCoins"}) {
    GameObject* group = level.FindChild(group_name);
    if (!group) continue;
    for (std::size_t i = 0; i < group->child_count(); ++i) {
      GameObject& coin = group->child(i);
      if (!coin.GetComponent<CoinScript>() || coin.GetComponent<SpriteRenderer>()) continue;
      coin.AddComponent<SpriteRenderer>().sorting_order = LevelLayers::COINS;
    }
  }
}

}  // namespace

void BuildLevelLook(const LevelMap& map, GameObject& level, int level_number,
                    Resources& resources) {
  const LevelTheme& theme = ThemeForLevel(level_number);
  BuildWalls(map, level, theme, resources);
  BuildBackground(map, level, level_number, resources);
  BuildFinishLine(map, level, resources);
  BuildPodium(level, resources);
  GiveCoinsPictures(level);
}

void BuildWallsLook(const LevelMap& map, GameObject& level, const LevelTheme& theme,
                    Resources& resources) {
  BuildWalls(map, level, theme, resources);
}

void BuildUserLevelLook(const LevelMap& map, GameObject& level, Resources& resources) {
  BuildFinishLine(map, level, resources);
  BuildPodium(level, resources);
}

}  // namespace vantrel
