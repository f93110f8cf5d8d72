#pragma once

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testing {

// Replay file bytes written by hand in tests, so the format is checked against what is written
// here rather than against the game's own encoder.
struct Bytes {
  std::string s;

  Bytes& U8(std::initializer_list<int> bytes) { return U8(std::vector<int>(bytes)); }
  Bytes& U8(const std::vector<int>& bytes) {
    for (int b : bytes)
      s.push_back(static_cast<char>(b));
    return *this;
  }
  Bytes& I32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return U8({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
               static_cast<int>((u >> 16) & 0xFF), static_cast<int>(u >> 24)});
  }
  Bytes& F32(float v) { return I32(std::bit_cast<std::int32_t>(v)); }
  Bytes& Raw(std::string_view raw) {
    s += raw;
    return *this;
  }
  // A frame's fixed part: x, y, rotation, flags.
  Bytes& Frame(float x, float y, float rotation, int flags) {
    return F32(x).F32(y).F32(rotation).U8({flags});
  }
  // count points (i, -i) for i = 1 .. count, each coordinate plus offset.
  Bytes& Points(int count, float offset = 0.0f) {
    for (int i = 1; i <= count; ++i)
      F32(static_cast<float>(i) + offset).F32(-static_cast<float>(i) + offset);
    return *this;
  }
};

// Frame flag bits.
constexpr int FACING = 1, WALKING = 2, FLYING = 4, ROPE = 8, POINTS = 16;

// Everything before the name: magic, version, frames, rate, time.
inline Bytes Head(std::int32_t frames, std::int32_t rate = 20, float time = 12.5f,
                  std::int32_t magic = 0x1337C0DE, std::int32_t version = 5) {
  Bytes b;
  b.I32(magic).I32(version).I32(frames).I32(rate).F32(time);
  return b;
}

// Everything after the name: rope 3, skin 7, rating 420, Elo 1555, hand 2, reserved 2, 3, 4.
inline Bytes& Tail(Bytes& b) {
  return b.I32(3).I32(7).I32(420).I32(1555).I32(2).I32(2).I32(3).I32(4);
}

// A whole header with a short ASCII name.
inline Bytes Header(std::int32_t frames, std::string_view name = "Ann") {
  Bytes b = Head(frames);
  b.U8({static_cast<int>(name.size())}).Raw(name);
  return Tail(b);
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vantrel::testing
