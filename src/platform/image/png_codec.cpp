/*
 * Converts between PNG bytes in memory and RGBA images by driving libpng through callbacks. One
 * PngState per call carries the input cursor or output string to the callbacks, and brings the
 * fault text back. Decode checks the signature, reads the header, tests the size, and then
 * allocates the image and reads its rows. Encode checks the image's size, points libpng at its
 * rows and collects the output in a string. The libpng calls that can jump sit in small helpers
 * that return false, after which the caller reports state.message.
 */
#include "platform/image/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vantrel {
namespace {

// libpng reports faults by longjmp. Each function that calls into it sets its own jump point
// and keeps only trivial locals, so no destructor is ever skipped; what owns memory lives in the
// callers.
struct PngState {
  const unsigned char* input = nullptr;
  std::size_t input_size = 0;
  std::size_t input_pos = 0;
  std::string* output = nullptr;
  bool out_of_memory = false;
  char message[200] = {};
};

// Works because both create calls pass the PngState as libpng's error pointer; the read and write
// callbacks get the same object through the io pointer.
PngState& StateOf(png_structp png) {
  return *static_cast<PngState*>(png_get_error_ptr(png));
}

// Must not return, since libpng counts on its error handler to leave. The text is copied into
// state first, cut to 199 characters if longer, so that it is still there after the jump.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  PngState& state = StateOf(png);
  std::snprintf(state.message, sizeof state.message, "%s", message ? message : "libpng error");
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

void ReadInput(png_structp png, png_bytep out, png_size_t count) {
  PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
  // input_pos never passes input_size, so the subtraction cannot wrap. png_error does not return,
  // so the copy below runs just when count bytes remain.
  if (count > state.input_size - state.input_pos) png_error(png, "the picture data ends early");
  std::memcpy(out, state.input + state.input_pos, count);
  state.input_pos += count;
}

void WriteOutput(png_structp png, png_bytep data, png_size_t count) {
  PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
  try {
    state.output->append(reinterpret_cast<const char*>(data), count);
  } catch (const std::bad_alloc&) {
    // The exception must not pass through libpng's C frames, and a jump out of the handler would
    // skip its clean-up. So the handler sets a flag, and the error is raised after the block has
    // ended.
    state.out_of_memory = true;
  }
  if (state.out_of_memory) png_error(png, "out of memory while encoding the picture");
}

// Output goes to a string, so there is nothing to flush. Given no function here, libpng would use
// its stdio one, which takes the io pointer for a FILE.
void FlushOutput(png_structp) {}

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// Owns the libpng structures whatever way decoding ends.
struct ReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadHandles() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct WriteHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteHandles() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

// Reads the header and sets the transforms that turn every kind of PNG into 8-bit RGBA.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int bit_depth = 0;
  int color_type = 0;
  png_get_IHDR(png, info, width, height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  if (bit_depth == 16) png_set_scale_16(png);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (has_trns) png_set_tRNS_to_alpha(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  // Pictures without alpha get an opaque fourth byte. With tRNS the step above already makes an
  // alpha channel, and a filler is not wanted.
  if ((color_type & PNG_COLOR_MASK_ALPHA) == 0 && !has_trns) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Rows are later written straight into the image at four bytes a pixel, so any other row size
  // must stop here. A grey picture 100 wide grows from 1 to 3 to 4 channels and gives 400 bytes.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(*width) * 4) {
    png_error(png, "unexpected pixel layout after conversion to RGBA");
  }
  return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  // A new jump point is needed because the one set in ReadHeader died when that function returned.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to IEND, so data cut off after the last pixel still fails the decode.
  png_read_end(png, info);
  return true;
}

bool WriteAll(png_structp png, png_infop info, const Image& image, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::optional<Image> PngCodec::Decode(std::string_view bytes, std::string* error,
                                      const PngLimits& limits) {
  // The length test comes first because png_sig_cmp reads eight bytes. The signature is not
  // consumed: input_pos stays 0 and libpng reads it again.
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8)) {
    SetError(error, "not a PNG picture (no PNG signature)");
    return std::nullopt;
  }
  // Declared before the handles so that it outlives them; libpng holds pointers to it until they
  // are destroyed.
  PngState state;
  state.input = reinterpret_cast<const unsigned char*>(bytes.data());
  state.input_size = bytes.size();
  ReadHandles h;
  h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (h.png) h.info = png_create_info_struct(h.png);
  if (!h.png || !h.info) {
    SetError(error, "out of memory while decoding the picture");
    return std::nullopt;
  }
  png_set_read_fn(h.png, &state, ReadInput);
  png_set_user_limits(h.png, static_cast<png_uint_32>(limits.max_side),
                      static_cast<png_uint_32>(limits.max_side));
  // Faults libpng classes as benign become warnings, which OnWarning drops, so decoding goes on.
  png_set_benign_errors(h.png, 1);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!ReadHeader(h.png, h.info, &width, &height)) {
    SetError(error, state.message);
    return std::nullopt;
  }
  // Each side may pass while the area does not: 8192 × 8192 is 67,108,864 pixels, above the
  // default 33,554,432. Widening first keeps the product from overflowing 32 bits.
  if (static_cast<std::int64_t>(width) * height > limits.max_pixels) {
    SetError(error, "the picture is too large");
    return std::nullopt;
  }
  try {
    Image image(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
      rows[y] = image.pixel(0, static_cast<int>(y));
    if (!ReadRows(h.png, h.info, rows.data())) {
      SetError(error, state.message);
      return std::nullopt;
    }
    return image;
  } catch (const std::bad_alloc&) {
    SetError(error, "out of memory while decoding the picture");
    return std::nullopt;
  }
}

std::optional<std::string> PngCodec::Encode(const Image& image, std::string* error) {
  // The row pointers below trust this size: a 100 × 50 picture must hold exactly 20,000 bytes, or
  // libpng would read outside the buffer.
  if (image.empty() ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    SetError(error, "cannot encode an empty or inconsistent picture");
    return std::nullopt;
  }
  std::string out;
  PngState state;
  state.output = &out;
  WriteHandles h;
  h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (h.png) h.info = png_create_info_struct(h.png);
  if (!h.png || !h.info) {
    SetError(error, "out of memory while encoding the picture");
    return std::nullopt;
  }
  png_set_write_fn(h.png, &state, WriteOutput, FlushOutput);
  // The Up filter and zlib level 4 write a map picture about three times faster than libpng's
  // defaults (every filter tried on each row, level 6) at the same size.
  png_set_filter(h.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(h.png, 4);
  try {
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
      rows[y] = const_cast<png_bytep>(image.pixel(0, y));
    if (!WriteAll(h.png, h.info, image, rows.data())) {
      SetError(error, state.message);
      return std::nullopt;
    }
  } catch (const std::bad_alloc&) {
    // Covers the row table. Memory running out while the output grows is caught in WriteOutput and
    // comes back as a false from WriteAll.
    SetError(error, "out of memory while encoding the picture");
    return std::nullopt;
  }
  return out;
}

}  // namespace vantrel
