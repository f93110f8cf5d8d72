/*
 * Turns runs into replay file bytes and back. The encoder appends a header and then frames to a
 * string, storing rope points only where they differ from the last ones stored, so frames must be
 * written and read in order from the first. The reader is opened, reads the header, then frames in
 * portions until none are left, and hands over the run. Room for rope points is reserved once,
 * with the header, because frames point into one shared array. An error at any step drops the run
 * and keeps the reason.
 */
#include "replays/replay_file_format.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

namespace {

using Format = ReplayFileFormat;

// Length of the valid UTF-8 character that starts at text[i], or 0 when there is none
// (stray continuation bytes, overlong forms, surrogates, code points above U+10FFFF).
std::size_t Utf8CharLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // The second byte's range can be narrowed by lo and hi; a character cut off by the end of the
  // text fails here too.
  auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return k < text.size() && byte(k) >= lo && byte(k) <= hi;
  };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would be a
    // surrogate.
    unsigned char lo = b == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = b == 0xED ? 0x9F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would pass
    // U+10FFFF.
    unsigned char lo = b == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = b == 0xF4 ? 0x8F : 0xBF;
    return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

bool ReplayFileFormat::IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8CharLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Makes a name that ReadName will accept: a byte that starts no valid character becomes a question
// mark, and the name ends before the first character that would pass the limit, so none is cut in
// half.
std::string ReplayFileFormat::NameForFile(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t n = Utf8CharLength(name, i);
    std::string_view piece = n ? name.substr(i, n) : std::string_view("?");
    if (out.size() + piece.size() > MAX_PLAYER_NAME_BYTES) break;
    out += piece;
    i += n ? n : 1;
  }
  return out;
}

// --- Writing ---------------------------------------------------------------------------------

namespace {

// Little-endian, whatever the machine.
char* Put32(char* p, std::uint32_t u) {
  p[0] = static_cast<char>(u);
  p[1] = static_cast<char>(u >> 8);
  p[2] = static_cast<char>(u >> 16);
  p[3] = static_cast<char>(u >> 24);
  return p + 4;
}
char* PutI32(char* p, std::int32_t v) {
  return Put32(p, static_cast<std::uint32_t>(v));
}
char* PutF32(char* p, float v) {
  return Put32(p, std::bit_cast<std::uint32_t>(v));
}

}  // namespace

// Indexes the frames without a check, so _number_of_frames must not exceed the array's size.
std::string ReplayFileEncoder::Encode(const ReplayData& run) {
  std::string bytes;
  ReplayFileEncoder encoder(bytes);
  encoder.WriteHeader(run, run._number_of_frames, run._player_name);
  for (int i = 0; i < run._number_of_frames; ++i)
    encoder.WriteFrame(run._replay_frames[static_cast<std::size_t>(i)]);
  return bytes;
}

void ReplayFileEncoder::WriteHeader(const ReplayData& data, std::int32_t number_of_frames,
                                    std::string_view player_name) {
  // The first frame is compared with an empty rope, as nothing comes before it in the file.
  _prev_rope_points_count = 0;
  const std::string name = Format::NameForFile(player_name);
  // Used twice: for 20 bytes of fields with the name's length, then for five fields with the
  // reserved words. A new field must still fit.
  char buffer[64];
  char* p = buffer;
  p = PutI32(p, Format::MAGIC);
  p = PutI32(p, ReplayData::VERSION_NUMBER);
  p = PutI32(p, number_of_frames);
  p = PutI32(p, data._frame_rate);
  p = PutF32(p, data._replay_time);
  // The length goes out seven bits at a time, lowest first, with the top bit set while more
  // follow: 200 becomes C8 01, and 0 is a single zero byte.
  for (std::size_t n = name.size(); true; n >>= 7) {
    if (n < 0x80) {
      *p++ = static_cast<char>(n);
      break;
    }
    *p++ = static_cast<char>((n & 0x7F) | 0x80);
  }
  _out.append(buffer, p);
  _out += name;
  p = buffer;
  for (std::int32_t v :
       {data._rope_number, data._skin_number, data._rating, data._elo_rating, data._hand_number})
    p = PutI32(p, v);
  for (std::int32_t word : Format::RESERVED_WORDS)
    p = PutI32(p, word);
  _out.append(buffer, p);
}

