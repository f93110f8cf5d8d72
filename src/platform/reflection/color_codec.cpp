/*
 * Turns a hex string or a number array into a Color, checking the whole value before assigning it,
 * so a failed read leaves the colour as it was.
 */
#include "platform/reflection/color_codec.h"

#include <cstdlib>

namespace vantrel {

std::optional<std::string> FieldCodec<Color>::Read(Color& v, const nlohmann::json& j,
                                                   LoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The digits are checked here because strtol would stop silently at a bad one.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      return "expected #rrggbb or #rrggbbaa, got " + s;
    }
    auto channel = [&s](std::size_t at) {
      return static_cast<int>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16));
    };
    // Offsets skip the '#': "#ff8000" gives 255, 128 and 0, with alpha 255 for want of a fourth
    // pair.
    v = Color::Bytes(channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 255);
    return std::nullopt;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    return codec_detail::Expected("[r, g, b(, a)] or \"#rrggbb\"", j);
  }
  for (const auto& c : j) {
    if (!c.is_number()) return codec_detail::Expected("numbers from 0 to 1", j);
  }
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
       j.size() == 4 ? j[3].get<float>() : 1.0f};
  return std::nullopt;
}

}  // namespace vantrel
