// Queries against a traced level of about 2000 wall edges, as the rope's free-position search
// and the walking make them, and world steps with bodies bouncing in that level.
// Target: at least a million overlap queries a second on one core.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics_shapes.h"
#include "platform/scene.h"

namespace vantrel {
namespace {

using testing::CaveLevel;
using testing::PointSource;

// A headless app on a throwaway folder with the level's walls in its world.
class Level {
 public:
  Level() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    _dir = mkdtemp(pattern.data()) ? pattern : std::string{};
    AppOptions options;
    options.headless = true;
    options.data_dir = _dir;
    _app = std::make_unique<App>(options);
    world = &PhysicsWorld::Of(*_app);
    walls_layer = world->layers().NameToLayer("Walls");
    GameObject& level = scene().CreateObject("LevelUser");
    walls = &level.AddComponent<PolygonCollider>();
    walls->SetPaths(CaveLevel());
    walls->set_layer(walls_layer);
    edges = walls->interior().edge_count();
  }
  ~Level() {
    _app.reset();
    std::error_code ignored;
    if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
  }
  Scene& scene() { return _app->scenes().active_scene(); }
  App& app() { return *_app; }

  PhysicsWorld* world = nullptr;
  PolygonCollider* walls = nullptr;
  int walls_layer = 0;
  std::size_t edges = 0;

 private:
  std::string _dir;
  std::unique_ptr<App> _app;
};

// Query points over the whole frame of the level, solid and empty alike.
std::vector<Vec2> QueryPoints(std::size_t n) {
  PointSource source({-2, -2}, {122, 42});
  std::vector<Vec2> points(n);
  for (Vec2& p : points)
    p = source.Next();
  return points;
}

// One query per iteration at points spread over the level; reports the share that met a wall.
template <class Query>
void RunOverlaps(benchmark::State& state, Query query) {
  Level level;
  LayerMask walls = LayerBit(level.walls_layer);
  std::vector<Vec2> points = QueryPoints(4096);
  std::size_t i = 0, hits = 0;
  for (auto _ : state)
    hits += query(*level.world, points[i++ & 4095], walls) != nullptr;
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["edges"] = static_cast<double>(level.edges);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The rope's free-position search: circles of the character's size.
void BM_OverlapCircle(benchmark::State& state) {
  RunOverlaps(state,
              [](PhysicsWorld& w, Vec2 p, LayerMask m) { return w.OverlapCircle(p, 0.3f, m); });
}
BENCHMARK(BM_OverlapCircle);

void BM_OverlapPoint(benchmark::State& state) {
  RunOverlaps(state, [](PhysicsWorld& w, Vec2 p, LayerMask m) { return w.OverlapPoint(p, m); });
}
BENCHMARK(BM_OverlapPoint);

// Rays of 20 units from points in the cave's empty space, every direction.
void BM_Raycast20(benchmark::State& state) {
  Level level;
  LayerMask walls = LayerBit(level.walls_layer);
  std::vector<Vec2> origins;
  for (Vec2 p : QueryPoints(16384)) {
    if (!level.world->OverlapPoint(p, walls)) origins.push_back(p);
    if (origins.size() == 4096) break;
  }
  std::vector<Vec2> directions(4096);
  PointSource angles({0, 0}, {6.2831853f, 1});
  for (Vec2& d : directions) {
    float a = angles.Next().x;
    d = {std::cos(a), std::sin(a)};
  }
  std::array<RaycastHit, 1> hit;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    std::size_t k = i++ & 4095;
    hits += static_cast<std::size_t>(
        level.world->Raycast(origins[k % origins.size()], directions[k], 20.0f, walls, hit));
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast20);

// Making the level's collider (cleaning, the interior grid, the Box2D chains) and its first step.
void BM_BuildLevelCollider(benchmark::State& state) {
  Level level;
  auto paths = CaveLevel();
  for (auto _ : state) {
    level.walls->SetPaths(paths);
    level.world->Simulate(1.0f / 60.0f);  // the level's first step
  }
}
BENCHMARK(BM_BuildLevelCollider)->Unit(benchmark::kMillisecond);

// A race scene holds every level; all but one are switched off before the first step.
void BM_SceneWithTenLevelsKeepsOne(benchmark::State& state) {
  Level level;
  auto paths = CaveLevel();
  for (auto _ : state) {
    std::vector<GameObject*> levels;
    for (int i = 0; i < 10; ++i) {
      GameObject& o = level.scene().CreateObject("Level" + std::to_string(i + 1));
      auto& walls = o.AddComponent<PolygonCollider>();
      walls.SetPaths(paths);
      level.world->SyncTransforms();
      levels.push_back(&o);
    }
    for (int i = 1; i < 10; ++i)
      levels[static_cast<std::size_t>(i)]->SetActive(false);
    level.world->Simulate(1.0f / 60.0f);
    state.PauseTiming();
    for (GameObject* o : levels)
      level.app().scenes().Destroy(*o);
    level.app().RunFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneWithTenLevelsKeepsOne)->Unit(benchmark::kMillisecond);

// One world step with 20 balls bouncing through the cave.
void BM_WorldStep(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 20; ++i) {
    GameObject& ball = level.scene().CreateObject("Ball");
    ball.transform().local_position = {5.0f + 5.5f * static_cast<float>(i), 28.0f, 0.0f};
    ball.AddComponent<RigidBody>().set_velocity({3.0f, 0.0f});
    ball.AddComponent<CircleCollider>(0.3f);
  }
  for (auto _ : state)
    level.world->Simulate(1.0f / 60.0f);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WorldStep);

}  // namespace
}  // namespace vantrel
