// Photos and drawings in the formats other programs write (JPEG, BMP, GIF) read into RGBA, and
// headers that claim a huge size refused before anything is decoded.
#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/image/picture_decoder.h"

namespace vantrel::testing {
namespace {

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Left half orange, right half blue: flat areas a lossy coder keeps close.
Surface TwoColours(int w, int h) {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = row + x * 4;
      bool left = x < w / 2;
      p[0] = left ? 240 : 20;
      p[1] = left ? 140 : 60;
      p[2] = left ? 20 : 220;
      p[3] = 255;
    }
  }
  return s;
}

std::string Written(SDL_Surface* s, bool jpeg) {
  std::string bytes(1 << 20, '\0');
  SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  int rc = jpeg ? IMG_SaveJPG_RW(s, rw, 0, 90) : SDL_SaveBMP_RW(s, rw, 0);
  EXPECT_EQ(rc, 0) << SDL_GetError();
  bytes.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  return bytes;
}

void ExpectNear(const Image& image, int x, int y, int r, int g, int b) {
  const std::uint8_t* p = image.pixel(x, y);
  EXPECT_NEAR(p[0], r, 12) << x << "," << y;
  EXPECT_NEAR(p[1], g, 12) << x << "," << y;
  EXPECT_NEAR(p[2], b, 12) << x << "," << y;
  EXPECT_EQ(p[3], 255);
}

TEST(PictureDecoder, JpegAndBmpPicturesReadAsTheirColours) {
  Surface s = TwoColours(64, 48);
  for (bool jpeg : {true, false}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "bmp");
    std::string bytes = Written(s.get(), jpeg);
    EXPECT_EQ(PictureDecoder::Sniff(bytes),
              jpeg ? PictureDecoder::Format::Jpeg : PictureDecoder::Format::Bmp);
    std::string error;
    std::optional<Image> image = PictureDecoder::Decode(bytes, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 48);
    ExpectNear(*image, 8, 8, 240, 140, 20);
    ExpectNear(*image, 56, 40, 20, 60, 220);
  }
}

TEST(PictureDecoder, AOnePixelGifReads) {
  // A 1×1 GIF: a two-colour table (red, black) and one red pixel.
  const std::string gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
      35);
  std::string error;
  std::optional<Image> image = PictureDecoder::Decode(gif, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->pixel(0, 0)[0], 255);
  EXPECT_EQ(image->pixel(0, 0)[1], 0);
}

TEST(PictureDecoder, HostileOrBrokenFilesAreRefusedWithAReason) {
  std::string jpeg = Written(TwoColours(32, 32).get(), true);
  // The frame header's height and width, set to 60000 × 60000.
  std::string huge_jpeg = jpeg;
  for (std::size_t at = 2; at + 9 < huge_jpeg.size();) {
    auto marker = static_cast<unsigned char>(huge_jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC2) {
      huge_jpeg[at + 5] = huge_jpeg[at + 7] = '\xEA';
      huge_jpeg[at + 6] = huge_jpeg[at + 8] = '\x60';
      break;
    }
    at += 2 + (static_cast<unsigned char>(huge_jpeg[at + 2]) << 8 |
               static_cast<unsigned char>(huge_jpeg[at + 3]));
  }
  std::string huge_bmp = Written(TwoColours(8, 8).get(), false);
  huge_bmp[18] = '\x00';
  huge_bmp[19] = '\x00';
  huge_bmp[20] = '\x01';  // 65536 wide
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"huge jpeg", huge_jpeg, "too large"},
      {"huge bmp", huge_bmp, "too large"},
      {"cut jpeg", jpeg.substr(0, 40), ""},
      {"half a jpeg", jpeg.substr(0, jpeg.size() / 2), ""},
      {"text", "just some words", "not a PNG, JPEG, BMP or GIF picture"},
      {"empty", "", "not a PNG, JPEG, BMP or GIF picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::optional<Image> image = PictureDecoder::Decode(c.bytes, &error);
    // A truncated JPEG may still decode, grey below the cut; it must never crash or claim more.
    if (image) {
      EXPECT_EQ(std::string(c.says), "");
      EXPECT_EQ(image->width, 32);
      continue;
    }
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vantrel::testing
