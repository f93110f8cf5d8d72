// The race picture's export: the 105 frames of a seven-second ring at a quarter of 1280 x 720
// (320 x 180), recorded from a real race of level 2 by the game itself (--gif-frames-out), encoded
// by the game's GIF encoder on one core. Target: under 0.5 s. The comparison with ffmpeg and
// ImageMagick on the same frames, with the SSIM of each, is bench/gif_peers.sh.
//
//   build/bin/bench_gif                 (records its frames first, a few seconds)
//   VANTREL_GIF_FRAMES=DIR build/bin/bench_gif   (frame_000.png ... of your own)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "bench_folder.h"
#include "build_paths.h"
#include "platform/files.h"
#include "platform/image/gif_encoder.h"
#include "platform/image/png_codec.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::vector<Image> LoadFrames(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<Image> frames;
  for (const fs::path& f : files) {
    auto bytes = Files::ReadAllBytes(f);
    auto image = bytes ? PngCodec::Decode(*bytes) : std::nullopt;
    if (image) frames.push_back(std::move(*image));
  }
  return frames;
}

const std::vector<Image>& Frames() {
  static BenchFolder folder("vantrel-bench-gif");
  static std::vector<Image> frames = [] {
    const char* given = std::getenv("VANTREL_GIF_FRAMES");
    fs::path dir = given ? fs::path(given) : folder.path() / "frames";
    if (!given) {
      std::string command =
          std::string(VANTREL_BIN_DIR) +
          "/vantrel --headless --size 1280x720 --backend offline --mode TimeTrial "
          "--level 2 --input " VANTREL_SOURCE_DIR
          "/tests/race/inputs/level2.txt --touch-to-continue --data-dir " +
          (folder.path() / "data").string() + " --gif-frames-out " + dir.string() +
          " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) std::cerr << "bench_gif: the race did not record\n";
    }
    return LoadFrames(dir);
  }();
  return frames;
}

void BM_GifExport(benchmark::State& state) {
  const std::vector<Image>& frames = Frames();
  if (frames.empty()) {
    state.SkipWithError("no frames");
    return;
  }
  BenchFolder out("vantrel-bench-gif-out");
  GifOptions options;
  std::string error;
  for (auto _ : state) {
    if (!GifEncoder::Write(frames, out.path() / "out.gif", options, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["width"] = frames.front().width;
  state.counters["bytes"] = static_cast<double>(fs::file_size(out.path() / "out.gif"));
}
BENCHMARK(BM_GifExport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vantrel
