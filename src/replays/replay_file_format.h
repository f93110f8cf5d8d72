#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "replays/binary_file_input.h"
#include "replays/replay_data.h"

namespace vantrel {

// The replay file ("*.dat"). Little-endian, single-precision floats, no padding:
//
//   int32 magic 0x1337C0DE | int32 version 5 | int32 frames (>= 1) | int32 frame rate
//   float replay time | name: byte count in 7-bit groups (low group first, high bit on every
//   byte but the last), then UTF-8 | int32 rope, skin, rating, Elo rating, hand
//   int32 2, 3, 4 (reserved, ignored when read) | the frames, back to back
//
// A frame: float x, y, rotation | flags byte: bit 0 facing right (scale +1), 1 walking,
// 2 flying, 3 on the rope, 4 rope points follow | only with bit 4: the point count as one UTF-8
// encoded character (one byte up to 127, two bytes up to 200), then float x, y per point.
// Without bit 4 the frame keeps the rope of the frame before (none for the first frame).
struct ReplayFileFormat {
  static constexpr std::int32_t MAGIC = 0x1337C0DE;
  static constexpr std::array<std::int32_t, 3> RESERVED_WORDS{2, 3, 4};
  static constexpr std::uint8_t FACING_BIT = 1 << 0;
  static constexpr std::uint8_t WALKING_BIT = 1 << 1;
  static constexpr std::uint8_t FLYING_BIT = 1 << 2;
  static constexpr std::uint8_t ROPE_BIT = 1 << 3;
  static constexpr std::uint8_t ROPE_POINTS_BIT = 1 << 4;
  static constexpr std::uint64_t MIN_FRAME_BYTES = 13;
  // Longest name a file may carry, in UTF-8 bytes; longer names are cut when written.
  static constexpr std::size_t MAX_PLAYER_NAME_BYTES = 255;
  // Larger than any run the recorder can write (30000 frames of 200 changing rope points).
  static constexpr std::uint64_t MAX_FILE_BYTES = 64ull * 1024 * 1024;

  static bool IsValidUtf8(std::string_view text);
  // The name as it is written: cut to MAX_PLAYER_NAME_BYTES on a character boundary, every
  // byte that is not part of a valid UTF-8 character replaced by '?', so a reader accepts it.
  static std::string NameForFile(std::string_view name);
};

// Writes a run into bytes, the header first, then frame after frame in order. It keeps the rope
// of the frame it wrote last, so unchanged ropes are not written again.
class ReplayFileEncoder {
 public:
  explicit ReplayFileEncoder(std::string& out) : _out(out) {}
  // A whole run in one go, under its own _player_name (for tools and tests).
  static std::string Encode(const ReplayData& run);
  // The header of data with number_of_frames frames, under player_name (see NameForFile).
  void WriteHeader(const ReplayData& data, std::int32_t number_of_frames,
                   std::string_view player_name);
  void WriteFrame(const ReplayFrame& frame);

 private:
  std::string& _out;
  std::int32_t _prev_rope_points_count = 0;
  std::array<float, ReplayFrame::MAX_ROPE_POINTS> _prev_rope_points_x{};
  std::array<float, ReplayFrame::MAX_ROPE_POINTS> _prev_rope_points_y{};
};

// Reads a run from a file: the header, then frame after frame. Anything malformed (missing
// file, wrong magic or version, counts that do not fit the file, rope counts above 200, a name
// too long or not UTF-8, numbers that are not finite, a short file) stops it with a reason.
// Memory is bounded by the file's size, never by what a count claims: the frames' count is
// checked against the bytes left before anything is reserved for it.
class ReplayFileReader {
 public:
  // The whole file in one go, the name as stored: null with the reason in error.
  static std::unique_ptr<ReplayData> ReadAll(const std::filesystem::path& path,
                                             std::string* error = nullptr);
  // The same from bytes in memory (a received file).
  static std::unique_ptr<ReplayData> ReadAllBytes(std::string_view bytes,
                                                  std::string* error = nullptr);

  bool Open(const std::filesystem::path& path);
  bool OpenBytes(std::string_view bytes);
  bool ReadHeader();
  // Up to count more frames (fewer at the end of the run): false, with the reason, on a
  // malformed one.
  bool ReadFrames(int count);
  bool finished() const { return _data && _next_frame >= _data->_number_of_frames; }
  void Close() { _in.Close(); }
  std::unique_ptr<ReplayData> TakeData() { return std::move(_data); }
  const std::string& error() const { return _error; }

 private:
  bool Fail(std::string reason);
  // After the input was opened (or failed to): a fresh read, or the reason it cannot be.
  bool Start(bool opened);
  static std::unique_ptr<ReplayData> ReadRest(ReplayFileReader& reader, bool opened,
                                              std::string* error);
  // The next frame, with the header read and frames left.
  bool ReadOneFrame();
  bool ReadName(std::string& name);
  bool ReadFinite(float& value, const char* what);

  BinaryFileInput _in;
  std::unique_ptr<ReplayData> _data;
  std::int32_t _next_frame = 0;
  std::string _error;
};

}  // namespace vantrel
