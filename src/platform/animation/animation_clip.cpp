/*
 * Turns a clip's JSON into sorted tracks and events, and works out a track's value at a given
 * time. FromJson sorts each track's keys and then calls Flatten, which copies suitable tracks into
 * float arrays. Sample reads the JSON keys of a track, while SampleFlat reads the arrays and needs
 * a width above 0. Both use a binary search, so keys must stay in time order, and a change to the
 * keys calls for another Flatten or the two will disagree.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

using nlohmann::json;

namespace {

// An empty list does not count as numeric, so it is held rather than blended and keeps its track
// from being flattened.
bool Numeric(const json& v) {
  if (v.is_number()) return true;
  if (!v.is_array() || v.empty()) return false;
  return std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
}

// Lists of different lengths blend over the shorter one: [1, 2] towards [3, 4, 5] at 0.5 gives [2,
// 3].
json Lerp(const json& a, const json& b, float t) {
  if (a.is_number() && b.is_number()) {
    return a.get<float>() + (b.get<float>() - a.get<float>()) * t;
  }
  json out = json::array();
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    out.push_back(a[i].get<float>() + (b[i].get<float>() - a[i].get<float>()) * t);
  }
  return out;
}

// Callers discard the returned text: in `return Fail(...), std::nullopt` the comma operator sets
// the message and still returns an empty result. A null error drops the message.
std::optional<std::string> Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return text;
}

}  // namespace

json AnimationClip::Sample(const Track& track, float t) {
  const auto& keys = track.keys;
  if (keys.empty()) return nullptr;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The checks above leave t strictly between the first and last times, so both next and next - 1
  // are valid keys. Among keys that share a time, a is the last one, which lets a value jump at
  // that moment.
  auto next = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float time, const Key& k) { return time < k.time; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  bool numeric = Numeric(a.value) && Numeric(b.value);
  if (!numeric || track.curve == Curve::Step) return a.value;
  float span = b.time - a.time;
  float u = span > 0.0f ? (t - a.time) / span : 1.0f;
  // Flattens the slope at both keys: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays 0.5.
  if (track.curve == Curve::Smooth) u = u * u * (3.0f - 2.0f * u);
  return Lerp(a.value, b.value, u);
}

void AnimationClip::Track::Flatten() {
  times.clear();
  values.clear();
  width = 0;
  if (keys.empty() || !Numeric(keys.front().value)) return;
  bool plain = keys.front().value.is_number();
  std::size_t w = plain ? 1 : keys.front().value.size();
  if (w > MAX_FLAT_WIDTH) return;
  for (const Key& k : keys) {
    // One key of another shape empties the arrays and leaves width at 0, so the whole track falls
    // back to its JSON keys.
    if (!Numeric(k.value) || k.value.is_number() != plain || (!plain && k.value.size() != w)) {
      times.clear();
      values.clear();
      return;
    }
    times.push_back(k.time);
    if (plain) {
      values.push_back(k.value.get<float>());
    } else {
      for (const json& x : k.value)
        values.push_back(x.get<float>());
    }
  }
  // Set only once every key has been copied, so a width above 0 means both arrays are complete.
  width = static_cast<int>(w);
  scalar = plain;
}

// Call only when width is above 0, since the arrays are empty otherwise; out must have room for
// width floats.
void AnimationClip::Track::SampleFlat(float t, float* out) const {
  const std::size_t w = static_cast<std::size_t>(width);
  std::size_t at = 0;
  if (t <= times.front()) {
    at = 0;
  } else if (t >= times.back()) {
    at = times.size() - 1;
  } else {
    // Same arithmetic as Sample, so a flat track plays exactly as its keys would.
    std::size_t next =
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    at = next - 1;
    // Step tracks, like times outside the keys, skip the blend and copy the key at `at` in the
    // loop below.
    if (curve != Curve::Step) {
      float span = times[next] - times[at];
      float u = span > 0.0f ? (t - times[at]) / span : 1.0f;
      if (curve == Curve::Smooth) u = u * u * (3.0f - 2.0f * u);
      // Key k starts at values[k * w]: with w = 2 and at = 1, a points at values[2] and b at
      // values[4].
      const float* a = &values[at * w];
      const float* b = &values[next * w];
      for (std::size_t i = 0; i < w; ++i)
        out[i] = a[i] + (b[i] - a[i]) * u;
      return;
    }
  }
  for (std::size_t i = 0; i < w; ++i)
    out[i] = values[at * w + i];
}

std::optional<AnimationClip> AnimationClip::FromJson(const json& j, std::string name,
                                                     std::string* error) {
  AnimationClip clip;
  clip.name = std::move(name);
  if (!j.is_object()) {
    Fail(error, "a clip must be a JSON object");
    return std::nullopt;
  }
  clip.loop = j.value("loop", false);
  float last = 0.0f;
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return Fail(error, "tracks must be a list"), std::nullopt;
    for (const json& tj : j["tracks"]) {
      Track track;
      if (!tj.is_object() || !tj.contains("property") || !tj["property"].is_string()) {
        return Fail(error, "each track needs a property"), std::nullopt;
      }
      track.path = tj.value("path", std::string());
      track.property = tj["property"].get<std::string>();
      std::string curve = tj.value("curve", std::string("linear"));
      if (curve == "smooth") {
        track.curve = Curve::Smooth;
      } else if (curve == "step") {
        track.curve = Curve::Step;
      } else if (curve != "linear") {
        return Fail(error, "unknown curve " + curve), std::nullopt;
      }
      if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty()) {
        return Fail(error, "track " + track.property + " needs keys"), std::nullopt;
      }
      for (const json& kj : tj["keys"]) {
        if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number()) {
          return Fail(error, "a key is [time, value] in track " + track.property), std::nullopt;
        }
        track.keys.push_back({kj[0].get<float>(), kj[1]});
      }
      // The sort must come before back() is read as the latest time and before Flatten copies the
      // order. Being stable, it keeps keys with equal times in the order they were listed.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const Key& a, const Key& b) { return a.time < b.time; });
      last = std::max(last, track.keys.back().time);
      track.Flatten();
      clip.tracks.push_back(std::move(track));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return Fail(error, "events must be a list"), std::nullopt;
    for (const json& ej : j["events"]) {
      // A missing time passes as 0, so such an event falls at the start of the clip.
      if (!ej.is_object() || !ej.contains("method") || !ej["method"].is_string() ||
          !ej.value("time", json(0)).is_number()) {
        return Fail(error, "an event is {\"time\", \"method\"}"), std::nullopt;
      }
      clip.events.push_back(
          {ej.value("time", 0.0f), ej["method"].get<std::string>(), ej.value("argument", json())});
      last = std::max(last, clip.events.back().time);
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
  }
  // Without a numeric length, the clip lasts until its latest key or event: keys ending at 0.3 and
  // an event at 0.5 give 0.5. A given length is kept even when it is shorter than that.
  clip.length = j.contains("length") && j["length"].is_number() ? j["length"].get<float>() : last;
  // Written as a negated comparison so that NaN is refused along with negative lengths.
  if (!(clip.length >= 0.0f) || !std::isfinite(clip.length)) {
    return Fail(error, "length must be a number of seconds"), std::nullopt;
  }
  return clip;
}

}  // namespace vantrel
