/*
 * Composes four eight-bar tunes from synthesised instruments and returns each as a finished
 * buffer. MusicTrack picks a tune; the tune walks its bars in sixteenth or eighth steps, turns
 * chord roots into frequencies with Note and Chord, and has the drum kit and the note functions
 * mix into one shared buffer at a start time in seconds. Reverb and then Normalize run once all
 * notes are in. Patterns are tables indexed by step, and the four-chord cycle plays twice per
 * tune.
 */
#include "music.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vantrel::soundgen {

namespace {

long long At(float seconds) {
  return static_cast<long long>(seconds * RATE);
}

// Drums that mix into the caller's buffer, which must outlive the kit. Snare, clap and hat draw
// from one noise generator with a fixed seed, so adding, removing or reordering a hit changes the
// noise of the hits after it.
struct Kit {
  Buffer& b;
  Random rng{7};

  void Kick(float t, float gain = 1) {
    float phase = 0;
    for (long long i = 0; i < At(0.35f); ++i) {
      float s = static_cast<float>(i) / RATE;
      // The pitch drops from 155 Hz towards 45 Hz and is near 85 Hz after 30 ms. Because it moves,
      // the phase is summed sample by sample; sin(f * s) would give the wrong pitch.
      float f = 45 + 110 * std::exp(-s / 0.03f);
      phase += f / RATE;
      float v = std::sin(TAU * phase) * Pluck(s, 0.001f, 0.11f) * gain * 0.9f;
      b.Add(At(t) + i, v, v);
    }
  }
  void Snare(float t, float gain = 1) {
    Svf f;
    f.q = 0.9f;
    for (long long i = 0; i < At(0.25f); ++i) {
      float s = static_cast<float>(i) / RATE;
      f.Process(rng.Noise(), 2200);
      // The 190 Hz body fades faster than the noise (0.04 against 0.07), so the hit ends in noise
      // alone.
      float body = std::sin(TAU * 190 * s) * Pluck(s, 0.001f, 0.04f);
      float v = ((f.band + 0.5f * f.high) * Pluck(s, 0.001f, 0.07f) * 0.6f + body * 0.5f) * gain;
      b.AddPanned(At(t) + i, v, 0.05f);
    }
  }
  void Clap(float t, float gain = 1) {
    Svf f;
    f.q = 1.4f;
    for (long long i = 0; i < At(0.2f); ++i) {
      float s = static_cast<float>(i) / RATE;
      f.Process(rng.Noise(), 1400);
      // Three quick hands, then the room.
      float env = std::max({Pluck(s, 0.001f, 0.006f), Pluck(s - 0.011f, 0.001f, 0.006f),
                            Pluck(s - 0.022f, 0.001f, 0.05f)});
      b.AddPanned(At(t) + i, f.band * env * gain * 0.9f, -0.05f);
    }
  }
  void Hat(float t, bool open, float gain = 1, float pan = 0.25f) {
    Svf f;
    f.q = 0.8f;
    // The decay also sets the length: five decays are 0.45 s for an open hat and 0.09 s for a
    // closed one.
    float decay = open ? 0.09f : 0.018f;
    for (long long i = 0; i < At(decay * 5); ++i) {
      float s = static_cast<float>(i) / RATE;
      f.Process(rng.Noise(), 7000);
      b.AddPanned(At(t) + i, f.high * Pluck(s, 0.0005f, decay) * gain * 0.35f, pan);
    }
  }
};

void Bass(Buffer& b, float t, float freq, float len, float gain, float bright = 1) {
  Svf f;
  f.q = 1.3f;
  for (long long i = 0; i < At(len + 0.05f); ++i) {
    float s = static_cast<float>(i) / RATE;
    // The square runs at half the frequency, which puts an octave below the written note under the
    // saw.
    float raw = 0.7f * Saw(freq * s) + 0.5f * Square(freq * 0.5f * s);
    // With bright at 1 the cutoff starts at 1580 Hz and falls towards 180 Hz, which gives each
    // note its bite at the front.
    float cutoff = (180 + 1400 * bright * std::exp(-s / 0.08f));
    float v = f.Process(raw, cutoff) * Gate(s, 0.003f, len - 0.02f, 0.04f) * gain;
    b.Add(At(t) + i, v, v);
  }
}

void Pad(Buffer& b, float t, const std::vector<float>& notes, float len, float gain) {
  int k = 0;
  for (float n : notes) {
    Svf f;
    f.q = 0.8f;
    // Spreads the notes evenly from -0.5 to 0.5: three notes sit at -0.5, 0 and 0.5. The max keeps
    // a single note from dividing by zero.
    float pan = -0.5f + static_cast<float>(k++) / std::max<std::size_t>(1, notes.size() - 1);
    for (long long i = 0; i < At(len + 0.4f); ++i) {
      float s = static_cast<float>(i) / RATE;
      // Two copies detuned by 0.4 % up and down beat slowly against the first; the offsets 0.3 and
      // 0.6 keep the three from starting in phase.
      float raw = Saw(n * s) + Saw(n * 1.004f * s + 0.3f) + Saw(n * 0.996f * s + 0.6f);
      // The sweep between 1000 and 2000 Hz takes four seconds and follows t + s, the time in the
      // tune, so it runs on across chord changes instead of restarting with each note.
      float v = f.Process(raw, 1500 + 500 * std::sin(TAU * 0.25f * (t + s))) *
                Gate(s, 0.12f, len - 0.12f, 0.4f) * gain * 0.12f;
      b.AddPanned(At(t) + i, v, pan);
    }
  }
}

void Lead(Buffer& b, float t, float freq, float len, float gain, float pan, float duty = 0.3f) {
  Svf f;
  f.q = 1.1f;
  for (long long i = 0; i < At(len + 0.2f); ++i) {
    float s = static_cast<float>(i) / RATE;
    float raw = Square(freq * s, duty) * 0.6f + Saw(freq * 2.0f * s) * 0.2f;
    float v =
        f.Process(raw, 800 + 4000 * std::exp(-s / 0.06f)) * Pluck(s, 0.002f, len * 0.8f) * gain;
    b.AddPanned(At(t) + i, v, pan);
  }
}

// A bell-toned electric piano: two-operator FM with a fading modulation index.
void Keys(Buffer& b, float t, const std::vector<float>& notes, float len, float gain) {
  int k = 0;
  for (float n : notes) {
    float pan = -0.4f + 0.8f * static_cast<float>(k++) / std::max<std::size_t>(1, notes.size() - 1);
    for (long long i = 0; i < At(len + 0.5f); ++i) {
      float s = static_cast<float>(i) / RATE;
      // The index falls from 2.1 towards 0.3, so a note starts bright and mellows to nearly a
      // plain sine. Carrier and modulator share the frequency n, which keeps the overtones
      // harmonic.
      float index = 1.8f * std::exp(-s / 0.25f) + 0.3f;
      float v = std::sin(TAU * n * s + index * std::sin(TAU * n * s)) *
                Gate(s, 0.004f, len, 0.35f) * std::exp(-s / 1.5f) * gain * 0.22f;
      b.AddPanned(At(t) + i, v, pan);
    }
  }
}

std::vector<float> Chord(float root, std::initializer_list<int> intervals) {
  std::vector<float> out;
  for (int i : intervals)
    out.push_back(root * std::exp2(i / 12.0f));
  return out;
}

// Semitones from A4 to the note names used below.
constexpr float A2 = -24, B2 = -22, C3 = -21, D3 = -19, E3 = -17, F3 = -16, G3 = -14;

Buffer TrackOne() {
  // Bright and bouncy, A minor: Am F C G, twice.
  const float bpm = 124, beat = 60 / bpm, step = beat / 4;
  // Eight bars of four beats at 124 bpm last about 15.5 seconds.
  Buffer b(8 * 4 * beat, true);
  Kit kit{b};
  const float roots[4] = {A2, F3 - 12, C3, G3 - 12};
  const std::array<std::initializer_list<int>, 4> shapes = {
      {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}}};
  for (int bar = 0; bar < 8; ++bar) {
    float t0 = bar * 4 * beat;
    int c = bar % 4;
    float root = Note(roots[c]);
    Pad(b, t0, Chord(root * 4, shapes[static_cast<std::size_t>(c)]), 4 * beat, 0.9f);
    for (int s = 0; s < 16; ++s) {
      float t = t0 + s * step;
      if (s % 4 == 0) kit.Kick(t);
      if (s == 4 || s == 12) kit.Snare(t, 0.9f);
      if (s % 2 == 0) kit.Hat(t, s % 4 == 2, s % 4 == 2 ? 0.7f : 0.5f);
      // Bass on the eighths, with the last of each group of four (s = 6 and 14) an octave up.
      if (s % 2 == 0) Bass(b, t, root * ((s / 2) % 4 == 3 ? 2.0f : 1.0f), step * 1.8f, 0.5f);
      // A sixteenth-note arpeggio over the chord, climbing two octaves.
      static constexpr int kArp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
      std::vector<float> tones = Chord(root * 8, shapes[static_cast<std::size_t>(c)]);
      // The second half of the bar repeats the pattern an octave higher. Over the A root of 110
      // Hz, s = 2 plays the fifth at about 1319 Hz and s = 10 plays it at 2637 Hz.
      float f = tones[static_cast<std::size_t>(kArp[s % 8])] * (s >= 8 ? 2.0f : 1.0f);
      if (bar >= 2) Lead(b, t, f, step * 0.9f, 0.16f, s % 2 ? 0.35f : -0.35f);
    }
  }
  // Reverb changes the level, so Normalize has to come last.
  Reverb(b, 0.18f, 0.75f);
  Normalize(b, 0.8f);
  return b;
}

