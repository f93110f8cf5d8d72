/*
 * Finishes a rendered Buffer and stores it as a 16-bit PCM WAV file. Reverb and Normalize change
 * the samples in place, while WriteWav only reads them. Reverb runs each channel separately
 * through feedback delay lines built afresh per call, so no state carries over between sounds.
 * Level added by Reverb is only brought back to a peak if Normalize runs after it.
 */
#include "synth.h"

#include <algorithm>
#include <fstream>

namespace vantrel::soundgen {

namespace {

// Ring buffer in which `at` marks the oldest sample. Read must come before Write in each step to
// get the value written n steps ago; the minimum length of 1 keeps the modulo valid.
struct Delay {
  std::vector<float> line;
  std::size_t at = 0;
  explicit Delay(std::size_t n) : line(std::max<std::size_t>(n, 1)) {}
  float Read() const { return line[at]; }
  void Write(float v) {
    line[at] = v;
    at = (at + 1) % line.size();
  }
};

void ReverbSide(std::vector<float>& s, float mix, float room, int spread, bool loop) {
  static constexpr int kCombs[4] = {1557, 1617, 1491, 1422};
  static constexpr int kAllpass[2] = {225, 556};
  std::vector<Delay> combs, alls;
  for (int c : kCombs)
    combs.emplace_back(static_cast<std::size_t>(c + spread));
  for (int a : kAllpass)
    alls.emplace_back(static_cast<std::size_t>(a + spread));
  std::vector<float> damp(4, 0.0f);
  std::vector<float> wet(s.size(), 0.0f);
  // A loop runs twice so the tail of its end is already in the reverb at its start.
  int passes = loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      float in = s[i] * 0.015f;
      float out = 0;
      for (std::size_t c = 0; c < combs.size(); ++c) {
        float y = combs[c].Read();
        // Low-passes the feedback, so high frequencies die away faster than low ones. `room` is
        // the loop gain and must stay below 1 for the tail to decay.
        damp[c] = y * 0.6f + damp[c] * 0.4f;
        combs[c].Write(in + damp[c] * room);
        out += y;
      }
      for (Delay& a : alls) {
        float y = a.Read();
        a.Write(out + y * 0.5f);
        out = y - out;
      }
      // `s` stays dry until both passes are done, so the second pass feeds in the same input as
      // the first.
      if (pass == passes - 1) wet[i] = out;
    }
  }
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = s[i] * (1 - mix) + wet[i] * mix * 3.0f;
}

}  // namespace

void Reverb(Buffer& b, float mix, float room) {
  ReverbSide(b.left, mix, room, 0, b.loop);
  // Delays 23 samples longer than on the left (1580 against 1557 for the first comb) make the two
  // tails differ, which widens the sound.
  ReverbSide(b.right, mix, room, 23, b.loop);
}

void Normalize(Buffer& b, float peak) {
  // The tiny floor avoids dividing by zero on a silent buffer.
  float m = 1e-9f;
  for (std::size_t i = 0; i < b.size(); ++i)
    m = std::max({m, std::fabs(b.left[i]), std::fabs(b.right[i])});
  float k = peak / m;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Dividing by tanh(1.2) maps a scaled value of 1 back to 1; with `peak` 0.5 the loudest sample
    // lands near 0.64.
    b.left[i] = std::tanh(b.left[i] * k * 1.2f) / std::tanh(1.2f);
    b.right[i] = std::tanh(b.right[i] * k * 1.2f) / std::tanh(1.2f);
  }
}

bool WriteWav(const Buffer& b, const std::filesystem::path& path, bool stereo, std::string* error) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  // Writes the low byte first, as WAV requires, whatever the host's byte order.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  std::uint16_t channels = stereo ? 2 : 1;
  std::uint32_t data = static_cast<std::uint32_t>(b.size() * channels * 2);
  out.write("RIFF", 4);
  // Counts all bytes after this field: 36 of header plus the samples, so one stereo second gives
  // 176436.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(channels);
  u32(RATE);
  u32(RATE * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(data);
  auto sample = [&](float v) {
    // Keeps the rounded value within 16 bits, where it would otherwise wrap into a loud click.
    v = std::clamp(v, -1.0f, 1.0f);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
  };
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (stereo) {
      sample(b.left[i]);
      sample(b.right[i]);
    } else {
      sample(0.5f * (b.left[i] + b.right[i]));
    }
  }
  // Pushes out buffered bytes first, so that a late write error shows in the check below.
  out.flush();
  if (!out) {
    if (error) *error = "write failed for " + path.string();
    return false;
  }
  return true;
}

}  // namespace vantrel::soundgen
