/*
 * Reads and writes PNG pictures in memory through libpng and adds the checks that tests make on
 * screenshots. An Io object carries the input, the output and the error text, and libpng's
 * callbacks reach it through the pointer registered with them. Reading goes through the header and
 * then the rows into an RGBA image; writing sets up the format and collects the encoded bytes.
 * libpng errors jump back into small functions that return false, and their callers turn that into
 * an error text or an exception.
 */
#include "support/png_tools.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace vantrel::testing {
namespace {

struct Io {
  std::string_view input;
  std::size_t pos = 0;
  std::string output;
  char message[200] = {};
};

// libpng must not get control back after an error, so this saves the message and jumps to the
// setjmp of the function that made the failing call.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  Io& io = *static_cast<Io*>(png_get_error_ptr(png));
  // Copies at most 199 characters; the array starts zeroed, so the last byte still ends the text.
  std::strncpy(io.message, message, sizeof io.message - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Read(png_structp png, png_bytep out, png_size_t count) {
  Io& io = *static_cast<Io*>(png_get_io_ptr(png));
  // Compared with what is left rather than by adding to pos, so a huge count cannot wrap around.
  // With 10 bytes of input and pos at 8, a count of 3 is an error.
  if (count > io.input.size() - io.pos) png_error(png, "read past the end");
  std::memcpy(out, io.input.data() + io.pos, count);
  io.pos += count;
}

void Write(png_structp png, png_bytep data, png_size_t count) {
  static_cast<Io*>(png_get_io_ptr(png))->output.append(reinterpret_cast<char*>(data), count);
}

void Flush(png_structp) {}

// Each libpng call sequence sits in its own function with a jump point and trivial locals.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* w, png_uint_32* h) {
  // An error in the calls below returns here a second time with a nonzero value. The jump runs no
  // destructors, which is why the strings and vectors belong to the callers.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  // These steps bring each PNG format to 8-bit RGBA: palettes and small samples are expanded,
  // 16-bit samples scaled down, grey spread over three channels and opaque alpha added where there
  // is none. They must come before png_read_update_info, which works out the new row layout. A
  // 16-bit grey pixel thus goes from 2 bytes to 4.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadBody(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

bool WriteBody(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Frees libpng's structures on each way out of the caller, early returns included.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Writer() { png_destroy_write_struct(&png, &info); }
};

std::string WriteRows(Io& io, Writer& w, std::vector<png_bytep>& rows) {
  png_set_write_fn(w.png, &io, Write, Flush);
  // The exception is thrown only after WriteBody has returned, so it does not pass through
  // libpng's C code.
  if (!WriteBody(w.png, w.info, rows.data())) {
    throw std::runtime_error(std::string("libpng write failed: ") + io.message);
  }
  return std::move(io.output);
}

}  // namespace

LibpngRead ReadWithLibpng(std::string_view png) {
  LibpngRead result;
  Io io;
  io.input = png;
  Reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  r.info = png_create_info_struct(r.png);
  png_set_read_fn(r.png, &io, Read);
  png_set_crc_action(r.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
  png_uint_32 w = 0, h = 0;
  if (!ReadHeader(r.png, r.info, &w, &h)) {
    result.error = io.message;
    return result;
  }
  result.image = Image(static_cast<int>(w), static_cast<int>(h));
  // The rows point straight into the result's image, so its pixels must stay in place until
  // ReadBody is done.
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = result.image.pixel(0, static_cast<int>(y));
  if (!ReadBody(r.png, r.info, rows.data())) {
    result.error = io.message;
    return result;
  }
  png_unknown_chunkp chunks = nullptr;
  // Asked for after the body is read, so chunks that follow the image data are included. They are
  // copied because Reader frees libpng's own memory on return.
  int count = png_get_unknown_chunks(r.png, r.info, &chunks);
  for (int i = 0; i < count; ++i) {
    result.unknown_chunks.emplace_back(
        std::string(reinterpret_cast<const char*>(chunks[i].name), 4),
        std::string(reinterpret_cast<const char*>(chunks[i].data), chunks[i].size));
  }
  result.ok = true;
  return result;
}

std::string WriteWithLibpng(const LibpngPicture& p) {
  Io io;
  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  w.info = png_create_info_struct(w.png);
  png_set_IHDR(w.png, w.info, p.width, p.height, p.bit_depth, p.color_type,
               p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (auto c : p.palette)
    palette.push_back({c[0], c[1], c[2]});
  if (!palette.empty())
    png_set_PLTE(w.png, w.info, palette.data(), static_cast<int>(palette.size()));
  if (!p.palette_alpha.empty()) {
    png_set_tRNS(w.png, w.info, p.palette_alpha.data(), static_cast<int>(p.palette_alpha.size()),
                 nullptr);
  }
  // libpng takes the row sizes on trust: there must be `height` rows, each a full line in the
  // chosen format. Ten pixels at 1 bit, for example, need 2 bytes. The const_cast only suits
  // libpng's signature, as writing does not change the rows.
  std::vector<png_bytep> rows;
  for (const std::string& row : p.rows)
    rows.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(row.data())));
  return WriteRows(io, w, rows);
}

std::string ResaveWithLibpng(std::string_view png, bool keep_unknown_chunks) {
  LibpngRead read = ReadWithLibpng(png);
  if (!read.ok) throw std::runtime_error("cannot re-save: " + read.error);
  Io io;
  Writer w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  w.info = png_create_info_struct(w.png);
  png_set_IHDR(w.png, w.info, read.image.width, read.image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(w.png, 9);
  char key[] = "Software";
  char text[] = "a picture tool";
  png_text comment{};
  comment.compression = PNG_TEXT_COMPRESSION_NONE;
  comment.key = key;
  comment.text = text;
  png_set_text(w.png, w.info, &comment, 1);
  std::vector<png_unknown_chunk> chunks;
  if (keep_unknown_chunks) {
    for (auto& [type, data] : read.unknown_chunks) {
      png_unknown_chunk c{};
      std::memcpy(c.name, type.data(), 4);
      // Points into `read`, which outlives the png_set_unknown_chunks call that copies the data.
      c.data = reinterpret_cast<png_bytep>(data.data());
      c.size = data.size();
      c.location = PNG_AFTER_IDAT;
      chunks.push_back(c);
    }
    // Makes libpng write chunks even when their names are not marked safe to copy; by default it
    // would leave those out.
    png_set_keep_unknown_chunks(w.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(w.png, w.info, chunks.data(), static_cast<int>(chunks.size()));
  }
  std::vector<png_bytep> rows;
  for (int y = 0; y < read.image.height; ++y)
    rows.push_back(read.image.pixel(0, y));
  return WriteRows(io, w, rows);
}

// Read back by libpng as any picture viewer would.
Image ReadShot(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // A file that cannot be opened gives no bytes and so fails here as well. The EXPECT records the
  // failure but lets the test go on.
  LibpngRead read = ReadWithLibpng(bytes);
  EXPECT_TRUE(read.ok) << path << ": " << read.error;
  return read.image;
}

Image ReadShotSized(const std::string& path, int width, int height) {
  Image image = ReadShot(path);
  // A wrong size is reported without stopping, and the picture is returned as it is.
  EXPECT_EQ(image.width, width) << path;
  EXPECT_EQ(image.height, height) << path;
  return image;
}

std::size_t GridColours(const Image& image) {
  std::set<std::uint32_t> colours;
  // Samples start at 0, so a 17-pixel width is looked at in columns 0, 8 and 16.
  for (int y = 0; y < image.height; y += 8) {
    for (int x = 0; x < image.width; x += 8) {
      const std::uint8_t* p = image.pixel(x, y);
      // Packs the four channels into one number, so alpha counts as part of the colour: opaque red
      // is 0xFF0000FF.
      colours.insert(static_cast<std::uint32_t>(p[0]) << 24 |
                     static_cast<std::uint32_t>(p[1]) << 16 |
                     static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
    }
  }
  return colours.size();
}

}  // namespace vantrel::testing