Buffer TrackTwo() {
  // Driving, D major: D A Bm G, four on the floor with an off-beat bass.
  const float bpm = 138, beat = 60 / bpm, step = beat / 4;
  Buffer b(8 * 4 * beat, true);
  Kit kit{b};
  const float roots[4] = {D3, A2, B2, G3 - 12};
  const std::array<std::initializer_list<int>, 4> shapes = {
      {{0, 4, 7}, {0, 4, 7}, {0, 3, 7}, {0, 4, 7}}};
  // The hook: steps of a two-bar phrase, in semitones over the chord's root (-1: rest).
  static constexpr int kHook[32] = {12, -1, 16, -1, 19, -1, 16, 14, 12, -1, -1, 7,  9, -1, 12, -1,
                                    12, -1, 16, -1, 19, 21, 19, 16, 14, -1, 12, -1, 7, -1, -1, -1};
  for (int bar = 0; bar < 8; ++bar) {
    float t0 = bar * 4 * beat;
    int c = bar % 4;
    float root = Note(roots[c]);
    Pad(b, t0, Chord(root * 2, shapes[static_cast<std::size_t>(c)]), 4 * beat, 0.7f);
    for (int s = 0; s < 16; ++s) {
      float t = t0 + s * step;
      if (s % 4 == 0) kit.Kick(t, 1.05f);
      if (s == 4 || s == 12) kit.Clap(t, 0.85f);
      kit.Hat(t, false, s % 2 ? 0.45f : 0.3f, -0.2f);
      // The bass and the open hat fall halfway between the kicks, which land where s % 4 is 0.
      if (s % 4 == 2) {
        kit.Hat(t, true, 0.5f);
        Bass(b, t, root, step * 1.7f, 0.55f, 1.4f);
      }
      // Odd bars read the second half of the phrase: bar 5, s = 4 reads entry 20, which is 19
      // semitones over twice the A root, about 659 Hz. The hook waits until the second pass of the
      // chords.
      int h = kHook[(bar % 2) * 16 + s];
      if (bar >= 4 && h >= 0)
        Lead(b, t, root * 2 * std::exp2(h / 12.0f), step * 1.6f, 0.2f, 0.1f, 0.5f);
    }
  }
  Reverb(b, 0.16f, 0.72f);
  Normalize(b, 0.8f);
  return b;
}

