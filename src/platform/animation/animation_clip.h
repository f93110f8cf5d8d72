#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel {

// A short animation: tracks of keyed values over time and named events.
//
//   {"length": 0.3, "loop": false,
//    "tracks": [
//      {"path": "", "property": "scale", "keys": [[0, [1, 1]], [0.15, [1.2, 1.2]], [0.3, [1, 1]]]},
//      {"path": "Box", "property": "Image.alpha", "curve": "smooth", "keys": [[0, 0], [0.3, 1]]},
//      {"path": "", "property": "SpriteRenderer.sprite", "keys": [[0, "a/1"], [0.1, "a/2"]]}],
//    "events": [{"time": 0.3, "method": "FadeOutEnd"}]}
//
// A track's path is relative to the animated object ("" is the object itself). Its property is
// one of the transform's ("position", "position.x", "position.y", "scale", "scale.x", "scale.y",
// "rotation", "active") or a component's field ("Component.field"). Numbers and lists of numbers
// are interpolated ("linear" by default, "smooth" eases in and out, "step" holds each key);
// anything else (texts, true and false) steps from key to key.
struct AnimationClip {
  enum class Curve { Linear, Smooth, Step };

  struct Key {
    float time = 0.0f;
    nlohmann::json value;
  };
  struct Track {
    std::string path;
    std::string property;
    Curve curve = Curve::Linear;
    std::vector<Key> keys;  // by time

    // Tracks whose keys are all numbers, or all lists of the same few numbers, are also kept
    // flat, so playing them reads floats rather than JSON: the key times, and `width` values per
    // key side by side. Width 0: the track is sampled from its keys.
    static constexpr int MAX_FLAT_WIDTH = 4;
    std::vector<float> times;
    std::vector<float> values;
    int width = 0;
    bool scalar = false;  // plain numbers rather than lists

    // The value of a flat track at time t, as Sample gives it, into out[0, width).
    void SampleFlat(float t, float* out) const;
    // Fills the flat arrays from the keys, where they allow it.
    void Flatten();
  };
  struct Event {
    float time = 0.0f;
    std::string method;
    nlohmann::json argument;
  };

  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<Track> tracks;
  std::vector<Event> events;  // by time

  // The track's value at time t (clamped to the keys).
  static nlohmann::json Sample(const Track& track, float t);

  static std::optional<AnimationClip> FromJson(const nlohmann::json& j, std::string name,
                                               std::string* error);
};

}  // namespace vantrel
