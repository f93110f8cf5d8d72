/*
 * Turns a list of equally sized RGBA frames into an animated GIF, with libimagequant choosing the
 * colours and giflib writing the file. Write directs the work: Encode builds one histogram from
 * sampled frames, quantises it once, then maps each frame in turn and hands the indices and
 * palette to GifWriter. The output grows in a ".part" file that is renamed only after everything
 * has been written and closed, so a failed or cancelled run leaves an existing file at the target
 * as it was.
 */
#include "platform/image/gif_encoder.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace vantrel {

namespace {

// libimagequant's handles must go back to its own destroy functions; these deleters let unique_ptr
// do that on each early return in Encode.
struct LiqAttrDeleter {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct LiqHistogramDeleter {
  void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct LiqImageDeleter {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct LiqResultDeleter {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};
using LiqAttr = std::unique_ptr<liq_attr, LiqAttrDeleter>;
using LiqHistogram = std::unique_ptr<liq_histogram, LiqHistogramDeleter>;
using LiqImage = std::unique_ptr<liq_image, LiqImageDeleter>;
using LiqResult = std::unique_ptr<liq_result, LiqResultDeleter>;

// giflib writes through this, so that a failed write (a full disk) is seen at once and its
// reason kept, rather than found out at close.
struct Output {
  std::FILE* file = nullptr;
  // 0 while all writes have succeeded; otherwise the reason of the first failure.
  int write_errno = 0;
};

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<Output*>(gif->UserData);
  // After one failure nothing more is written, which keeps the first reason. giflib takes a count
  // below length as an error.
  if (out->write_errno != 0) return 0;
  std::size_t n = std::fwrite(bytes, 1, static_cast<std::size_t>(length), out->file);
  if (n != static_cast<std::size_t>(length)) {
    // EIO stands in when errno is 0, since 0 here would read as success.
    out->write_errno = errno != 0 ? errno : EIO;
    return static_cast<int>(n);
  }
  return length;
}

// A frame as libimagequant should see it: opaque. Frames drawn by a camera are opaque already
// and are used in place; others get a copy with full alpha in `scratch`.
const std::uint8_t* OpaquePixels(const Image& frame, std::vector<std::uint8_t>& scratch) {
  bool opaque = true;
  // Alpha is every fourth byte: 3, 7, 11 and so on.
  for (std::size_t i = 3; i < frame.rgba.size(); i += 4) {
    if (frame.rgba[i] != 255) {
      opaque = false;
      break;
    }
  }
  if (opaque) return frame.rgba.data();
  // The result then points into scratch, so it holds only until the next call with the same
  // scratch. The callers' loops destroy their image before that.
  scratch = frame.rgba;
  for (std::size_t i = 3; i < scratch.size(); i += 4)
    scratch[i] = 255;
  return scratch.data();
}

// Calls go Start, Frame for each picture, then Finish. Any failure sets _failed, after which ok()
// makes further calls return false, and the first reason stays in *_error.
class GifWriter {
 public:
  GifWriter(const std::filesystem::path& path, std::string* error) : _error(error) {
    _out.file = std::fopen(path.c_str(), "wb");
    if (!_out.file) {
      Fail("cannot create " + path.string() + ": " + std::strerror(errno));
      return;
    }
    int code = 0;
    _gif = EGifOpen(&_out, &WriteToFile, &code);
    if (!_gif) Fail(std::string("cannot start the GIF: ") + GifErrorString(code));
  }
  ~GifWriter() {
    // Covers runs that stop before Finish has closed things. The GIF goes first, because closing
    // it still writes through the file.
    if (_gif) EGifCloseFile(_gif, nullptr);
    if (_out.file) std::fclose(_out.file);
  }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  bool ok() const { return _gif && !_failed; }