void ReplayFileEncoder::WriteFrame(const ReplayFrame& frame) {
  // Kept within the local buffer and the arrays of previous points.
  std::int32_t count = std::clamp(frame._rope_points_count, 0, ReplayFrame::MAX_ROPE_POINTS);
  if (!frame.rope_points()) count = 0;
  // Compared with the points last stored, which are what a reader holds at this frame. A rope that
  // vanishes counts as a change, written as a count of 0.
  bool changed = count != _prev_rope_points_count;
  for (std::int32_t i = 0; i < count && !changed; ++i) {
    Vec2 point = frame.RopePoint(i);
    changed = point.x != _prev_rope_points_x[i] || point.y != _prev_rope_points_y[i];
  }

  // 12 bytes of numbers, one of flags, at most two of count, then 8 per point.
  char buffer[15 + 8 * ReplayFrame::MAX_ROPE_POINTS];
  char* p = buffer;
  p = PutF32(p, frame._player_position_x);
  p = PutF32(p, frame._player_position_y);
  p = PutF32(p, frame._player_rotation);
  std::uint8_t flags = 0;
  // Only the sign of the scale survives: reading gives back 1 or -1, and 0 becomes -1.
  if (frame._player_scale > 0.0f) flags |= Format::FACING_BIT;
  if (frame._animator_walking) flags |= Format::WALKING_BIT;
  if (frame._animator_flying) flags |= Format::FLYING_BIT;
  if (frame._animator_rope) flags |= Format::ROPE_BIT;
  if (changed) flags |= Format::ROPE_POINTS_BIT;
  *p++ = static_cast<char>(flags);
  // A count of 150 becomes C2 96.
  if (changed) {
    // The count as one UTF-8 character: 0..127 in one byte, 128..200 as 110xxxxx 10xxxxxx.
    if (count < 0x80) {
      *p++ = static_cast<char>(count);
    } else {
      *p++ = static_cast<char>(0xC0 | (count >> 6));
      *p++ = static_cast<char>(0x80 | (count & 0x3F));
    }
    for (std::int32_t i = 0; i < count; ++i) {
      float x = frame.RopePoint(i).x;
      float y = frame.RopePoint(i).y;
      p = PutF32(PutF32(p, x), y);
      _prev_rope_points_x[i] = x;
      _prev_rope_points_y[i] = y;
    }
    _prev_rope_points_count = count;
  }
  _out.append(buffer, p);
}

// --- Reading ---------------------------------------------------------------------------------

bool ReplayFileReader::Fail(std::string reason) {
  // With the file closed and the run gone, a later ReadHeader or ReadFrames fails again with this
  // same reason.
  _error = std::move(reason);
  _data.reset();
  _in.Close();
  return false;
}

std::unique_ptr<ReplayData> ReplayFileReader::ReadRest(ReplayFileReader& reader, bool opened,
                                                       std::string* error) {
  bool ok = opened && reader.ReadHeader();
  if (ok) ok = reader.ReadFrames(reader._data->_number_of_frames);
  if (!ok) {
    if (error) *error = reader.error();
    return nullptr;
  }
  reader.Close();
  return reader.TakeData();
}

std::unique_ptr<ReplayData> ReplayFileReader::ReadAll(const std::filesystem::path& path,
                                                      std::string* error) {
  ReplayFileReader reader;
  bool opened = reader.Open(path);
  return ReadRest(reader, opened, error);
}

std::unique_ptr<ReplayData> ReplayFileReader::ReadAllBytes(std::string_view bytes,
                                                           std::string* error) {
  ReplayFileReader reader;
  bool opened = reader.OpenBytes(bytes);
  return ReadRest(reader, opened, error);
}

bool ReplayFileReader::Open(const std::filesystem::path& path) {
  return Start(_in.Open(path, &_error));
}

bool ReplayFileReader::OpenBytes(std::string_view bytes) {
  return Start(_in.OpenBytes(bytes, &_error));
}

bool ReplayFileReader::Start(bool opened) {
  _data.reset();
  _next_frame = 0;
  if (!opened) return Fail(std::move(_error));
  _error.clear();
  if (_in.size() > Format::MAX_FILE_BYTES) {
    return Fail("file of " + std::to_string(_in.size()) + " bytes is larger than any replay");
  }
  return true;
}

bool ReplayFileReader::ReadFinite(float& value, const char* what) {
  if (!_in.ReadF32(value)) return Fail("file ends early");
  if (!std::isfinite(value)) return Fail(std::string(what) + " is not a finite number");
  return true;
}

