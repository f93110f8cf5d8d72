#include "effects.h"

#include <algorithm>
#include <array>

namespace vantrel::soundgen {

namespace {

long long At(float seconds) {
  return static_cast<long long>(seconds * RATE);
}

// A drum-like body: a sine falling from f0 to f1, with a decay.
void Thump(Buffer& b, float start, float f0, float f1, float decay, float gain) {
  float phase = 0;
  long long n = At(decay * 6);
  for (long long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / RATE;
    float f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.35f));
    phase += f / RATE;
    float v = std::sin(TAU * phase) * Pluck(t, 0.002f, decay) * gain;
    b.Add(At(start) + i, v, v);
  }
}

// Filtered noise burst around `centre` Hz.
void Burst(Buffer& b, Random& rng, float start, float centre, float q, float decay, float gain,
           float pan = 0) {
  Svf f;
  f.q = q;
  long long n = At(decay * 6);
  for (long long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / RATE;
    f.Process(rng.Noise(), centre);
    b.AddPanned(At(start) + i, f.band * Pluck(t, 0.001f, decay) * gain, pan);
  }
}

// A bell-like tone: a few partials, each decaying on its own.
void Chime(Buffer& b, float start, float freq, float decay, float gain,
           std::initializer_list<std::pair<float, float>> partials, float pan = 0) {
  long long n = At(decay * 5);
  for (long long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / RATE;
    float v = 0;
    int k = 1;
    for (auto [ratio, level] : partials) {
      v += std::sin(TAU * freq * ratio * t) * level * std::exp(-t * k / decay);
      ++k;
    }
    b.AddPanned(At(start) + i, v * Pluck(t, 0.003f, 1e9f) * gain, pan);
  }
}

// A soft square note through a low-pass filter, for interface beeps.
void Beep(Buffer& b, float start, float freq, float length, float gain, float brightness) {
  OnePole lp;
  long long n = At(length + 0.08f);
  for (long long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / RATE;
    float raw = 0.6f * Square(freq * t) + 0.4f * std::sin(TAU * freq * t);
    float v = lp.Low(raw, freq * brightness) * Gate(t, 0.004f, length, 0.06f) * gain;
    b.Add(At(start) + i, v, v);
  }
}

// One voice of a crowd: a buzzing vocal tone shaped by two formants that move from `vowel0` to
// `vowel1`, its pitch gliding from p0 to p1.
struct Voice {
  float onset, length, p0, p1, pan, gain;
  std::array<float, 2> vowel0, vowel1;
};

void Sing(Buffer& b, Random& rng, const Voice& v) {
  Svf f1, f2;
  f1.q = 5;
  f2.q = 6;
  float phase = rng.Uniform();
  float vib_rate = rng.Range(4.5f, 6.5f), vib_phase = rng.Uniform() * TAU;
  long long n = At(v.length);
  for (long long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / RATE;
    float k = t / v.length;
    float pitch =
        (v.p0 + (v.p1 - v.p0) * k) * (1 + 0.015f * std::sin(TAU * vib_rate * t + vib_phase));
    phase += pitch / RATE;
    float src = Saw(phase) + 0.3f * rng.Noise();  // breath
    float a = v.vowel0[0] + (v.vowel1[0] - v.vowel0[0]) * k;
    float c = v.vowel0[1] + (v.vowel1[1] - v.vowel0[1]) * k;
    f1.Process(src, a);
    f2.Process(src, c);
    float env = Gate(t, v.length * 0.25f, v.length * 0.35f, v.length * 0.4f);
    b.AddPanned(At(v.onset) + i, (f1.band + 0.6f * f2.band) * env * v.gain, v.pan);
  }
}

}  // namespace

