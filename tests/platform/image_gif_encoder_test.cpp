/*
 * Checks the GIF encoder by writing synthetic clips to a temporary folder and reading them back
 * with giflib, and once with SDL_image, so that the encoder is not judged by its own code. Clip
 * draws the frames, DecodeWithGiflib turns the file into pictures, delays and a loop flag, and
 * MeanError compares the two sides. Other tests cover the delay arithmetic and the failures, where
 * a write must return false with an error text.
 */
#include "platform/image/gif_encoder.h"

#include <SDL_image.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <numeric>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A clip with what a race shows: a sky gradient, a moving ball and a band of walls, so that the
// palette must serve smooth shades and hard edges at once.
std::vector<Image> Clip(int frames, int w, int h) {
  std::vector<Image> clip;
  for (int f = 0; f < frames; ++f) {
    Image image(w, h);
    // The ball moves 3 pixels a frame and wraps at the right edge. In frame 10 of a 320x180 clip
    // its centre is (30, 72), the point whose colour a test below reads.
    const float bx = static_cast<float>(f * 3 % w), by = h * 0.4f;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = image.pixel(x, y);
        // The integer steps stay inside a byte: red runs from 40 to at most 159 down the picture,
        // blue from 200 to no less than 141 across it.
        p[0] = static_cast<std::uint8_t>(40 + 120 * y / h);
        p[1] = static_cast<std::uint8_t>(90 + 100 * y / h);
        p[2] = static_cast<std::uint8_t>(200 - 60 * x / w);
        p[3] = 255;
        float dx = x - bx, dy = y - by;
        if (dx * dx + dy * dy < 100.0f) {
          p[0] = 240, p[1] = 180, p[2] = 30;
        }
        // Drawn after the ball, so a wall would cover it. The stripes are 16 pixels wide and shift
        // left by one pixel a frame, as f is added to x.
        if (y > h * 3 / 4 && ((x + f) / 16) % 2 == 0) {
          p[0] = 70, p[1] = 50, p[2] = 40;
        }
      }
    }
    clip.push_back(std::move(image));
  }
  return clip;
}

struct Decoded {
  int frames = 0;
  std::vector<int> delays;
  bool loops_forever = false;
  std::vector<Image> pictures;
};

// The file read back with giflib's own reader, frame by frame.
Decoded DecodeWithGiflib(const fs::path& path) {
  Decoded d;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (!gif) return d;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  d.frames = gif->ImageCount;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& frame = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // A frame without a graphics control block leaves gcb zeroed, and its delay is then read as 0.
    DGifSavedExtensionToGCB(gif, i, &gcb);
    d.delays.push_back(gcb.DelayTime);
    for (int e = 0; e < frame.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = frame.ExtensionBlocks[e];
      // giflib keeps the loop data as the extension block after the NETSCAPE2.0 one, hence the
      // check on e + 1. Its three bytes are a 1 and the repeat count, low byte first, where 0
      // means forever.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < frame.ExtensionBlockCount) {
        const ExtensionBlock& loop = frame.ExtensionBlocks[e + 1];
        d.loops_forever =
            loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
    // A frame's own colour table wins over the shared one. The picture is just the frame's
    // rectangle, without offset, transparency or earlier frames, so it matches a source image only
    // if the frame covers the whole canvas.
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    Image picture(frame.ImageDesc.Width, frame.ImageDesc.Height);
    for (int p = 0; p < picture.width * picture.height; ++p) {
      const GifColorType& c = map->Colors[frame.RasterBits[p]];
      picture.rgba[p * 4 + 0] = c.Red;
      picture.rgba[p * 4 + 1] = c.Green;
      picture.rgba[p * 4 + 2] = c.Blue;
      picture.rgba[p * 4 + 3] = 255;
    }
    d.pictures.push_back(std::move(picture));
  }
  DGifCloseFile(gif, &error);
  return d;
}

// Mean absolute difference per channel over a picture, 0 to 255.
double MeanError(const Image& a, const Image& b) {
  double sum = 0;
  std::size_t n = 0;
  // Both pictures must have the same size, as a's length bounds the walk through b. Alpha is left
  // out: it is 255 on both sides and would only pull the mean down.
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    ++n;
  }
  return sum / static_cast<double>(n);
}

