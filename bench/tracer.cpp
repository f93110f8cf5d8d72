// The outline tracer against OpenCV (findContours, then approxPolyDP at the same tolerance) on
// the same picture, side by side in one run: 2048 x 2048 and 4096 x 4096 pictures, and the
// 1920 x 1080 top-left part of the first (a screen-sized map). Arguments: width, height.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "map_pictures.h"
#include "platform/image/outline_tracer.h"

namespace vantrel::bench {
namespace {

struct Fixture {
  Image picture;
  std::vector<std::uint8_t> mask;  // 0 or 255, as OpenCV wants it
};

const Fixture& Picture(int size) {
  static Fixture fixtures[2];
  Fixture& f = fixtures[size > 2048 ? 1 : 0];
  if (f.picture.width != size) {
    f.picture = MakeMapPicture(size);
    f.mask.resize(static_cast<std::size_t>(size) * size);
    for (std::size_t i = 0; i < f.mask.size(); ++i)
      f.mask[i] = f.picture.rgba[i * 4 + 3] >= ALPHA_THRESHOLD ? 255 : 0;
  }
  return f;
}

template <class Outlines>
void Count(const Outlines& outlines, std::size_t& count, std::size_t& points) {
  count = outlines.size();
  points = 0;
  for (const auto& o : outlines)
    points += o.size();
}

void Report(benchmark::State& state, std::size_t outlines, std::size_t points) {
  state.counters["outlines"] = static_cast<double>(outlines);
  state.counters["points"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// The part of a fixture's picture the benchmark traces: width x height from its top-left corner.
struct Part {
  const Fixture& fixture;
  int width, height, stride;
};
Part PartOf(const benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Fixture& f = Picture(std::max(width, height));
  return {f, width, height, f.picture.width};
}

// OpenCV's way to the same polygons: borders with their hierarchy, then Douglas-Peucker.
std::vector<std::vector<cv::Point>> OpenCvOutlines(const cv::Mat& mask) {
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  std::vector<std::vector<cv::Point>> polygons(contours.size());
  for (std::size_t i = 0; i < contours.size(); ++i)
    cv::approxPolyDP(contours[i], polygons[i], OUTLINE_TOLERANCE, true);
  return polygons;
}

void BM_Vantrel_Mask(benchmark::State& state) {
  const Part p = PartOf(state);
  std::size_t outlines = 0, points = 0;
  for (auto _ : state) {
    std::vector<PixelOutline> result =
        TraceOutlines(MaskView{p.fixture.mask.data(), p.width, p.height, p.stride});
    Count(result, outlines, points);
    benchmark::DoNotOptimize(result.data());
  }
  Report(state, outlines, points);
}

void BM_OpenCV_Mask(benchmark::State& state) {
  const Part p = PartOf(state);
  const cv::Mat mask(p.height, p.width, CV_8UC1, const_cast<std::uint8_t*>(p.fixture.mask.data()),
                     static_cast<std::size_t>(p.stride));
  std::size_t outlines = 0, points = 0;
  for (auto _ : state) {
    std::vector<std::vector<cv::Point>> polygons = OpenCvOutlines(mask);
    Count(polygons, outlines, points);
    benchmark::DoNotOptimize(polygons.data());
  }
  Report(state, outlines, points);
}

// From the picture itself: the alpha threshold and, for ours, world units too.
void BM_Vantrel_Picture(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Fixture& f = Picture(size);
  std::size_t outlines = 0, points = 0;
  for (auto _ : state) {
    OutlinePaths paths = *TraceWorldOutlines(f.picture, 100.0f);
    Count(paths, outlines, points);
    benchmark::DoNotOptimize(paths.data());
  }
  Report(state, outlines, points);
}

void BM_OpenCV_Picture(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Fixture& f = Picture(size);
  const cv::Mat rgba(size, size, CV_8UC4, const_cast<std::uint8_t*>(f.picture.rgba.data()));
  std::size_t outlines = 0, points = 0;
  for (auto _ : state) {
    cv::Mat alpha, mask;
    cv::extractChannel(rgba, alpha, 3);
    cv::threshold(alpha, mask, ALPHA_THRESHOLD - 1, 255, cv::THRESH_BINARY);
    std::vector<std::vector<cv::Point>> polygons = OpenCvOutlines(mask);
    Count(polygons, outlines, points);
    benchmark::DoNotOptimize(polygons.data());
  }
  Report(state, outlines, points);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({2048, 2048})->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}
void Squares(benchmark::internal::Benchmark* b) {
  b->Args({2048, 2048})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Vantrel_Mask)->Apply(Sizes);
BENCHMARK(BM_OpenCV_Mask)->Apply(Sizes);
BENCHMARK(BM_Vantrel_Picture)->Apply(Squares);
BENCHMARK(BM_OpenCV_Picture)->Apply(Squares);

}  // namespace
}  // namespace vantrel::bench