Buffer Swish(bool rising) {
  Buffer b(rising ? 0.34f : 0.26f);
  Random rng(rising ? 11 : 12);
  Svf f;
  f.q = 2.2f;
  float len = b.seconds() - 0.02f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = static_cast<float>(i) / RATE;
    float k = std::clamp(t / len, 0.0f, 1.0f);
    // The air's pitch follows the rope's speed past the ear: up and away, or down and in.
    float centre = rising ? 500 + 3200 * k * k : 2600 - 1900 * k;
    f.Process(rng.Noise(), centre);
    float env = std::sin(PI * std::pow(k, rising ? 0.6f : 0.4f));
    env *= env;
    float v = (f.band * 0.8f + f.high * 0.15f) * env;
    b.AddPanned(static_cast<long long>(i), v, rising ? -0.3f + 0.6f * k : 0.3f - 0.6f * k);
  }
  Normalize(b, 0.85f);
  return b;
}

Buffer StickyHit() {
  Buffer b(0.3f);
  Random rng(21);
  Thump(b, 0, 170, 70, 0.045f, 0.9f);
  Burst(b, rng, 0, 3500, 1.0f, 0.006f, 0.6f);  // the tip's click
  // The squelch: a band of noise that wobbles as the tip bites.
  Svf f;
  f.q = 4;
  for (long long i = 0; i < At(0.16f); ++i) {
    float t = static_cast<float>(i) / RATE;
    f.Process(rng.Noise(), 900 - 1800 * t);
    float wobble = 0.6f + 0.4f * std::sin(TAU * 38 * t);
    float v = f.band * Pluck(t, 0.004f, 0.035f) * wobble * 0.9f;
    b.Add(At(0.006f) + i, v, v);
  }
  Normalize(b, 0.9f);
  return b;
}

Buffer BodyHit() {
  Buffer b(0.45f);
  Random rng(31);
  Thump(b, 0, 120, 42, 0.09f, 1.0f);
  Burst(b, rng, 0, 700, 0.8f, 0.03f, 0.7f);
  Burst(b, rng, 0.004f, 2200, 1.2f, 0.012f, 0.35f);
  // A little grit so it reads as a crash, not a drum.
  for (std::size_t i = 0; i < b.size(); ++i) {
    b.left[i] = std::tanh(b.left[i] * 2.2f);
    b.right[i] = std::tanh(b.right[i] * 2.2f);
  }
  Normalize(b, 0.92f);
  return b;
}

Buffer RopeTwang() {
  Buffer b(0.7f);
  Random rng(41);
  // A plucked string (Karplus-Strong) tuned low, for the rope snapping taut.
  std::size_t period = RATE / 98;
  std::vector<float> line(period);
  for (float& s : line)
    s = rng.Noise();
  float last = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::size_t j = i % period;
    float v = line[j];
    float next = 0.5f * (v + line[(j + 1) % period]) * 0.996f;
    line[j] = next;
    last = 0.7f * last + 0.3f * v;
    float t = static_cast<float>(i) / RATE;
    float out = last * Pluck(t, 0.001f, 0.18f);
    b.Add(static_cast<long long>(i), out, out);
  }
  Thump(b, 0, 140, 60, 0.05f, 0.7f);
  Normalize(b, 0.88f);
  return b;
}

Buffer Coin() {
  Buffer b(0.45f);
  // Two quick notes a fourth apart, bright and short: the sound of a game coin.
  Beep(b, 0.0f, Note(14), 0.045f, 0.5f, 6);    // B5
  Beep(b, 0.055f, Note(19), 0.06f, 0.55f, 6);  // E6
  Chime(b, 0.055f, Note(19), 0.09f, 0.45f, {{1, 1}, {2, 0.35f}, {3, 0.15f}});
  Chime(b, 0.055f, Note(31), 0.06f, 0.15f, {{1, 1}});
  Reverb(b, 0.18f, 0.7f);
  Normalize(b, 0.8f);
  return b;
}

