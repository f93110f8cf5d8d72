// PNG reading and writing: our pictures read back by libpng itself, every standard PNG format
// other software writes read into RGBA, and damaged or hostile files refused cleanly.
#include <png.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/image/png_chunks.h"
#include "platform/image/png_codec.h"
#include "support/png_tools.h"

namespace vantrel::testing {
namespace {

// The casts wrap at 256. Alpha counts the pixels, ending at 15 + 15 × 16 = 255 for 16 × 16 and at
// 116 for 13 × 9, so a misplaced pixel shows up in a comparison.
Image Gradient(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 13);
      p[2] = static_cast<std::uint8_t>(x ^ y);
      p[3] = static_cast<std::uint8_t>(x + y * width);  // every alpha value once
    }
  }
  return image;
}

// PngChunks::Make supplies a matching length and CRC, so a refusal comes from the sizes or from
// what follows, not from a damaged header.
std::string Header(std::uint32_t width, std::uint32_t height) {
  std::string ihdr;
  PngChunks::AppendBigEndian32(ihdr, width);
  PngChunks::AppendBigEndian32(ihdr, height);
  // Without the explicit 5 the string would end at the first zero byte.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  return std::string(PngChunks::SIGNATURE) + PngChunks::Make("IHDR", ihdr);
}

TEST(PngCodec, EncodedPicturesRoundTripAndLibpngAgrees) {
  Image image = Gradient(16, 16);
  std::optional<std::string> png = PngCodec::Encode(image);
  ASSERT_TRUE(png);
  std::optional<Image> back = PngCodec::Decode(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 16);
  EXPECT_EQ(back->height, 16);
  EXPECT_EQ(back->rgba, image.rgba);
  // A mistake shared by Encode and Decode would cancel out in the round trip above, hence a second
  // reader.
  LibpngRead strict = ReadWithLibpng(*png);
  ASSERT_TRUE(strict.ok) << strict.error;
  EXPECT_EQ(strict.image.rgba, image.rgba);
}

struct FormatCase {
  const char* name;
  LibpngPicture picture;
  std::vector<std::uint8_t> first_pixels;  // RGBA of the first row's pixels
};

TEST(PngCodec, ReadsEveryStandardFormatAsRgba) {
  // Samples are packed from the high bits down: 0xA0 is 1010 0000, giving white, black, white,
  // black. The bytes 0x01 0x20 hold the 4-bit indexes 0, 1, 2 and a spare nibble. Two alpha values
  // serve three colours, so the third stays opaque.
  const FormatCase cases[] = {
      {"grey 1-bit",
       {4, 1, PNG_COLOR_TYPE_GRAY, 1, false, {std::string("\xA0", 1)}},
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
      {"grey and alpha",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {std::string("\x0A\x14\xC8\xFF", 4)}},
       {10, 10, 10, 20, 200, 200, 200, 255}},
      {"RGB 16-bit",
       {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {std::string("\xFF\xFF\x80\x00\x00\x00", 6)}},
       {255, 128, 0, 255}},
      {"palette 4-bit with transparency",
       {3,
        1,
        PNG_COLOR_TYPE_PALETTE,
        4,
        false,
        {std::string("\x01\x20", 2)},
        {{1, 2, 3}, {10, 20, 30}, {100, 110, 120}},
        {0, 128}},
       {1, 2, 3, 0, 10, 20, 30, 128, 100, 110, 120, 255}},
  };
  for (const FormatCase& c : cases) {
    std::string error;
    std::optional<Image> image = PngCodec::Decode(WriteWithLibpng(c.picture), &error);
    ASSERT_TRUE(image) << c.name << ": " << error;
    EXPECT_EQ(image->width, c.picture.width) << c.name;
    // The length of first_pixels, four bytes per pixel, decides how much is compared.
    std::vector<std::uint8_t> first(image->rgba.begin(),
                                    image->rgba.begin() + static_cast<long>(c.first_pixels.size()));
    EXPECT_EQ(first, c.first_pixels) << c.name;
  }
}

TEST(PngCodec, ReadsInterlacedPictures) {
  // Interlacing works in 8 × 8 blocks; 13 × 9 leaves partial ones at the right and bottom edges.
  Image image = Gradient(13, 9);
  LibpngPicture p{13, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true};
  for (int y = 0; y < 9; ++y)
    p.rows.emplace_back(reinterpret_cast<const char*>(image.pixel(0, y)), 13 * 4);
  std::optional<Image> back = PngCodec::Decode(WriteWithLibpng(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, image.rgba);
}

TEST(PngCodec, RefusesDamagedAndHostileFiles) {
  const std::string good = *PngCodec::Encode(Gradient(8, 8));
  std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"not a picture", "GIF89a and more bytes"},
      {"zero width", Header(0, 10) + PngChunks::Make("IEND", "")},
      {"huge", Header(100000, 100000) + PngChunks::Make("IEND", "")},
      {"past the pixel limit", Header(8192, 8192) + PngChunks::Make("IEND", "")},
      {"no image data", Header(4, 4) + PngChunks::Make("IEND", "")},
  };
  std::string damaged = good;
  // The position is that of the chunk's length field, so the data starts 8 bytes on and + 10 hits
  // its third byte. The stored CRC stays as it was and no longer matches.
  damaged[PngChunks::Find(good, "IDAT")->position + 10] ^= 0x5A;
  cases.emplace_back("image data damaged", damaged);
  // Every truncation of a good file.
  for (std::size_t n = 0; n < good.size(); ++n)
    cases.emplace_back("cut at " + std::to_string(n), good.substr(0, n));
  // The longest cut lacks just the last byte of IEND's CRC, and even that has to fail with a
  // message.
  for (const auto& [name, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(PngCodec::Decode(bytes, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST(PngCodec, LimitsAreTheCallers) {
  const std::string png = *PngCodec::Encode(Gradient(16, 4));
  // The picture has 16 × 4 = 64 pixels. Limits equal to its width and pixel count let it pass; one
  // less in either refuses it.
  EXPECT_TRUE(PngCodec::Decode(png, nullptr, PngLimits{16, 64}));
  EXPECT_FALSE(PngCodec::Decode(png, nullptr, PngLimits{15, 64}));
  EXPECT_FALSE(PngCodec::Decode(png, nullptr, PngLimits{16, 63}));
}

TEST(PngCodec, RefusesToEncodeNothing) {
  std::string error;
  EXPECT_FALSE(PngCodec::Encode(Image(), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vantrel::testing
