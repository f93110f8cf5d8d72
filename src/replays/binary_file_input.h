#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Numbers stored little-endian, whatever the machine.
inline std::int32_t LittleEndianI32(const unsigned char* b) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}
inline float LittleEndianF32(const unsigned char* b) {
  return std::bit_cast<float>(LittleEndianI32(b));
}

// Reads a file front to back through a buffer of its own: little-endian numbers and raw bytes.
// Every read says whether the file still held enough bytes. The file is closed by Close or when
// the reader goes.
class BinaryFileInput {
 public:
  static constexpr std::size_t BUFFER_BYTES = 64 * 1024;

  // False when the file cannot be opened; error says why.
  bool Open(const std::filesystem::path& path, std::string* error);
  // Reads bytes held in memory instead (a run received over the network); they must outlive
  // the reader.
  bool OpenBytes(std::string_view bytes, std::string* error);
  void Close();
  bool is_open() const { return static_cast<bool>(_file); }
  // The file's size when it was opened.
  std::uint64_t size() const { return _size; }
  // Bytes not read yet, by the size at opening.
  std::uint64_t remaining() const { return _size - _consumed; }

  bool Read(void* out, std::size_t count);
  // Brings the next count bytes (at most BUFFER_BYTES) side by side into the buffer and says
  // how many of them there are: fewer only where the file ends. They are read at data() and
  // passed over with Skip, which spares a copy for each small read.
  std::size_t Available(std::size_t count) {
    return _end - _begin >= count ? count : AvailableAfterRefill(count);
  }
  const unsigned char* data() const { return _buffer.data() + _begin; }
  void Skip(std::size_t count) {
    _begin += count;
    _consumed += count;
  }
  bool ReadU8(std::uint8_t& value) { return Read(&value, 1); }
  bool ReadI32(std::int32_t& value);
  bool ReadF32(float& value);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  bool Refill();
  std::size_t AvailableAfterRefill(std::size_t count);

  std::unique_ptr<std::FILE, Closer> _file;
  std::vector<unsigned char> _buffer;
  std::size_t _begin = 0;
  std::size_t _end = 0;
  std::uint64_t _size = 0;
  std::uint64_t _consumed = 0;
};

}  // namespace vantrel
