#pragma once

// A small player-made map for tests: an 800×400 picture at 40 pixels per unit (x from -10 to
// 10, y from -5 to 5): ground under y = -3.5, a wall at the left edge, and a floating block
// (x -1..3, y -0.5..3.5) with a cave inside it (x 0..2, y 0.5..2.5). The racer starts at
// (-8, -3) and the finish is the area (7, -3.5)-(9.5, 0).

#include <filesystem>
#include <memory>
#include <string>

#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/image.h"
#include "platform/image/png_codec.h"

namespace vantrel::testing {

inline std::shared_ptr<const Image> TestMapPicture() {
  auto image = std::make_shared<Image>(800, 400);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      bool block = x >= 360 && x < 520 && y >= 60 && y < 220;
      bool cave = x >= 400 && x < 480 && y >= 100 && y < 180;
      bool solid = y >= 340 || x < 40 || (block && !cave);
      std::uint8_t* p = image->pixel(x, y);
      p[0] = static_cast<std::uint8_t>(90 + (x / 20 + y / 20) % 2 * 50);
      p[1] = 150;
      p[2] = 70;
      p[3] = solid ? 255 : 0;
    }
  }
  return image;
}

inline QuarletMapData TestMap(bool podium_right = false, bool rope_start = false) {
  QuarletMapData map;
  map.picture = TestMapPicture();
  map.pixels_per_unit = 40.0f;
  map.player_start = {-8.0f, -3.0f};
  map.rope_start = {-6.0f, 3.0f};
  map.rope_start_flag = rope_start;
  map.podium = {8.25f, -3.0f};
  map.podium_right = podium_right;
  map.level_end_p1 = {7.0f, -3.5f};
  map.level_end_p2 = {9.5f, 0.0f};
  return map;
}

inline bool WriteTestMap(const std::filesystem::path& path, QuarletMapData map = TestMap()) {
  return QuarletFile::SavePNG(path, map);
}

// The same picture as an ordinary PNG, without the map.
inline bool WritePlainPicture(const std::filesystem::path& path) {
  std::optional<std::string> png = PngCodec::Encode(*TestMapPicture());
  return png && Files::WriteAllBytes(path, *png);
}

}  // namespace vantrel::testing
