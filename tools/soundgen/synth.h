#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace vantrel::soundgen {

constexpr int RATE = 44100;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

// Deterministic noise: the same sounds on every build.
class Random {
 public:
  explicit Random(std::uint32_t seed) : _s(seed ? seed : 1) {}
  std::uint32_t Next() {
    _s ^= _s << 13;
    _s ^= _s >> 17;
    _s ^= _s << 5;
    return _s;
  }
  float Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }  // 0 .. 1
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
  float Noise() { return Uniform() * 2.0f - 1.0f; }

 private:
  std::uint32_t _s;
};

// A stereo sound being made. Writes past the end wrap around when `loop` is set, so a music
// loop's reverb and last notes ring into its start and it repeats without a seam.
struct Buffer {
  std::vector<float> left, right;
  bool loop = false;

  explicit Buffer(float seconds, bool looping = false)
      : left(static_cast<std::size_t>(seconds * RATE)),
        right(static_cast<std::size_t>(seconds * RATE)),
        loop(looping) {}
  std::size_t size() const { return left.size(); }
  float seconds() const { return static_cast<float>(size()) / RATE; }
  void Add(long long i, float l, float r) {
    if (i < 0) return;
    std::size_t n = size();
    if (static_cast<std::size_t>(i) >= n) {
      if (!loop) return;
      i %= static_cast<long long>(n);
    }
    left[static_cast<std::size_t>(i)] += l;
    right[static_cast<std::size_t>(i)] += r;
  }
  // pan -1 left .. 1 right, equal power
  void AddPanned(long long i, float v, float pan) {
    float a = (pan + 1.0f) * 0.25f * PI;
    Add(i, v * std::cos(a), v * std::sin(a));
  }
};

// Two-pole state-variable filter (Chamberlin), stable for cutoffs below a quarter of the rate.
struct Svf {
  float low = 0, band = 0;
  float q = 0.7f;
  // Returns low-pass; band-pass and high-pass are kept in the members after the call.
  float high = 0;
  float Process(float x, float cutoff) {
    float f = 2.0f * std::sin(PI * std::fmin(cutoff, RATE * 0.22f) / RATE);
    low += f * band;
    high = x - low - band / q;
    band += f * high;
    return low;
  }
};

struct OnePole {
  float y = 0;
  float Low(float x, float cutoff) {
    float a = 1.0f - std::exp(-TAU * cutoff / RATE);
    y += a * (x - y);
    return y;
  }
};

inline float Saw(float phase) {
  return 2.0f * (phase - std::floor(phase + 0.5f));
}
inline float Square(float phase, float duty = 0.5f) {
  return (phase - std::floor(phase)) < duty ? 1.0f : -1.0f;
}
inline float Triangle(float phase) {
  return 2.0f * std::fabs(Saw(phase)) - 1.0f;
}
inline float Note(float semitones_from_a4) {
  return 440.0f * std::exp2(semitones_from_a4 / 12.0f);
}

// Attack, then exponential decay with the given time constant.
inline float Pluck(float t, float attack, float decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}
// Attack, hold, release (linear), for sustained notes.
inline float Gate(float t, float attack, float hold, float release) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  if (t < attack + hold) return 1;
  float r = 1 - (t - attack - hold) / release;
  return r > 0 ? r : 0;
}

// Schroeder reverb: four combs and two all-passes per side, mixed into the buffer.
void Reverb(Buffer& b, float mix, float room);
// Scales to the peak, with a soft knee so loud mixes stay round.
void Normalize(Buffer& b, float peak);
bool WriteWav(const Buffer& b, const std::filesystem::path& path, bool stereo, std::string* error);

}  // namespace vantrel::soundgen
