#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/race_keys.h"

namespace vantrel {

// A scripted input file: each line "COUNT KEYS" holds KEYS for COUNT fixed steps; KEYS is "-"
// for nothing or letters from L R U D X (left, right, up, down, the rope button); "#" starts a
// comment. After the last line nothing is held.
class InputScript {
 public:
  struct Line {
    std::int64_t count = 0;
    RaceKeys keys;
  };

  // Null with "FILE:LINE: what is wrong" on a malformed file.
  static std::optional<InputScript> Parse(std::string_view text, const std::string& file_name,
                                          std::string* error);
  static std::optional<InputScript> Load(const std::filesystem::path& file, std::string* error);

  // The keys held on fixed step `step` (0 is the first step after the start signal).
  RaceKeys KeysAt(std::int64_t step) const;
  std::int64_t total_steps() const { return _total; }
  const std::vector<Line>& lines() const { return _lines; }

  // The text form of keys: "-" or the letters in the order L R U D X.
  static std::string KeysText(const RaceKeys& keys);

  // Builds a script a line at a time (the autopilot); a line of no steps is left out, and one
  // with the keys of the line before lengthens that line.
  void Append(std::int64_t count, const RaceKeys& keys);
  // The script in the file format, one "COUNT KEYS" line each.
  std::string Text() const;

 private:
  std::vector<Line> _lines;
  std::vector<std::int64_t> _ends;  // cumulative step counts
  std::int64_t _total = 0;
};

}  // namespace vantrel
