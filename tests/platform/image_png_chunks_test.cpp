// Our own chunks in PNG files: the walk, the CRC, and a chunk placed before IEND that PNG
// checkers and libpng itself accept.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/image/png_chunks.h"
#include "platform/image/png_codec.h"
#include "support/command.h"
#include "support/png_tools.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

std::string SmallPicture() {
  Image image(5, 3);
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<std::uint8_t>(i * 17);
  return *PngCodec::Encode(image);
}

TEST(PngChunks, MakeWritesLengthTypeDataAndCrc) {
  // IEND's CRC is the one every PNG file ends with.
  EXPECT_EQ(PngChunks::Make("IEND", ""), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  std::string chunk = PngChunks::Make("roPe", "abc");
  EXPECT_EQ(chunk.substr(0, 11), std::string("\0\0\0\x03roPeabc", 11));
  std::string typed = "roPeabc";
  EXPECT_EQ(PngChunks::ReadBigEndian32(chunk.data() + 11),
            crc32(0, reinterpret_cast<const Bytef*>(typed.data()), 7));
}

TEST(PngChunks, TheWalkFindsChunksAndStopsAtTheEnd) {
  std::string png = SmallPicture();
  ASSERT_TRUE(PngChunks::HasSignature(png));
  auto ihdr = PngChunks::Find(png, "IHDR");
  ASSERT_TRUE(ihdr);
  EXPECT_EQ(ihdr->position, 8u);
  EXPECT_EQ(ihdr->length, 13u);
  auto iend = PngChunks::Find(png, "IEND");
  ASSERT_TRUE(iend);
  EXPECT_EQ(iend->position, png.size() - 12);
  EXPECT_FALSE(PngChunks::Find(png, "roPe"));
  // A header cut short ends the walk; so does a length that jumps past the end.
  EXPECT_FALSE(PngChunks::Find(png.substr(0, png.size() - 5), "IEND"));
  std::string long_jump = png;
  long_jump[ihdr->position] = '\x7F';
  EXPECT_FALSE(PngChunks::Find(long_jump, "IDAT"));
  EXPECT_FALSE(PngChunks::Find("", "IHDR"));
}

TEST(PngChunks, DataChecksTheChunkFitsAndItsCrc) {
  std::string png = *PngChunks::InsertBeforeIend(SmallPicture(), PngChunks::Make("roPe", "map"));
  auto chunk = PngChunks::Find(png, "roPe");
  ASSERT_TRUE(chunk);
  EXPECT_EQ(PngChunks::Data(png, *chunk), "map");
  std::string error;
  std::string damaged = png;
  damaged[chunk->position + 9] ^= 1;
  EXPECT_FALSE(PngChunks::Data(damaged, *chunk, &error));
  EXPECT_NE(error.find("CRC"), std::string::npos);
  EXPECT_FALSE(PngChunks::Data(png.substr(0, chunk->position + 12), *chunk, &error));
  EXPECT_NE(error.find("past the end"), std::string::npos);
}

TEST(PngChunks, AChunkBeforeIendKeepsAValidPicture) {
  const std::string original = SmallPicture();
  const std::string data(5000, 'x');
  std::string png = *PngChunks::InsertBeforeIend(original, PngChunks::Make("roPe", data));
  EXPECT_EQ(png.size(), original.size() + data.size() + 12);
  EXPECT_EQ(png.substr(png.size() - 12), original.substr(original.size() - 12));
  // libpng, checking every CRC, shows the same picture and hands our chunk back.
  LibpngRead strict = ReadWithLibpng(png);
  ASSERT_TRUE(strict.ok) << strict.error;
  EXPECT_EQ(strict.image.rgba, PngCodec::Decode(original)->rgba);
  ASSERT_EQ(strict.unknown_chunks.size(), 1u);
  EXPECT_EQ(strict.unknown_chunks[0].first, "roPe");
  EXPECT_EQ(strict.unknown_chunks[0].second, data);
  // So does a PNG checker, which names the chunk's properties.
  TempDir dir;
  std::ofstream(dir / "chunk.png", std::ios::binary) << png;
  CommandResult check = RunCommand("pngcheck -v " + (dir / "chunk.png").string());
  EXPECT_EQ(check.code, 0) << check.output;
  EXPECT_NE(check.output.find("roPe"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("No errors"), std::string::npos) << check.output;

  EXPECT_FALSE(PngChunks::InsertBeforeIend("\x89PNG\r\n\x1a\n", "chunk"));
}

// The bytes this process has read from files so far, as the kernel counts them.
std::uint64_t BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

TEST(PngChunks, TheFileWalkReadsOnlyHeaders) {
  TempDir dir;
  std::string png = *PngChunks::InsertBeforeIend(SmallPicture(), PngChunks::Make("roPe", "m"));
  std::ofstream(dir / "a.png", std::ios::binary) << png;
  auto in_file = PngChunks::FindInFile(dir / "a.png", "roPe");
  ASSERT_TRUE(in_file);
  EXPECT_EQ(in_file->position, PngChunks::Find(png, "roPe")->position);
  EXPECT_FALSE(PngChunks::FindInFile(dir / "a.png", "tEXt"));

  // A 256 MiB private chunk (a hole in the file, so it costs no disk) before ours: the walk
  // jumps over its data, so finding the chunk behind it reads a few buffers, not the file.
  const std::uint32_t big = 256u << 20;
  std::string big_header = png.substr(0, in_file->position);
  PngChunks::AppendBigEndian32(big_header, big);
  big_header += "zzZz";
  {
    std::ofstream out(dir / "big.png", std::ios::binary);
    out << big_header;
    out.seekp(static_cast<std::streamoff>(big) + 4, std::ios::cur);  // the data and its CRC
    out << png.substr(in_file->position);
  }
  ASSERT_EQ(std::filesystem::file_size(dir / "big.png"), png.size() + big + 12);
  std::uint64_t before = BytesReadByThisProcess();
  ASSERT_GT(before, 0u) << "the kernel's count of read bytes is not available";
  auto behind = PngChunks::FindInFile(dir / "big.png", "roPe");
  std::uint64_t read = BytesReadByThisProcess() - before;
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->position, in_file->position + big + 12);
  EXPECT_LT(read, 1u << 20) << "bytes read: " << read;
  std::string error;
  EXPECT_FALSE(PngChunks::FindInFile(dir / "missing.png", "roPe", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vantrel::testing
