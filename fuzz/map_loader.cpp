// Player-made map files, in both variants: the loader, and what the race builds from a loaded
// map (the walls' interior grid, the run check's course), must refuse or hold any bytes.
//
// Most of a PNG map is its picture, and a mutated byte there only breaks the PNG's checksums:
// the mutator below mostly changes the map record inside the "roPe" chunk and writes the chunk
// back with its checksum, so the fuzzer spends its time in the record's reader.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "maps/map_record.h"
#include "maps/quarlet_file.h"
#include "platform/image/png_chunks.h"
#include "platform/physics/polygon_interior.h"
#include "replays/run_check.h"

using namespace vantrel;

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
