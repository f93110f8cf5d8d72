/*
 * Finds, checks, builds and inserts PNG chunks by following their length fields, without decoding
 * the picture. The two searches share Walk and differ in how they fetch eight header bytes, from
 * memory or from a file. A search yields an offset and a length, which Data turns into bytes after
 * testing bounds and CRC. Make builds a chunk that InsertBeforeIend can splice in. The searches
 * skip the signature without testing it, so a caller unsure of its input asks HasSignature first.
 */
#include "platform/image/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vantrel {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool PngChunks::HasSignature(std::string_view bytes) {
  return bytes.size() >= SIGNATURE.size() && bytes.substr(0, SIGNATURE.size()) == SIGNATURE;
}

// Goes through unsigned char because plain char may be signed, and a byte of 0x80 or more would
// then widen with its high bits set.
std::uint32_t PngChunks::ReadBigEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

void PngChunks::AppendBigEndian32(std::string& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.append(bytes, 4);
}

std::optional<PngChunks::Chunk> PngChunks::Walk(
    std::uint64_t size, std::string_view type,
    const std::function<bool(std::uint64_t, char*)>& read_header) {
  std::uint64_t position = SIGNATURE.size();
  char header[8];
  // Each step moves at least 12 bytes, so the walk always ends.
  while (position + 8 <= size) {
    if (!read_header(position, header)) return std::nullopt;
    std::uint32_t length = ReadBigEndian32(header);
    if (std::string_view(header + 4, 4) == type) return Chunk{position, length};
    // An IHDR at 8 with length 13 puts the next header at 8 + 13 + 12 = 33. The sum is 64-bit, so
    // a huge claimed length cannot wrap the position back to an earlier chunk.
    position += std::uint64_t{length} + 12;
  }
  return std::nullopt;
}

std::optional<PngChunks::Chunk> PngChunks::Find(std::string_view png, std::string_view type) {
  return Walk(png.size(), type, [png](std::uint64_t position, char* header) {
    std::memcpy(header, png.data() + position, 8);
    return true;
  });
}

// *error is set when the file cannot be opened or sized. A type that is not found also gives an
// empty result but leaves *error as it was.
std::optional<PngChunks::Chunk> PngChunks::FindInFile(const std::filesystem::path& path,
                                                      std::string_view type, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::error_code ec;
  std::uint64_t size = std::filesystem::file_size(path, ec);
  if (!file || ec) {
    SetError(error, "cannot open " + path.string());
    return std::nullopt;
  }
  return Walk(size, type, [&file](std::uint64_t position, char* header) {
    file.seekg(static_cast<std::streamoff>(position));
    return static_cast<bool>(file.read(header, 8));
  });
}

std::uint32_t PngChunks::Crc(std::string_view type, std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
  // zlib takes 32-bit lengths; feed long data in pieces.
  while (!data.empty()) {
    std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(piece));
    data.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

std::string PngChunks::Make(std::string_view type, std::string_view data) {
  std::string chunk;
  chunk.reserve(data.size() + 12);
  AppendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.append(type);
  chunk.append(data);
  AppendBigEndian32(chunk, Crc(type, data));
  return chunk;
}

// The result is a view into png, so it is good just as long as the caller keeps those bytes.
std::optional<std::string_view> PngChunks::Data(std::string_view png, const Chunk& chunk,
                                                std::string* error) {
  // Checked before any byte is touched: a chunk at 33 with 10 bytes of data needs 33 + 12 + 10 =
  // 55 bytes, with its CRC at 51 to 54.
  if (chunk.position + 12 + std::uint64_t{chunk.length} > png.size()) {
    SetError(error, "the chunk runs past the end of the file");
    return std::nullopt;
  }
  std::string_view type = png.substr(chunk.position + 4, 4);
  std::string_view data = png.substr(chunk.position + 8, chunk.length);
  if (ReadBigEndian32(png.data() + chunk.position + 8 + chunk.length) != Crc(type, data)) {
    SetError(error, "the chunk's CRC is wrong (the file is damaged)");
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> PngChunks::InsertBeforeIend(std::string_view png,
                                                       std::string_view chunk) {
  std::optional<Chunk> iend = Find(png, "IEND");
  if (!iend) return std::nullopt;
  std::string out;
  out.reserve(png.size() + chunk.size());
  out.append(png.substr(0, iend->position));
  out.append(chunk);
  // Everything from IEND on is kept, trailing bytes included. Chunks before the insertion point
  // keep their offsets, and the new chunk takes IEND's old one.
  out.append(png.substr(iend->position));
  return out;
}

}  // namespace vantrel
