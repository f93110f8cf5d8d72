#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The chunk layer of PNG files, for carrying our own data inside a picture: every chunk is a
// big-endian 32-bit data length, four type letters, the data, and a big-endian CRC-32 (zlib's)
// over type and data.
class PngChunks {
 public:
  static constexpr std::string_view SIGNATURE{"\x89PNG\r\n\x1a\n", 8};
  // Most libpng readers refuse an ancillary chunk longer than this, so a picture that must show
  // in any viewer keeps its own chunks below it.
  static constexpr std::uint32_t MAX_PORTABLE_CHUNK_DATA = 8'000'000;

  struct Chunk {
    std::uint64_t position = 0;  // of the length field
    std::uint32_t length = 0;    // of the data alone
  };

  static bool HasSignature(std::string_view bytes);
  // Walks the chunks from byte 8: the next chunk starts length + 12 bytes after this one. The
  // walk ends, with nothing found, at the first chunk header that does not fit in the file;
  // the found chunk's data and CRC are not checked here.
  static std::optional<Chunk> Find(std::string_view png, std::string_view type);
  // The same walk over a file, reading only the chunk headers.
  static std::optional<Chunk> FindInFile(const std::filesystem::path& path, std::string_view type,
                                         std::string* error = nullptr);

  static std::uint32_t Crc(std::string_view type, std::string_view data);
  // A whole chunk: length, type, data, CRC.
  static std::string Make(std::string_view type, std::string_view data);
  // The chunk's data when the whole chunk fits in the file and its CRC is right.
  static std::optional<std::string_view> Data(std::string_view png, const Chunk& chunk,
                                              std::string* error = nullptr);
  // The picture with `chunk` (a whole chunk from Make) placed immediately before IEND; empty
  // when the picture has no IEND chunk.
  static std::optional<std::string> InsertBeforeIend(std::string_view png, std::string_view chunk);

  static std::uint32_t ReadBigEndian32(const char* bytes);
  static void AppendBigEndian32(std::string& out, std::uint32_t value);

 private:
  // The walk itself; read_header fills the 8 header bytes at a position, false past the end.
  static std::optional<Chunk> Walk(std::uint64_t size, std::string_view type,
                                   const std::function<bool(std::uint64_t, char*)>& read_header);
};

}  // namespace vantrel
