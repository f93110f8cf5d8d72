// The text and number helpers of the game-wide state.
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "shell/game_data.h"

namespace vantrel {

namespace {

// The shortest text that reads back as the same float, without trailing zeros: 123.46, 12.345.
std::string ShortestFloat(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : fmt::format("{}", v);
}

}  // namespace

// The seconds are padded to five characters, so 9.5 gives "09.50" and 75.5 gives "1:15.50".
std::string GameData::TimeToText(float seconds_time) {
  int whole = static_cast<int>(seconds_time);
  int minutes = whole / 60;
  float rest = std::fmod(seconds_time, 60.0f);
  std::string text = fmt::format("{:05.2f}", rest);
  return whole >= 60 ? fmt::format("{}:{}", minutes, text) : text;
}

// Shows at most two neighbouring units: 90000 gives "1d 1h ", 3720 gives "1h 2min" and 125 gives
// "2min 5sec". With minimize, zero minutes are dropped, so 45 gives "45sec" instead of "0min
// 45sec".
std::string GameData::TimeLeftString(int seconds_left, bool minimize) {
  int t = seconds_left;
  std::string text;
  int rest = t;
  if (t >= 86400) {
    text += std::to_string(t / 86400) + "d ";
    rest = t % 86400;
  }
  if (rest >= 3600) text += std::to_string(rest / 3600) + "h ";
  // Tests t, not rest, because rest has already lost its days.
  if (t >= 86400) return text;
  bool skip_minutes = minimize && (rest % 3600) < 60;
  if (!skip_minutes) text += std::to_string((rest % 3600) / 60) + "min";
  if (rest >= 3600) return text;
  if (!skip_minutes) text += " ";
  text += std::to_string(rest % 60) + "sec";
  return text;
}

// Scales in two steps so that rounding falls on the last digit shown: 123456 becomes 12345.6, then
// 12345 or 12346, and so "123.45K" or "123.46K". From ten million on, integer division cuts the
// digits and round_up has no effect: 12345678 gives "12.345M". Negative numbers take the first
// branch and are written out in full.
std::string GameData::IntToString(int x, bool round_up) {
  auto r = [round_up](float v) { return round_up ? std::ceil(v) : std::floor(v); };
  if (x < 100000) return std::to_string(x);
  if (x < 1000000) return ShortestFloat(r(static_cast<float>(x) / 10.0f) / 100.0f) + "K";
  if (x < 10000000) return ShortestFloat(r(static_cast<float>(x) / 100.0f) / 10.0f) + "K";
  if (x < 100000000) return ShortestFloat(static_cast<float>(x / 1000) / 1000.0f) + "M";
  if (x < 1000000000) return ShortestFloat(static_cast<float>(x / 10000) / 100.0f) + "M";
  return ShortestFloat(static_cast<float>(x / 100000) / 10.0f) + "M";
}

std::string GameData::RandomString(int num_characters) {
  std::string s;
  // The clamp keeps a negative count from turning into a huge size; the loop then adds nothing.
  s.reserve(static_cast<std::size_t>(std::max(0, num_characters)));
  for (int i = 0; i < num_characters; ++i) {
    // 0 to 9 become digits, 10 to 35 become 'a' to 'z', and 36 to 61 become 'A' to 'Z'.
    int n = Random::Range(0, 62);
    if (n < 10) {
      s += static_cast<char>('0' + n);
    } else if (n < 36) {
      s += static_cast<char>('a' + n - 10);
    } else {
      s += static_cast<char>('A' + n - 36);
    }
  }
  return s;
}

// Plain repeated multiplication in integers; a b of zero or less skips the loop and gives 1.
int GameData::pow(int a, int b) {
  int result = 1;
  for (int i = 0; i < b; ++i)
    result *= a;
  return result;
}

// For "a=1&b=2", asking for "a" stops at the '&' and gives "1", while "b" runs to the end and
// gives "2". A missing parameter and one with an empty value both give an empty string.
std::string GameData::GetURLParameter(std::string_view url, std::string_view param) {
  std::string key = std::string(param) + "=";
  std::size_t at = url.find(key);
  if (at == std::string_view::npos) return {};
  std::size_t from = at + key.size();
  std::size_t to = url.find('&', from);
  return std::string(
      url.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

}  // namespace vantrel