  bool Start(int width, int height, int repeat_count) {
    if (!ok()) return false;
    // The looping and delay extensions belong to GIF89a, so that version is chosen before the
    // header is written.
    EGifSetGifVersion(_gif, true);
    // No global colour table: each frame brings its own.
    if (EGifPutScreenDesc(_gif, width, height, 8, 0, nullptr) != GIF_OK) return Check();
    // The looping extension every viewer understands.
    static const char app[] = "NETSCAPE2.0";
    // A sub-block id of 1, then the count with its low byte first: 300 is stored as 44, 1. In this
    // extension 0 means repeat without end.
    const unsigned char loop[3] = {1, static_cast<unsigned char>(repeat_count & 0xff),
                                   static_cast<unsigned char>((repeat_count >> 8) & 0xff)};
    if (EGifPutExtensionLeader(_gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(_gif, 11, app) != GIF_OK ||
        EGifPutExtensionBlock(_gif, 3, loop) != GIF_OK || EGifPutExtensionTrailer(_gif) != GIF_OK) {
      return Check();
    }
    return true;
  }

  bool Frame(int width, int height, const liq_palette& palette, std::vector<GifByteType>& indices,
             int delay) {
    if (!ok()) return false;
    GraphicsControlBlock gcb{};
    // Each frame is opaque and covers the whole canvas, so the old picture can stay until it is
    // drawn over.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    // A graphics control block applies to the image after it, so it must be written before the
    // descriptor.
    if (EGifPutExtension(_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) return Check();

    int count = std::max(2, static_cast<int>(palette.count));
    // GIF colour tables hold a power of two of entries, at least 2. 200 colours give 8 bits and
    // 256 entries, with the unused ones black; a single colour gives 2.
    int size = 1 << GifBitSize(count);
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (unsigned i = 0; i < palette.count; ++i)
      colours[i] = GifColorType{palette.entries[i].r, palette.entries[i].g, palette.entries[i].b};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map) return Fail("out of memory for a colour table");
    int rc = EGifPutImageDesc(_gif, 0, 0, width, height, false, map);
    // Freed before rc is examined, so success and failure both release it.
    GifFreeMapObject(map);
    if (rc != GIF_OK) return Check();
    // giflib counts pixels and not rows, so the whole picture can go in one call.
    if (EGifPutLine(_gif, indices.data(), width * height) != GIF_OK) return Check();
    return true;
  }

  // Closes the GIF and the file; false with the reason when anything failed on the way.
  bool Finish() {
    if (!ok()) return false;
    int code = 0;
    int rc = EGifCloseFile(_gif, &code);
    // Cleared whatever the outcome, so the destructor does not close the GIF a second time.
    _gif = nullptr;
    if (rc != GIF_OK || _out.write_errno != 0) {
      _failed = true;
      return Fail(WriteReason(code));
    }
    // Flushing forces buffered bytes out, so a full disk shows up here. Its errno is saved because
    // fclose may overwrite it.
    bool flushed = std::fflush(_out.file) == 0 && std::ferror(_out.file) == 0;
    int flush_errno = errno;
    bool closed = std::fclose(_out.file) == 0;
    int close_errno = errno;
    // fclose gives up the stream even when it fails, so the pointer must not be used again.
    _out.file = nullptr;
    if (!flushed || !closed) {
      return Fail(std::string("cannot write the GIF: ") +
                  std::strerror(!flushed ? flush_errno : close_errno));
    }
    return true;
  }

 private:
  std::string WriteReason(int code) const {
    // The system's reason, such as a full disk, says more than giflib's general write error.
    if (_out.write_errno != 0)
      return std::string("cannot write the GIF: ") + std::strerror(_out.write_errno);
    return std::string("cannot write the GIF: ") + GifErrorString(code);
  }
  bool Check() { return Fail(WriteReason(_gif ? _gif->Error : 0)); }
  bool Fail(const std::string& reason) {
    _failed = true;
    // Later failures are often results of the first, so an existing message is kept. The false
    // returned lets callers write return Fail(...).
    if (_error && _error->empty()) *_error = reason;
    return false;
  }

  Output _out;
  GifFileType* _gif = nullptr;
  bool _failed = false;
  std::string* _error;
};

// Needs at least one frame and a non-null error; Write ensures both.
bool Encode(const std::vector<Image>& frames, const std::filesystem::path& path,
            const GifOptions& options, std::string* error, GifProgress* progress) {
  const int width = frames.front().width;
  const int height = frames.front().height;
  for (const Image& frame : frames) {
    if (frame.width != width || frame.height != height || frame.empty()) {
      *error = "the frames differ in size";
      return false;
    }
  }
  LiqAttr attr(liq_attr_create());
  if (!attr) {
    *error = "cannot start the colour quantiser";
    return false;
  }
  liq_set_max_colors(attr.get(), 256);
  liq_set_speed(attr.get(), std::clamp(options.speed, 1, 10));
  // Quantising fails when the minimum quality cannot be reached, and that ends the run with an
  // error below.
  liq_set_quality(attr.get(), std::clamp(options.min_quality, 0, 100),
                  std::clamp(options.max_quality, 0, 100));

  std::vector<std::uint8_t> scratch;
  LiqHistogram histogram(liq_histogram_create(attr.get()));
  // A step of 3 over 10 frames samples 0, 3, 6 and 9. Values below 1 become 1, since a step of 0
  // would never end the loop.
  const std::size_t step = static_cast<std::size_t>(std::max(1, options.palette_sample_step));
  for (std::size_t i = 0; i < frames.size(); i += step) {
    LiqImage image(
        liq_image_create_rgba(attr.get(), OpaquePixels(frames[i], scratch), width, height, 0.0));
    if (!image || liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK) {
      *error = "cannot learn the colours of the frames";
      return false;
    }
  }
  liq_result* raw_result = nullptr;
  if (liq_histogram_quantize(histogram.get(), attr.get(), &raw_result) != LIQ_OK) {
    *error = "cannot choose the colours of the frames";
    return false;
  }
  LiqResult result(raw_result);
  liq_set_dithering_level(result.get(), std::clamp(options.dithering, 0.0f, 1.0f));

  GifWriter writer(path, error);
  if (!writer.Start(width, height, options.repeat_count)) return false;
  std::vector<GifByteType> indices(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Checked once per frame, so a cancel takes effect after the frame in progress. On return the
    // writer closes the file before Write removes it.
    if (progress && progress->cancel.load()) {
      *error = "cancelled";
      return false;
    }
    LiqImage image(
        liq_image_create_rgba(attr.get(), OpaquePixels(frames[i], scratch), width, height, 0.0));
    if (!image || liq_write_remapped_image(result.get(), image.get(), indices.data(),
                                           indices.size()) != LIQ_OK) {
      *error = "cannot map a frame onto its colours";
      return false;
    }
    // Read after the mapping, which refines the palette for this frame.
    const liq_palette* palette = liq_get_palette(result.get());
    int delay = GifEncoder::FrameDelay(static_cast<int>(i), options.frames_per_second);
    if (!writer.Frame(width, height, *palette, indices, delay)) return false;
    if (progress) progress->frames_done.store(static_cast<int>(i) + 1);
  }
  return writer.Finish();
}

}  // namespace

int GifEncoder::FrameDelay(int i, int frames_per_second) {
  int fps = std::max(1, frames_per_second);
  auto at = [fps](int frame) {
    // Rounds the frame's start time in hundredths of a second, and a delay is the difference of
    // two starts, so errors do not add up. At 30 fps the starts 0, 3, 7, 10 give delays 3, 4, 3;
    // rounding each delay alone would lose a hundredth every three frames.
    return static_cast<int>(std::lround(static_cast<double>(frame) * 100.0 / fps));
  };
  return at(i + 1) - at(i);
}

bool GifEncoder::Write(const std::vector<Image>& frames, const std::filesystem::path& path,
                       const GifOptions& options, std::string* error, GifProgress* progress) {
  std::string reason;
  if (progress) {
    progress->frames_total.store(static_cast<int>(frames.size()));
    progress->frames_done.store(0);
  }
  if (frames.empty()) {
    reason = "no frames to write";
  } else {
    std::filesystem::path partial = path;
    // Same folder as the target, so the rename stays within one file system.
    partial += ".part";
    bool written = Encode(frames, partial, options, &reason, progress);
    std::error_code ec;
    if (written) {
      std::filesystem::rename(partial, path, ec);
      if (ec) reason = "cannot save " + path.string() + ": " + ec.message();
    }
    if (!written || ec) std::filesystem::remove(partial, ec);
    // Judged by reason, because the remove above reuses ec and may have cleared a rename error.
    if (written && reason.empty()) return true;
  }
  if (error) *error = reason;
  return false;
}

}  // namespace vantrel
