/*
 * Turns text into a list of key runs and back, and finds the keys for a given fixed step. Parse
 * and Append both keep _lines and _ends the same length, with _ends holding the running sum of the
 * counts and _total equal to its last entry. KeysAt relies on this to turn an index in one into an
 * index in the other.
 */
#include "race/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace vantrel {

namespace {

// Longer scripts are a mistake: a day of racing at 60 steps a second.
constexpr std::int64_t MAX_TOTAL_STEPS = 60LL * 60 * 60 * 24;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Stops at the first bad line and returns no partial script. Blank and comment lines still count
// towards the line number in the error, and text without any key lines gives a valid script of
// zero steps.
std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& file_name,
                                              std::string* error) {
  InputScript script;
  int line_number = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = file_name + ":" + std::to_string(line_number) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++line_number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    // The line is already trimmed, so a blank found here has a key word after it and keys_text
    // cannot be empty.
    std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return fail("expected COUNT KEYS, for example \"30 R\"");
    std::string_view count_text = line.substr(0, space);
    std::string_view keys_text = Trim(line.substr(space));
    Line parsed;
    auto [ptr, ec] =
        std::from_chars(count_text.data(), count_text.data() + count_text.size(), parsed.count);
    // from_chars stops at the first character that is not part of the number, so "30x" is caught
    // by the pointer check and a count too big for 64 bits by the error code.
    if (ec != std::errc() || ptr != count_text.data() + count_text.size() || parsed.count <= 0) {
      return fail("the step count \"" + std::string(count_text) + "\" is not a positive number");
    }
    if (keys_text.find_first_of(" \t") != std::string_view::npos) {
      return fail("the keys are one word: \"-\" or letters from L R U D X");
    }
    if (keys_text != "-") {
      for (char c : keys_text) {
        switch (c) {
          case 'L':
            parsed.keys.left_arrow = true;
            break;
          case 'R':
            parsed.keys.right_arrow = true;
            break;
          case 'U':
            parsed.keys.up_arrow = true;
            break;
          case 'D':
            parsed.keys.down_arrow = true;
            break;
          case 'X':
            parsed.keys.space = true;
            break;
          default:
            return fail(std::string("unknown key '") + c + "' (use \"-\" or L R U D X)");
        }
      }
    }
    // Compared by subtraction because _total + count could overflow for a huge count; _total never
    // exceeds the limit here, so the difference is not negative.
    if (parsed.count > MAX_TOTAL_STEPS - script._total) return fail("the script is too long");
    script._total += parsed.count;
    script._ends.push_back(script._total);
    script._lines.push_back(parsed);
  }
  return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file,
                                             std::string* error) {
  // Binary mode leaves a "\r" before each "\n" of a Windows file; Trim takes it off.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), error);
}

RaceKeys InputScript::KeysAt(std::int64_t step) const {
  if (step < 0 || step >= _total) return {};
  // The first end greater than the step belongs to the line that holds it. With "30 R" and "10 U"
  // the ends are 30 and 40: step 29 gives R, step 30 gives U, and step 40 was turned away above.
  auto it = std::upper_bound(_ends.begin(), _ends.end(), step);
  return _lines[static_cast<std::size_t>(it - _ends.begin())].keys;
}

void InputScript::Append(std::int64_t count, const RaceKeys& keys) {
  if (count <= 0) return;
  _total += count;
  // Keys are compared by their text form, so runs that would be written alike become one line.
  if (!_lines.empty() && KeysText(_lines.back().keys) == KeysText(keys)) {
    _lines.back().count += count;
    _ends.back() = _total;
    return;
  }
  _lines.push_back({count, keys});
  _ends.push_back(_total);
}

std::string InputScript::Text() const {
  std::string text;
  for (const Line& line : _lines)
    text += std::to_string(line.count) + " " + KeysText(line.keys) + "\n";
  return text;
}

std::string InputScript::KeysText(const RaceKeys& keys) {
  std::string s;
  if (keys.Left()) s += 'L';
  if (keys.Right()) s += 'R';
  if (keys.Up()) s += 'U';
  if (keys.Down()) s += 'D';
  if (keys.space) s += 'X';
  return s.empty() ? "-" : s;
}

}  // namespace vantrel