bool ReplayFileReader::ReadName(std::string& name) {
  std::uint64_t length = 0;
  for (int shift = 0;; shift += 7) {
    std::uint8_t b = 0;
    if (!_in.ReadU8(b)) return Fail("file ends early");
    // C8 01 gives 72, then 72 + 128 = 200.
    length |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    // Checked after each byte, before the name is given its size, so a damaged length cannot ask
    // for much memory.
    if (length > Format::MAX_PLAYER_NAME_BYTES) {
      return Fail("player name longer than " + std::to_string(Format::MAX_PLAYER_NAME_BYTES) +
                  " bytes");
    }
    if (!(b & 0x80)) break;
    if (shift >= 28) return Fail("player name length is malformed");
  }
  name.resize(length);
  if (!_in.Read(name.data(), name.size())) return Fail("file ends early");
  if (!Format::IsValidUtf8(name)) return Fail("player name is not valid UTF-8");
  return true;
}

// Fills a local run and hands it to the reader only once the whole header has been accepted, so
// ReadFrames cannot start on half a header.
bool ReplayFileReader::ReadHeader() {
  if (!_in.is_open()) return Fail(_error.empty() ? "file is not open" : _error);
  auto data = std::make_unique<ReplayData>(0);
  std::int32_t magic = 0, version = 0, frames = 0;
  if (!_in.ReadI32(magic)) return Fail("file ends early");
  if (magic != Format::MAGIC) return Fail("not a replay file");
  if (!_in.ReadI32(version)) return Fail("file ends early");
  if (version != ReplayData::VERSION_NUMBER) {
    return Fail("unsupported replay version " + std::to_string(version));
  }
  if (!_in.ReadI32(frames)) return Fail("file ends early");
  if (frames <= 0) return Fail("replay has no frames");
  if (!_in.ReadI32(data->_frame_rate)) return Fail("file ends early");
  if (data->_frame_rate <= 0) return Fail("frame rate is not positive");
  if (!ReadFinite(data->_replay_time, "replay time")) return false;
  if (!ReadName(data->_player_name)) return false;
  std::int32_t reserved = 0;
  if (!_in.ReadI32(data->_rope_number) || !_in.ReadI32(data->_skin_number) ||
      !_in.ReadI32(data->_rating) || !_in.ReadI32(data->_elo_rating) ||
      !_in.ReadI32(data->_hand_number) || !_in.ReadI32(reserved) || !_in.ReadI32(reserved) ||
      !_in.ReadI32(reserved)) {
    return Fail("file ends early");
  }
  // Every frame takes at least 13 bytes: a count the file cannot hold is refused before
  // anything is allocated for it.
  if (static_cast<std::uint64_t>(frames) > _in.remaining() / Format::MIN_FRAME_BYTES) {
    return Fail("file is too short for " + std::to_string(frames) + " frames");
  }
  // With 10 frames and 290 bytes left, 130 go to the fixed parts and the other 160 hold at most 20
  // points. The check above also keeps that subtraction from going below zero.
  data->_number_of_frames = frames;
  data->_replay_frames.reserve(static_cast<std::size_t>(frames));
  // A point takes 8 bytes of what the frames leave: the most points the file can hold.
  data->_rope_points.Reserve(
      static_cast<std::size_t>((_in.remaining() - Format::MIN_FRAME_BYTES * frames) / 8));
  _data = std::move(data);
  _next_frame = 0;
  return true;
}

bool ReplayFileReader::ReadFrames(int count) {
  if (!_data) return Fail(_error.empty() ? "header not read" : _error);
  // Counted in 64 bits so a large count cannot overflow. A negative count reads nothing, and one
  // past the end stops at the last frame.
  const std::int64_t last = std::min<std::int64_t>(_data->_number_of_frames,
                                                   std::int64_t{_next_frame} + std::max(count, 0));
  while (_next_frame < last) {
    if (!ReadOneFrame()) return false;
  }
  return true;
}