Buffer Countdown() {
  Buffer b(3.8f);
  for (int i = 0; i < 3; ++i) {
    Beep(b, static_cast<float>(i), Note(12), 0.14f, 0.6f, 4);  // A5
    Chime(b, static_cast<float>(i), Note(12), 0.12f, 0.25f, {{1, 1}, {2, 0.3f}});
  }
  // Go: an octave up, with a fifth and a longer ring.
  Beep(b, 3.0f, Note(24), 0.42f, 0.55f, 5);
  Beep(b, 3.0f, Note(31), 0.42f, 0.3f, 5);
  Chime(b, 3.0f, Note(24), 0.3f, 0.3f, {{1, 1}, {1.5f, 0.5f}, {2, 0.25f}});
  Reverb(b, 0.2f, 0.75f);
  Normalize(b, 0.85f);
  return b;
}

Buffer Pop() {
  Buffer b(0.18f);
  Random rng(51);
  float phase = 0;
  for (long long i = 0; i < At(0.12f); ++i) {
    float t = static_cast<float>(i) / RATE;
    float f = 380 + 1300 * (1 - std::exp(-t / 0.018f));
    phase += f / RATE;
    float v = std::sin(TAU * phase) * Pluck(t, 0.002f, 0.035f);
    b.Add(i, v, v);
  }
  Burst(b, rng, 0, 5000, 1.5f, 0.003f, 0.4f);
  Normalize(b, 0.8f);
  return b;
}

Buffer Error() {
  Buffer b(0.42f);
  // Two low buzzes falling a fourth: "no".
  for (int k = 0; k < 2; ++k) {
    float f = k == 0 ? Note(-7) : Note(-12);  // D4, A3
    OnePole lp;
    for (long long i = 0; i < At(0.17f); ++i) {
      float t = static_cast<float>(i) / RATE;
      float raw = Saw(f * t) + 0.5f * Square(f * 1.005f * t);
      float v = lp.Low(raw, 1400) * Gate(t, 0.005f, 0.1f, 0.05f) * 0.6f;
      b.Add(At(k * 0.18f) + i, v, v);
    }
  }
  Normalize(b, 0.6f);
  return b;
}

Buffer Purchase() {
  Buffer b(0.9f);
  Random rng(61);
  // The register's drawer: a short metallic clack, then a bright "ching" and coins settling.
  Burst(b, rng, 0, 1800, 2.0f, 0.01f, 0.6f);
  Thump(b, 0, 220, 110, 0.03f, 0.4f);
  Chime(b, 0.06f, 2093, 0.35f, 0.5f, {{1, 1}, {2.76f, 0.5f}, {5.4f, 0.25f}, {8.93f, 0.1f}}, -0.2f);
  Chime(b, 0.07f, 2637, 0.3f, 0.4f, {{1, 1}, {2.76f, 0.4f}, {5.4f, 0.2f}}, 0.2f);
  for (int i = 0; i < 7; ++i) {
    float at = 0.12f + 0.045f * i + rng.Range(0, 0.02f);
    Chime(b, at, rng.Range(3000, 5200), 0.05f, 0.18f, {{1, 1}, {2.4f, 0.4f}},
          rng.Range(-0.6f, 0.6f));
  }
  Reverb(b, 0.2f, 0.7f);
  Normalize(b, 0.85f);
  return b;
}

Buffer LevelUp() {
  Buffer b(1.3f);
  // A rising major arpeggio ending on a held, shimmering top note.
  const float notes[] = {Note(3), Note(7), Note(10), Note(15)};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    float start = 0.09f * i;
    float len = i == 3 ? 0.5f : 0.08f;
    for (long long s = 0; s < At(len + 0.3f); ++s) {
      float t = static_cast<float>(s) / RATE;
      float vib = i == 3 ? 1 + 0.006f * std::sin(TAU * 6 * t) * std::min(1.0f, t * 4) : 1;
      float f = notes[i] * vib;
      float v = (0.55f * Triangle(f * t) + 0.3f * Square(f * t, 0.25f) * 0.5f +
                 0.2f * std::sin(TAU * 2 * f * t)) *
                Gate(t, 0.005f, len, 0.25f) * 0.5f;
      b.AddPanned(At(start) + s, v, -0.3f + 0.2f * i);
    }
  }
  Random rng(71);
  for (int i = 0; i < 10; ++i) {
    Chime(b, 0.3f + 0.05f * i, rng.Range(3500, 6000), 0.06f, 0.12f, {{1, 1}},
          rng.Range(-0.8f, 0.8f));
  }
  Reverb(b, 0.25f, 0.8f);
  Normalize(b, 0.85f);
  return b;
}