TEST(GifEncoder, ClipDecodesBackWithItsFramesSpeedLoopAndColours) {
  TempDir dir;
  std::vector<Image> clip = Clip(105, 320, 180);
  fs::path out = dir / "clip.gif";
  std::string error;
  GifProgress progress;
  ASSERT_TRUE(GifEncoder::Write(clip, out, {}, &error, &progress)) << error;
  EXPECT_EQ(progress.frames_done.load(), 105);
  EXPECT_FALSE(fs::exists(dir / "clip.gif.part"));

  Decoded d = DecodeWithGiflib(out);
  ASSERT_EQ(d.frames, 105);
  EXPECT_TRUE(d.loops_forever);
  // Seven seconds at 15 a second, each delay a rounding of 6.67 hundredths.
  EXPECT_EQ(std::accumulate(d.delays.begin(), d.delays.end(), 0), 700);
  for (int delay : d.delays)
    EXPECT_TRUE(delay == 6 || delay == 7) << delay;
  // Steps of 13 take nine frames, from 0 to 104, so the last one is checked too.
  for (std::size_t i = 0; i < clip.size(); i += 13) {
    ASSERT_EQ(d.pictures[i].width, 320);
    ASSERT_EQ(d.pictures[i].height, 180);
    EXPECT_LT(MeanError(clip[i], d.pictures[i]), 4.0) << "frame " << i;
  }
  // The moving ball stays its own colour (dithering must not wash it out).
  const std::uint8_t* ball = d.pictures[10].pixel(30, 72);
  EXPECT_NEAR(ball[0], 240, 24);
  EXPECT_NEAR(ball[1], 180, 24);
  EXPECT_NEAR(ball[2], 30, 24);
}

TEST(GifEncoder, AnotherDecoderReadsTheSameAnimation) {
  TempDir dir;
  std::vector<Image> clip = Clip(20, 160, 90);
  fs::path out = dir / "clip.gif";
  std::string error;
  ASSERT_TRUE(GifEncoder::Write(clip, out, {}, &error)) << error;
  IMG_Animation* animation = IMG_LoadAnimation(out.c_str());
  ASSERT_NE(animation, nullptr) << IMG_GetError();
  EXPECT_EQ(animation->count, 20);
  EXPECT_EQ(animation->w, 160);
  EXPECT_EQ(animation->h, 90);
  int total = 0;
  for (int i = 0; i < animation->count; ++i)
    total += animation->delays[i];
  // Milliseconds: 20 frames at 15 a second are 1.33 s.
  EXPECT_NEAR(total, 1330, 10);
  IMG_FreeAnimation(animation);
}

TEST(GifEncoder, DelaysKeepTheRecordedSpeed) {
  struct Case {
    int fps;
    int frames;
    int total_hundredths;
  };
  for (Case c : {Case{15, 15, 100}, Case{15, 105, 700}, Case{10, 7, 70}, Case{30, 30, 100},
                 Case{60, 6, 10}}) {
    int total = 0;
    for (int i = 0; i < c.frames; ++i) {
      // A frame at 60 fps lasts 1.67 hundredths. Rounding each one up to 2 would give 12 for six
      // frames, so the delays must vary to reach 10.
      int d = GifEncoder::FrameDelay(i, c.fps);
      EXPECT_GE(d, 1) << c.fps;
      total += d;
    }
    EXPECT_EQ(total, c.total_hundredths) << c.fps << " fps";
  }
}

TEST(GifEncoder, BadFramesAreRefused) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(GifEncoder::Write({}, dir / "none.gif", {}, &error));
  EXPECT_FALSE(error.empty());
  std::vector<Image> mixed = Clip(2, 32, 32);
  mixed.push_back(Image(16, 16));
  // Cleared so that the search for "size" below cannot match the text of the first refusal.
  error.clear();
  EXPECT_FALSE(GifEncoder::Write(mixed, dir / "mixed.gif", {}, &error));
  EXPECT_NE(error.find("size"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "mixed.gif"));
  EXPECT_FALSE(fs::exists(dir / "mixed.gif.part"));
}

TEST(GifEncoder, UnwritableFolderIsReportedAndLeavesNothing) {
  TempDir dir;
  // A plain file where the folder should be: no user, root included, can write inside it.
  std::ofstream(dir / "not_a_folder") << "x";
  std::string error;
  EXPECT_FALSE(GifEncoder::Write(Clip(3, 32, 32), dir / "not_a_folder" / "clip.gif", {}, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(GifEncoder, FullDiskIsReportedAndKeepsTheOlderFile) {
  TempDir dir;
  fs::path out = dir / "clip.gif";
  std::string error;
  ASSERT_TRUE(GifEncoder::Write(Clip(2, 32, 32), out, {}, &error)) << error;
  std::uintmax_t old_size = fs::file_size(out);

  // Files may grow to 16 KiB only: the write fails part way as on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the limit raises SIGXFSZ, which by default kills the process. With the signal ignored,
  // the write returns an error that the encoder can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard one stays, so the process may raise it again
  // afterwards without privileges.
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = GifEncoder::Write(Clip(30, 320, 180), out, {}, &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "clip.gif.part"));
  EXPECT_EQ(fs::file_size(out), old_size);
  EXPECT_EQ(DecodeWithGiflib(out).frames, 2);
}

TEST(GifEncoder, CancelStopsAndRemovesThePartialFile) {
  TempDir dir;
  GifProgress progress;
  // Set before the call, so the cancel needs no second thread and does not depend on timing.
  progress.cancel = true;
  std::string error;
  EXPECT_FALSE(GifEncoder::Write(Clip(5, 64, 64), dir / "clip.gif", {}, &error, &progress));
  EXPECT_EQ(error, "cancelled");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vantrel