Buffer MenuTheme() {
  // The menu's own tune, calm so it sits under the interface sounds: F major, Fmaj7 Dm7 Bbmaj7
  // C, soft pads, a music-box arpeggio and a round bass, no drums but a light shaker.
  const float bpm = 92, beat = 60 / bpm, step = beat / 4;
  Buffer b(8 * 4 * beat, true);
  Kit kit{b};
  const float roots[4] = {F3 - 12, D3, B2 - 1, C3};  // B2 - 1 is B flat
  const std::array<std::initializer_list<int>, 4> shapes = {
      {{0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 11}, {0, 4, 7, 10}}};
  static constexpr int kArp[8] = {0, 2, 1, 3, 2, 1, 3, 2};
  for (int bar = 0; bar < 8; ++bar) {
    float t0 = bar * 4 * beat;
    int c = bar % 4;
    float root = Note(roots[c]);
    std::vector<float> chord = Chord(root * 4, shapes[static_cast<std::size_t>(c)]);
    Pad(b, t0, Chord(root * 2, shapes[static_cast<std::size_t>(c)]), 4 * beat, 0.55f);
    Bass(b, t0, root, beat * 1.8f, 0.45f, 0.6f);
    // The second half of the bar moves to the fifth, 1.5 times the root.
    Bass(b, t0 + 2 * beat, root * 1.5f, beat * 1.6f, 0.35f, 0.6f);
    for (int s = 0; s < 16; s += 2) {
      float t = t0 + s * step;
      kit.Hat(t, false, s % 4 ? 0.12f : 0.2f, 0.25f);
      // The chord is already two octaves over the bass root, so doubling it puts the arpeggio
      // three octaves up, clear of the pad.
      float f = chord[static_cast<std::size_t>(kArp[(s / 2) % 8])] * 2.0f;
      Lead(b, t, f, step * 1.8f, bar >= 2 ? 0.1f : 0.06f, s % 4 ? 0.3f : -0.3f, 0.2f);
    }
  }
  Reverb(b, 0.25f, 0.8f);
  Normalize(b, 0.7f);
  return b;
}

