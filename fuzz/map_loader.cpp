// Player-made map files, in both variants: the loader, and what the race builds from a loaded
// map (the walls' interior grid, the run check's course), must refuse or hold any bytes.
//
// Most of a PNG map is its picture, and a mutated byte there only breaks the PNG's checksums:
// the mutator below mostly changes the map record inside the "roPe" chunk and writes the chunk
// back with its checksum, so the fuzzer spends its time in the record's reader.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "maps/map_record.h"
#include "maps/quarlet_file.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/image/png_chunks.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider.h"
#include "platform/physics/polygon_interior.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "replays/run_check.h"

using namespace vantrel;

namespace {

// A headless engine whose one wall collider takes each map's walls, as the race's level object
// does, for the queries the race makes of them (the aim guide's rays, the character's overlap).
struct Physics {
  Physics() {
    AppOptions o;
    o.headless = true;
    o.data_dir = data_dir;
    app = std::make_unique<App>(o);
    world = &PhysicsWorld::Of(*app);
    GameObject& level = app->scenes().active_scene().CreateObject("Level");
    walls = &level.AddComponent<PolygonCollider>();
    int layer = world->layers().NameToLayer("Walls");
    walls->set_layer(layer);
    mask = LayerBit(layer);
  }
  ~Physics() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(data_dir, ec);
  }
  const std::filesystem::path data_dir = fuzz::ScratchPath("-app-data");
  std::unique_ptr<App> app;
  PhysicsWorld* world = nullptr;
  PolygonCollider* walls = nullptr;
  LayerMask mask = 0;
};

}  // namespace

#ifdef VANTREL_LIBFUZZER
namespace {

// The PNG without its "roPe" chunk, and that chunk's data; nothing when bytes is no PNG map.
struct SplitMap {
  std::string png;
  std::string record;
};

std::optional<SplitMap> Split(std::string_view bytes) {
  if (!PngChunks::HasSignature(bytes)) return std::nullopt;
  std::optional<PngChunks::Chunk> chunk = PngChunks::Find(bytes, QuarletFile::CHUNK_TYPE);
  if (!chunk || chunk->position + 12 + chunk->length > bytes.size()) return std::nullopt;
  SplitMap map;
  map.record = std::string(bytes.substr(chunk->position + 8, chunk->length));
  map.png = std::string(bytes.substr(0, chunk->position));
  map.png += bytes.substr(chunk->position + 12 + chunk->length);
  return map;
}

}  // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::Quiet(), true);
  (void)quiet;
  std::string_view bytes = fuzz::Bytes(data, size);
  const bool png = PngChunks::HasSignature(bytes);
  std::filesystem::path file = fuzz::WriteScratchFile(bytes, png ? ".png" : ".rope");
  QuarletMapData map;
  std::string error;
  bool loaded =
      png ? QuarletFile::LoadPNG(file, map, &error) : QuarletFile::LoadPlain(file, map, &error);
  std::error_code gone;
  std::filesystem::remove(file, gone);
  if (!loaded) return 0;
  // The race's view of the map: its walls as solid, and a run's course over them.
  PolygonInterior walls(map.paths);
  for (Vec2 p : {map.player_start, map.rope_start, map.podium, map.level_end_p1}) {
    (void)walls.Contains(p);
    (void)walls.OverlapsCircle(p, RunCheck::CHARACTER_RADIUS);
    (void)walls.CrossesOutline(map.player_start, p);
  }
  RunCheck check(
      RunCourse::FromMap(map.player_start, map.level_end_p1, map.level_end_p2, map.paths));
  (void)check.max_speed();

  static Physics physics;
  physics.walls->SetPaths(map.paths);
  std::array<RaycastHit, 4> hits;
  for (Vec2 direction : {Vec2{1, 0}, Vec2{0, 1}, Vec2{-0.6f, 0.8f}, Vec2{0, -1}}) {
    for (float distance : {0.001f, 20.0f, 1e6f})
      (void)physics.world->Raycast(map.player_start, direction, distance, physics.mask, hits);
  }
  (void)physics.world->OverlapCircle(map.player_start, RunCheck::CHARACTER_RADIUS, physics.mask);
  (void)physics.world->OverlapCircle(map.rope_start, 0.1f, physics.mask);
  return 0;
}

#ifdef VANTREL_LIBFUZZER
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int seed) {
  std::optional<SplitMap> map = Split(fuzz::Bytes(data, size));
  // One mutation in eight goes to the raw bytes, so the PNG layer is tried too.
  if (!map || seed % 8 == 0) return LLVMFuzzerMutate(data, size, max_size);
  const std::size_t overhead = map->png.size() + 12;
  if (overhead >= max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::string record = map->record;
  const std::size_t room = max_size - overhead;
  record.resize(std::max(record.size(), std::min(room, record.size() + 64)));
  std::size_t length = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(record.data()),
                                        std::min(map->record.size(), record.size()), record.size());
  record.resize(length);
  std::optional<std::string> rebuilt =
      PngChunks::InsertBeforeIend(map->png, PngChunks::Make(QuarletFile::CHUNK_TYPE, record));
  if (!rebuilt || rebuilt->size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, rebuilt->data(), rebuilt->size());
  return rebuilt->size();
}
#endif
