/*
 * Recognises a picture by its leading bytes and turns it into RGBA pixels. PNG data goes straight
 * to PngCodec, while JPEG, BMP and GIF pass through SDL_image. For those three the size is first
 * read from the raw header and held against the limits, so an oversized picture is refused before
 * SDL_image is asked to decode it. The byte readers do no bounds checks, so the code that calls
 * them compares the length first.
 */
#include "platform/image/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/image/png_chunks.h"

namespace vantrel {

namespace {

std::uint32_t Byte(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]);
}
std::uint32_t BigEndian16(std::string_view b, std::size_t at) {
  return Byte(b, at) << 8 | Byte(b, at + 1);
}
std::uint32_t LittleEndian16(std::string_view b, std::size_t at) {
  return Byte(b, at) | Byte(b, at + 1) << 8;
}
// The halves are joined unsigned and then reinterpreted as signed, so the bytes FE FF FF FF give
// -2.
std::int64_t LittleEndian32(std::string_view b, std::size_t at) {
  return static_cast<std::int32_t>(LittleEndian16(b, at) | LittleEndian16(b, at + 2) << 16);
}

// The first frame header of a JPEG: walks the markers from the start of the file.
std::optional<PictureDecoder::Size> JpegSize(std::string_view b) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (Byte(b, at) != 0xFF) return std::nullopt;
    std::uint32_t marker = Byte(b, at + 1);
    if (marker == 0xFF) {  // fill bytes
      // Moves one byte only, so that the last 0xFF of a run is paired with the marker code after
      // it.
      ++at;
      continue;
    }
    // These markers stand alone with no length field, so reading one would misplace the walk.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    std::uint32_t length = BigEndian16(b, at + 2);
    // The length counts its own two bytes: a segment of length 16 moves the walk on by 18, marker
    // included.
    if (length < 2) return std::nullopt;
    // Start of frame: every SOFn but the DHT, JPG and DAC markers that share the range.
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      // Height is stored before width: FF C0 00 11 08 01 E0 02 80 gives 640 by 480.
      return PictureDecoder::Size{static_cast<int>(BigEndian16(b, at + 7)),
                                  static_cast<int>(BigEndian16(b, at + 5))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan data before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

PictureDecoder::Format PictureDecoder::Sniff(std::string_view b) {
  if (PngChunks::HasSignature(b)) return Format::Png;
  if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF)
    return Format::Jpeg;
  if (b.size() >= 2 && b.substr(0, 2) == "BM") return Format::Bmp;
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
    return Format::Gif;
  return Format::Unknown;
}

std::optional<PictureDecoder::Size> PictureDecoder::HeaderSize(std::string_view b, Format format) {
  switch (format) {
    case Format::Jpeg:
      return JpegSize(b);
    case Format::Bmp: {
      if (b.size() < 26) return std::nullopt;
      std::int64_t w = LittleEndian32(b, 18), h = LittleEndian32(b, 22);
      // A negative height is a top-down picture.
      if (h < 0) h = -h;
      // Negation and clamping happen in 64 bits, so a height of -2147483648 becomes INT32_MAX
      // instead of overflowing. A negative width passes through and is refused in Decode.
      return Size{static_cast<int>(std::min<std::int64_t>(w, INT32_MAX)),
                  static_cast<int>(std::min<std::int64_t>(h, INT32_MAX))};
    }
    case Format::Gif:
      if (b.size() < 10) return std::nullopt;
      return Size{static_cast<int>(LittleEndian16(b, 6)), static_cast<int>(LittleEndian16(b, 8))};
    case Format::Png:  // libpng checks its own header
    case Format::Unknown:
      break;
  }
  return std::nullopt;
}

std::optional<Image> PictureDecoder::Decode(std::string_view bytes, std::string* error,
                                            const PngLimits& limits) {
  auto fail = [error](std::string text) -> std::optional<Image> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  Format format = Sniff(bytes);
  if (format == Format::Unknown) return fail("not a PNG, JPEG, BMP or GIF picture");
  if (format == Format::Png) return PngCodec::Decode(bytes, error, limits);
  std::optional<Size> size = HeaderSize(bytes, format);
  if (!size || size->width <= 0 || size->height <= 0) return fail("the picture names no size");
  // The product is taken in 64 bits, since 50000 x 50000 would overflow an int.
  if (size->width > limits.max_side || size->height > limits.max_side ||
      std::int64_t{size->width} * size->height > limits.max_pixels) {
    return fail("the picture is too large (" + std::to_string(size->width) + "x" +
                std::to_string(size->height) + ")");
  }
  // SDL reads the caller's bytes in place, so they must stay alive until the load returns. The 1
  // passed to IMG_Load_RW makes it close the stream, even on failure.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(rw ? IMG_Load_RW(rw, 1) : nullptr,
                                                               SDL_FreeSurface);
  if (!surface) return fail(std::string("the picture cannot be decoded: ") + IMG_GetError());
  // RGBA32 means red, green, blue, alpha in memory order on any endianness, which is the layout
  // Image uses.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
      SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) return fail(std::string("the picture cannot be converted: ") + SDL_GetError());
  // The decoder's word wins over the header's (a GIF's frame may be smaller than its screen).
  if (rgba->w > limits.max_side || rgba->h > limits.max_side)
    return fail("the picture is too large");
  Image image(rgba->w, rgba->h);
  if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
  // Copied row by row because a surface's pitch may exceed width * 4, while Image rows are packed.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.pixel(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
  return image;
}

}  // namespace vantrel
