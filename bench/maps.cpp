// Saving and loading a 2048x2048 map (and the editor opening such a picture): the picture
// encoded or decoded, the walls traced or read,
// the file written (flushed to disk, as the game writes it) or read. And a drawn frame of the
// editor while a handle is dragged over such a picture (target: every frame under 8 ms on the
// software renderer; counter max_frame_ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/scene_catalogue.h"
#include "bench_folder.h"
#include "map_pictures.h"
#include "maps/create_map_menu_script.h"
#include "maps/quarlet_file.h"
#include "platform/app.h"
#include "platform/image/png_codec.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"

namespace vantrel::bench {
namespace {

namespace fs = std::filesystem;

struct Files {
  fs::path dir = fs::temp_directory_path() / ("vantrel-bench-maps-" + std::to_string(getpid()));
  QuarletMapData map;
  std::string picture_png;

  Files() {
    Log::SwitchOffForRelease();  // one line per save otherwise
    fs::create_directories(dir);
    map.picture = std::make_shared<const Image>(MakeMapPicture(2048));
    map.pixels_per_unit = 100.0f;
    map.player_start = {-8.0f, 6.0f};
    map.rope_start = {-7.0f, 8.0f};
    map.rope_start_flag = true;
    picture_png = *PngCodec::Encode(*map.picture);
    QuarletFile::SavePNG(dir / "map.png", map);
    QuarletFile::SavePlain(dir / "map.dat", map);
  }
  ~Files() { fs::remove_all(dir); }
};

Files& Shared() {
  static Files files;
  return files;
}

void Sizes(benchmark::State& state, const fs::path& file, const QuarletMapData& map) {
  std::size_t points = 0;
  for (const auto& p : map.paths)
    points += p.size();
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
  state.counters["walls"] = static_cast<double>(map.paths.size());
  state.counters["points"] = static_cast<double>(points);
}

template <bool Png>
void BM_Save(benchmark::State& state) {
  Files& f = Shared();
  QuarletMapData map = f.map;
  const fs::path file = f.dir / (Png ? "saved.png" : "saved.dat");
  for (auto _ : state) {
    bool ok = Png ? QuarletFile::SavePNG(file, map) : QuarletFile::SavePlain(file, map);
    if (!ok) state.SkipWithError("save failed");
  }
  Sizes(state, file, map);
}

template <bool Png>
void BM_Load(benchmark::State& state) {
  Files& f = Shared();
  const fs::path file = f.dir / (Png ? "map.png" : "map.dat");
  QuarletMapData map;
  for (auto _ : state) {
    map = QuarletMapData{};
    bool ok = Png ? QuarletFile::LoadPNG(file, map) : QuarletFile::LoadPlain(file, map);
    if (!ok) state.SkipWithError("load failed");
  }
  Sizes(state, file, map);
}

// The picture alone, for scale: what a plain picture viewer pays.
void BM_EncodePicture(benchmark::State& state) {
  const Image& picture = *Shared().map.picture;
  for (auto _ : state)
    benchmark::DoNotOptimize(PngCodec::Encode(picture));
}

void BM_DecodePicture(benchmark::State& state) {
  const std::string& png = Shared().picture_png;
  for (auto _ : state)
    benchmark::DoNotOptimize(PngCodec::Decode(png));
}

// The map editor opening a 2048x2048 picture that is not a map yet: read, decoded and traced,
// as its worker thread does before the first frame that shows the walls.
void BM_EditorOpensPicture(benchmark::State& state) {
  Files& f = Shared();
  const fs::path file = f.dir / "picture.png";
  if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << f.picture_png;
  std::size_t points = 0;
  for (auto _ : state) {
    CreateMapMenuScript::Work work;
    work.path = file;
    CreateMapMenuScript::ReadPicture(work);
    if (!work.error.empty()) state.SkipWithError(work.error.c_str());
    points = 0;
    for (const auto& p : work.walls)
      points += p.size();
  }
  state.counters["points"] = static_cast<double>(points);
}

// The editor at 1280x720 on the software renderer with the 2048x2048 picture open, its walls
// drawn; each iteration moves the character's handle a little along a circle (the rope end
// follows within reach) and draws the frame.
void BM_EditorDragFrame(benchmark::State& state) {
  Files& f = Shared();
  BenchFolder data("vantrel_bench_editor_drag");
  const fs::path file = data.path() / "picture.png";
  std::ofstream(file, std::ios::binary) << f.picture_png;
  AppOptions o;
  o.headless = true;
  o.window_width = 1280;
  o.window_height = 720;
  o.data_dir = data.path();
  App app(o);
  GameSettings::Define(app.settings());
  app.settings().Set(GameSettings::BACKEND, "offline");
  app.prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  RegisterGameScenes(app.scenes());
  app.system().HandOverFile(file);
  app.scenes().LoadSceneAsync("CreateMapScene");
  auto ready = [] {
    auto* e = CreateMapMenuScript::_create_map_menu;
    return e && e->_map_selected && !e->busy();
  };
  for (int i = 0; i < 2000 && !ready(); ++i)
    app.RunFrame();
  if (!ready()) {
    state.SkipWithError("the editor never opened the picture");
    return;
  }
  CreateMapMenuScript& editor = *CreateMapMenuScript::_create_map_menu;
  editor._dragged_object = map_editor::CHARACTER;
  const Vec2 centre = editor._handles[map_editor::CHARACTER];
  double worst = 0.0;
  int step = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    float a = 0.05f * static_cast<float>(step++);
    editor._handles[map_editor::CHARACTER] = centre + Vec2{std::cos(a), std::sin(a)} * 2.0f;
    editor.UpdateObjects();
    app.RunFrame();
    worst = std::max(
        worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count());
  }
  state.counters["max_frame_ms"] = worst;
}

BENCHMARK(BM_Save<true>)->Name("BM_SaveMapPNG")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<true>)->Name("BM_LoadMapPNG")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save<false>)->Name("BM_SaveMapPlain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<false>)->Name("BM_LoadMapPlain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorOpensPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vantrel::bench
