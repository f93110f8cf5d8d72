#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace vantrel {

// Animated GIF89a writer: libimagequant picks the colours, giflib writes the file. One palette
// is learnt from a sample of all frames, then each frame is mapped onto it with dithering and
// the k-means pass of the mapping refines that palette for the frame, which is written as the
// frame's own colour table: steady colours across the clip (no flicker from frame to frame)
// and each frame as close to its source as 256 colours allow. Frame delays are whole
// hundredths of a second, so they are rounded on the running clock: at 15 frames a second the
// delays go 7, 6, 7, 7, 6, 7 ... and the clip lasts exactly as long as it was recorded.
// Thread-safe in the sense that it touches nothing shared: callers run it off the main thread.
struct GifOptions {
  int frames_per_second = 15;
  int repeat_count = 0;  // 0 loops forever
  // libimagequant's quality range and speed (1 slowest and best ... 10 fastest).
  int min_quality = 0;
  int max_quality = 100;
  int speed = 6;
  float dithering = 0.5f;
  // Frames whose colours teach the shared palette: every n-th one, at least 1.
  int palette_sample_step = 4;
};

struct GifProgress {
  std::atomic<int> frames_done{0};
  std::atomic<int> frames_total{0};
  std::atomic<bool> cancel{false};
};

class GifEncoder {
 public:
  // Writes the frames (all of one size, RGBA, alpha ignored) to `path`. The file is first written
  // beside it under a temporary name and renamed at the end, so a failure (disk full, an
  // unwritable folder, a cancel) leaves no partial file and no damage to an older one; the
  // reason is in `error`. `progress`, when given, counts the frames written.
  static bool Write(const std::vector<Image>& frames, const std::filesystem::path& path,
                    const GifOptions& options, std::string* error, GifProgress* progress = nullptr);
  // The delay of frame i in hundredths of a second at the given rate.
  static int FrameDelay(int i, int frames_per_second);
};

}  // namespace vantrel