Buffer TrackThree() {
  // Laid back and funky, E minor: Em7 Cmaj7 Am7 B7.
  const float bpm = 108, beat = 60 / bpm, step = beat / 4;
  Buffer b(8 * 4 * beat, true);
  Kit kit{b};
  const float roots[4] = {E3, C3, A2, B2};
  const std::array<std::initializer_list<int>, 4> shapes = {
      {{0, 3, 7, 10}, {0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 10}}};
  static constexpr int kKick[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  static constexpr int kBass[16] = {0, -1, 12, -1, -1, 7, -1, 10, 0, -1, -1, 12, -1, 10, 7, -1};
  static constexpr int kKeys[16] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0};
  static constexpr int kLead[32] = {-1, -1, 7, 10, 12, -1, 10, 7,  -1, 5,  7,  -1, 3,  -1, 0,  -1,
                                    -1, -1, 7, 10, 12, 15, 12, 10, -1, 12, 10, 7,  -1, -1, -1, -1};
  for (int bar = 0; bar < 8; ++bar) {
    float t0 = bar * 4 * beat;
    int c = bar % 4;
    float root = Note(roots[c]);
    for (int s = 0; s < 16; ++s) {
      float t = t0 + s * step + (s % 2 ? step * 0.12f : 0);  // a little swing
      // Odd bars get one more kick at s = 14, leading into the next bar.
      if (kKick[s] || (s == 14 && bar % 2)) kit.Kick(t);
      if (s == 4 || s == 12) kit.Snare(t, 0.8f);
      kit.Hat(t, false, s % 2 ? 0.25f : 0.4f, 0.3f);
      // In this table 0 is the root and -1 a rest, while in kKick and kKeys 0 means silence.
      if (kBass[s] >= 0) Bass(b, t, root * std::exp2(kBass[s] / 12.0f), step * 0.9f, 0.6f, 0.8f);
      if (kKeys[s])
        Keys(b, t, Chord(root * 4, shapes[static_cast<std::size_t>(c)]), step * 1.5f, 1.0f);
      // Unlike the hook of TrackTwo, these steps count from a fixed E5, so the melody does not
      // shift with the chords.
      int l = kLead[(bar % 2) * 16 + s];
      if (bar >= 4 && l >= 0)
        Lead(b, t, Note(E3 + 24) * std::exp2(l / 12.0f), step * 1.8f, 0.14f, -0.3f, 0.45f);
    }
  }
  Reverb(b, 0.2f, 0.78f);
  Normalize(b, 0.8f);
  return b;
}

}  // namespace

Buffer MusicTrack(int number) {
  switch (number) {
    case 1:
      return TrackOne();
    case 2:
      return TrackTwo();
    case 4:
      return MenuTheme();
    // Track 3 and any number without a case of its own end up here.
    default:
      return TrackThree();
  }
}

}  // namespace vantrel::soundgen