Buffer Thud() {
  Buffer b(0.35f);
  Random rng(81);
  Thump(b, 0, 150, 62, 0.06f, 1.0f);
  Burst(b, rng, 0, 420, 1.4f, 0.035f, 0.8f);  // the wood of the chest
  Burst(b, rng, 0.002f, 1600, 1.0f, 0.01f, 0.3f);
  Normalize(b, 0.9f);
  return b;
}

Buffer CrowdCheer() {
  Buffer b(2.8f);
  Random rng(91);
  // Voices shouting "yeah" and "hey": open vowels, pitches rising as the cheer swells.
  for (int i = 0; i < 46; ++i) {
    float p = rng.Range(170, 420);
    bool ah = rng.Uniform() < 0.6f;
    Voice v{rng.Range(0.0f, 0.35f),
            rng.Range(1.2f, 2.3f),
            p,
            p * rng.Range(1.05f, 1.3f),
            rng.Range(-0.9f, 0.9f),
            rng.Range(0.25f, 0.5f),
            ah ? std::array<float, 2>{800, 1250} : std::array<float, 2>{560, 1900},
            ah ? std::array<float, 2>{700, 1100} : std::array<float, 2>{450, 2100}};
    Sing(b, rng, v);
  }
  // Whistles.
  for (int i = 0; i < 3; ++i) {
    float start = rng.Range(0.2f, 1.0f), len = rng.Range(0.4f, 0.8f);
    float f0 = rng.Range(1800, 2400), f1 = f0 * rng.Range(1.1f, 1.4f), pan = rng.Range(-0.8f, 0.8f);
    float phase = 0;
    for (long long s = 0; s < At(len); ++s) {
      float t = static_cast<float>(s) / RATE;
      phase += (f0 + (f1 - f0) * std::sin(PI * 0.5f * t / len)) / RATE;
      b.AddPanned(At(start) + s, std::sin(TAU * phase) * Gate(t, 0.03f, len - 0.13f, 0.1f) * 0.12f,
                  pan);
    }
  }
  // Claps.
  for (int i = 0; i < 60; ++i) {
    Burst(b, rng, rng.Range(0.15f, 2.2f), rng.Range(1100, 1900), 1.3f, 0.008f,
          rng.Range(0.2f, 0.45f), rng.Range(-0.9f, 0.9f));
  }
  // The fade at the end.
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = static_cast<float>(i) / RATE;
    float fade = std::clamp((b.seconds() - t) / 0.9f, 0.0f, 1.0f);
    b.left[i] *= fade;
    b.right[i] *= fade;
  }
  Reverb(b, 0.3f, 0.82f);
  Normalize(b, 0.85f);
  return b;
}

Buffer CrowdAww() {
  Buffer b(2.0f);
  Random rng(101);
  // "Aww": the pitch sinks and the vowel closes from "ah" to "oo".
  for (int i = 0; i < 40; ++i) {
    float p = rng.Range(180, 380);
    Voice v{rng.Range(0.0f, 0.15f), rng.Range(1.3f, 1.8f), p * 1.1f,    p * rng.Range(0.68f, 0.8f),
            rng.Range(-0.9f, 0.9f), rng.Range(0.3f, 0.5f), {850, 1250}, {380, 850}};
    Sing(b, rng, v);
  }
  Reverb(b, 0.3f, 0.8f);
  Normalize(b, 0.85f);
  return b;
}

}  // namespace vantrel::soundgen
