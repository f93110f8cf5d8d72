#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/image/image.h"

namespace vantrel::testing {

// libpng used directly, the way other picture software uses it, to check our files from the
// outside and to make the pictures other apps would hand us.

// A strict reader: every chunk's CRC is checked (ancillary ones too), and chunks libpng does
// not know are kept and returned as (type, data).
struct LibpngRead {
  bool ok = false;
  std::string error;
  Image image;  // 8-bit RGBA
  std::vector<std::pair<std::string, std::string>> unknown_chunks;
};
LibpngRead ReadWithLibpng(std::string_view png);

// A picture in one of PNG's own formats; rows are raw pixel bytes in that format (16-bit
// samples big-endian, sub-byte samples packed from the high bit).
struct LibpngPicture {
  int width = 0;
  int height = 0;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<std::string> rows;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> palette_alpha;  // tRNS for a palette picture
};
std::string WriteWithLibpng(const LibpngPicture& picture);

// What a picture tool does when it opens a picture and saves it again: a new encoding of the
// same pixels with a text chunk of its own, and our chunks after the image data when it keeps
// unknown safe-to-copy chunks, none when it does not.
std::string ResaveWithLibpng(std::string_view png, bool keep_unknown_chunks);

// A PNG file read strictly (a failure is a test failure); an empty picture when it does not read.
Image ReadShot(const std::string& path);
// A run's screenshot read strictly and checked to have the size the run was given; returned for
// the checks of what it shows.
Image ReadShotSized(const std::string& path, int width, int height);
// How busy a picture is: the distinct colours on a grid of every eighth pixel.
std::size_t GridColours(const Image& image);

}  // namespace vantrel::testing