bool ReplayFileReader::ReadOneFrame() {
  // The fixed part and the longest point count are looked at in place, then the points.
  constexpr std::size_t FIXED = Format::MIN_FRAME_BYTES;
  // The last frame may have fewer bytes than asked for, which is an error only where the point
  // count is really needed.
  const std::size_t have = _in.Available(FIXED + 2);
  if (have < FIXED) return Fail("file ends early");
  const unsigned char* bytes = _in.data();
  const float x = LittleEndianF32(bytes), y = LittleEndianF32(bytes + 4);
  const float rotation = LittleEndianF32(bytes + 8);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rotation)) {
    return Fail("frame " + std::to_string(_next_frame) + " holds a number that is not finite");
  }
  const std::uint8_t flags = bytes[12];
  std::vector<ReplayFrame>& frames = _data->_replay_frames;
  ReplayFrame& frame = frames.emplace_back();
  // Taken after emplace_back, which could otherwise have moved the frames under the pointer.
  const ReplayFrame* previous = frames.size() > 1 ? &frames[frames.size() - 2] : nullptr;
  frame._player_position_x = x;
  frame._player_position_y = y;
  frame._player_rotation = rotation;
  frame._player_scale = flags & Format::FACING_BIT ? 1.0f : -1.0f;
  frame._animator_walking = flags & Format::WALKING_BIT;
  frame._animator_flying = flags & Format::FLYING_BIT;
  frame._animator_rope = flags & Format::ROPE_BIT;
  // Skip only moves the reading position, so bytes stays good until the next call to Available.
  _in.Skip(FIXED);
  ++_next_frame;

  // The first frame has none before it and gets no points here.
  if (!(flags & Format::ROPE_POINTS_BIT)) {
    // The rope did not change: the frame before's points serve again.
    if (previous) frame.ShareRopePoints(previous->rope_points(), previous->_rope_points_count);
    return true;
  }
  // The count as one UTF-8 character of at most two bytes.
  if (have == FIXED) return Fail("file ends early");
  std::int32_t count = bytes[FIXED];
  if (count < 0x80) {
    _in.Skip(1);
  } else {
    const std::uint8_t next = have > FIXED + 1 ? bytes[FIXED + 1] : 0;
    // A lead byte below 0xC2 is a continuation or an overlong form; one above 0xDF starts a longer
    // character.
    if (count < 0xC2 || count > 0xDF) return Fail("rope point count is not a count up to 200");
    if (have == FIXED + 1) return Fail("file ends early");
    if ((next & 0xC0) != 0x80) return Fail("rope point count is not a count up to 200");
    // C2 96 gives 2 * 64 + 22 = 150.
    count = ((count & 0x1F) << 6) | (next & 0x3F);
    if (count > ReplayFrame::MAX_ROPE_POINTS) {
      return Fail("rope point count " + std::to_string(count) + " is above " +
                  std::to_string(ReplayFrame::MAX_ROPE_POINTS));
    }
    _in.Skip(2);
  }
  // A stored count of 0 means the rope is gone, where a clear flag means it stays as it was.
  if (count == 0) {
    frame.ShareRopePoints(nullptr, 0);
    return true;
  }
  const std::size_t size = 8 * static_cast<std::size_t>(count);
  // This may refill the buffer, so bytes is not used from here on and the position is taken afresh
  // below.
  if (_in.Available(size) < size) return Fail("file ends early");
  // Room for every point the file could hold was reserved with the header: the array never
  // moves under the frames that point into it.
  float* points = _data->_rope_points.Append(static_cast<std::size_t>(count));
  if (!points) return Fail("more rope points than the file can hold");
  // The file holds x, y of each point side by side, as the array does. A float is finite
  // unless its exponent bits are all set; adding one to the exponent of such a float (and only
  // of such a float) carries into the top bit, so one pass copies and checks them all.
  const unsigned char* in = _in.data();
  const std::size_t values = 2 * static_cast<std::size_t>(count);
  std::uint32_t carries = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four at a time: the copy and the check in one pass over the bytes.
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  // 1.0 has exponent bits 0x3F800000 and gives 0x40000000; infinity has 0x7F800000 and gives
  // 0x80000000, the top bit.
  const __m128i one = _mm_set1_epi32(0x00800000);
  __m128i any = _mm_setzero_si128();
  for (; i + 4 <= values; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(points + i), v);
    any = _mm_or_si128(any, _mm_add_epi32(_mm_and_si128(v, exponent), one));
  }
  // Gathers the top bits of the four lanes; one set bit is enough.
  if (_mm_movemask_ps(_mm_castsi128_ps(any)) != 0) carries = 0x80000000u;
#endif
  // Takes the last two values when the point count is odd, or all of them without SSE2.
  for (; i < values; ++i) {
    const auto bits = static_cast<std::uint32_t>(LittleEndianI32(in + 4 * i));
    carries |= (bits & 0x7F800000u) + 0x00800000u;
    points[i] = std::bit_cast<float>(bits);
  }
  // The values are already copied by now, but Fail drops the whole run with them.
  if (carries & 0x80000000u) {
    return Fail("frame " + std::to_string(_next_frame - 1) + " holds a number that is not finite");
  }
  _in.Skip(size);
  frame.ShareRopePoints(points, count);
  return true;
}

}  // namespace vantrel
