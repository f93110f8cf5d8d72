/*
 * Prints the record inside a map file as JSON, or builds such a record from a PNG picture and
 * points given on the command line and saves it as a PNG map. The command setup binds options to
 * shared storage, and its callbacks pass the filled values to one of two workers, whose return
 * code is thrown out through CLI11. The make path checks the numbers first, then the picture's
 * size, decodes it, clears its background, saves, and last reports on the walls.
 */
#include "app/tool_map.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "maps/map_background.h"
#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/png_codec.h"
#include "platform/physics/polygon_interior.h"

namespace vantrel {
namespace {

// Floats stay floats, so the file's numbers print as they are stored (0.1, not
// 0.100000001490116), and keys keep their order.
using MapJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                     std::int64_t, std::uint64_t, float>;

MapJson Point(Vec2 p) {
  return MapJson::array({p.x, p.y});
}

// One key a line, each value on its line: readable, and still one JSON object.
std::string MapInfoText(const MapJson& info) {
  // For {"a": 1, "b": [2, 3]} this gives an opening brace, two indented lines and a closing brace.
  // The key goes through MapJson so that dump() adds the quotes and escapes.
  std::string text = "{\n";
  for (auto it = info.begin(); it != info.end(); ++it) {
    text += "  " + MapJson(it.key()).dump() + ": " + it.value().dump();
    // JSON allows no comma after the last member, so the last entry ends with a bare newline.
    text += std::next(it) == info.end() ? "\n" : ",\n";
  }
  return text + "}\n";
}

int MapInfo(const std::string& file) {
  QuarletMapData map;
  std::string error;
  // The PNG test comes first, and a file that neither test recognises goes to LoadPNG, so the
  // error for it comes from there.
  const bool plain = !QuarletFile::IsQuarletPNGFile(file) && QuarletFile::IsQuarletFile(file);
  const bool ok =
      plain ? QuarletFile::LoadPlain(file, map, &error) : QuarletFile::LoadPNG(file, map, &error);
  if (!ok) {
    // The error goes to standard output as JSON, so a script reading the output parses one object
    // either way and tells the cases apart by the exit code.
    std::cout << MapJson{{"error", error}}.dump() << "\n";
    return 1;
  }
  MapJson paths = MapJson::array();
  for (const auto& path : map.paths) {
    MapJson points = MapJson::array();
    for (Vec2 p : path)
      points.push_back(Point(p));
    paths.push_back(std::move(points));
  }
  MapJson info = {
      {"variant", plain ? "plain" : "png"},
      {"player_start", Point(map.player_start)},
      {"rope_start", Point(map.rope_start)},
      {"podium", Point(map.podium)},
      {"podium_right", map.podium_right},
      {"level_end_p1", Point(map.level_end_p1)},
      {"level_end_p2", Point(map.level_end_p2)},
      {"rope_start_flag", map.rope_start_flag},
      {"pixels_per_unit", map.pixels_per_unit},
      {"picture", {{"width", map.picture->width}, {"height", map.picture->height}}},
      {"paths", std::move(paths)},
  };
  std::cout << MapInfoText(info);
  return 0;
}

// "X,Y,..." as exactly `count` finite numbers; the rest of the text is returned in *rest.
bool ParseNumbers(const std::string& text, std::size_t count, std::vector<float>& out,
                  std::string* rest = nullptr) {
  // With count 2, "3,1,right" gives {3, 1} and the rest ",right"; without rest the same text is
  // refused, because the numbers must then use up the whole text. After a false return, out may
  // hold the numbers read so far, so callers use it only on success.
  out.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  while (out.size() < count) {
    float value = 0.0f;
    // from_chars takes no leading space or plus sign and ignores the locale, so the decimal mark
    // is a point. It does accept "inf" and "nan", which is why isfinite follows.
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || !std::isfinite(value)) return false;
    out.push_back(value);
    p = next;
    // Commas are consumed just between numbers. The one after the last number stays in the rest,
    // so "3,1," does not pass as two numbers.
    if (out.size() < count) {
      if (p == end || *p != ',') return false;
      ++p;
    }
  }
  if (rest) {
    *rest = std::string(p, end);
    return true;
  }
  return p == end;
}

// The points stay as text until the worker parses them, so that a malformed one can be reported
// under its option's name. An empty rope means the option was not given.
struct MakeOptions {
  std::string picture;
  std::string out;
  float ppu = 0.0f;
  std::string start;
  std::string rope;
  std::string podium;
  std::string finish;
  std::string background = "keep";
};

// Returns the exit code so that a check can report and leave in one statement.
int Fail(const std::string& message) {
  std::cerr << "vantrel-tool map make: " << message << "\n";
  return 1;
}

int MapMake(const MakeOptions& o) {
  QuarletMapData map;
  std::vector<float> n;
  // Infinity is greater than zero, so the range test alone would let it through.
  if (!(std::isfinite(o.ppu) && o.ppu > 0.0f)) return Fail("--ppu must be a positive number");
  map.pixels_per_unit = o.ppu;
  if (!ParseNumbers(o.start, 2, n)) return Fail("--start wants X,Y");
  map.player_start = {n[0], n[1]};
  // Without --rope the rope point equals the start, and rope_start_flag keeps its default.
  map.rope_start = map.player_start;
  if (!o.rope.empty()) {
    if (!ParseNumbers(o.rope, 2, n)) return Fail("--rope wants X,Y");
    map.rope_start = {n[0], n[1]};
    map.rope_start_flag = true;
  }
  std::string side;
  // "3,1" and "3,1,left" both leave podium_right false, "3,1,right" sets it, and "3,1,up" is
  // refused. The compared words keep their comma because ParseNumbers leaves it in the rest.
  if (!ParseNumbers(o.podium, 2, n, &side) || (side != "" && side != ",right" && side != ",left")) {
    return Fail("--podium wants X,Y or X,Y,right or X,Y,left");
  }
  map.podium = {n[0], n[1]};
  map.podium_right = side == ",right";
  if (!ParseNumbers(o.finish, 4, n)) return Fail("--finish wants X1,Y1,X2,Y2");
  map.level_end_p1 = {n[0], n[1]};
  map.level_end_p2 = {n[2], n[3]};

  std::string error;
  std::error_code ec;
  // The size is checked before reading, so an oversized file is not loaded into memory. When
  // file_size fails it sets ec and returns the largest value, so a missing file ends here too.
  if (std::filesystem::file_size(o.picture, ec) > QuarletFile::MAX_FILE_SIZE || ec) {
    return Fail(o.picture + ": not a readable picture of a sensible size");
  }
  std::optional<std::string> bytes = Files::ReadAllBytes(o.picture, &error);
  std::optional<Image> picture;
  // Decoding is skipped when reading failed, so error still holds the read's message and one check
  // covers both steps.
  if (bytes) picture = PngCodec::Decode(*bytes, &error);
  if (!picture) return Fail(o.picture + ": " + error);
  std::optional<BackgroundChoice> background = ParseBackgroundChoice(o.background);
  if (!background)
    return Fail("--background wants auto, keep or COLOR[,TOLERANCE] (RRGGBB, 0-255)");
  // This changes the pixels in place, so it has to come before the picture is moved into the
  // shared const Image below.
  std::size_t cleared = ApplyBackgroundChoice(*picture, *background);
  if (cleared > 0) std::cout << "cleared " << cleared << " background pixels\n";
  map.picture = std::make_shared<const Image>(std::move(*picture));

  // Nothing in this function fills map.paths, so the wall check and the counts below rely on
  // SavePNG having put the traced walls into map and must stay after it.
  if (!QuarletFile::SavePNG(o.out, map, &error)) return Fail(error);
  // This is a warning: the file is already written and the exit code is still 0.
  if (PolygonInterior(map.paths).Contains(map.player_start)) {
    std::cerr << "vantrel-tool map make: warning: the start lies inside a wall (a picture "
                 "without a transparent background? try --background auto)\n";
  }
  std::size_t points = 0;
  for (const auto& path : map.paths)
    points += path.size();
  std::cout << "wrote " << o.out << ": " << map.picture->width << "x" << map.picture->height
            << " picture, " << map.paths.size() << " walls, " << points << " points\n";
  return 0;
}

// CLI11 ends parsing with a RuntimeError that carries the exit code and prints nothing.
[[noreturn]] void Finish(int code) {
  throw CLI::RuntimeError(code);
}

}  // namespace

void AddMapCommands(CLI::App& cli) {
  CLI::App* map = cli.add_subcommand("map", "Map files (a picture with the map inside it)");
  map->require_subcommand(1);

  // The options are filled during the parse, after this function has returned, so they cannot
  // point at locals. The callback's copy of the shared_ptr keeps the string alive as long as the
  // command.
  auto file = std::make_shared<std::string>();
  CLI::App* info = map->add_subcommand("info", "Print a map file's record as JSON");
  info->add_option("FILE", *file, "A map picture (.png) or a plain map file")->required();
  info->callback([file] { Finish(MapInfo(*file)); });

  // Shared for the same reason as the file name above: the options write into it and the callback
  // reads it later.
  auto o = std::make_shared<MakeOptions>();
  CLI::App* make = map->add_subcommand(
      "make",
      "Trace a picture's walls and write it as a PNG map. Points are in world units from the "
      "picture's centre, y up; the picture is drawn at --ppu pixels a unit");
  make->add_option("PICTURE", o->picture, "A PNG picture; its non-transparent pixels are walls")
      ->required();
  make->add_option("OUT", o->out, "The map file to write (a PNG)")->required();
  make->add_option("--ppu", o->ppu, "Picture pixels per world unit")->required();
  make->add_option("--start", o->start, "X,Y: where the character starts")->required();
  make->add_option("--rope", o->rope, "X,Y: where the starting rope hangs (none without it)");
  make->add_option("--podium", o->podium, "X,Y[,right]: the podium, facing left unless right")
      ->required();
  make->add_option("--finish", o->finish, "X1,Y1,X2,Y2: opposite corners of the finish")
      ->required();
  make->add_option("--background", o->background,
                   "auto (clear it when the picture has no transparency), keep (default), or "
                   "COLOR[,TOLERANCE]: clear the pixels of that colour (RRGGBB) reached from the "
                   "border");
  make->callback([o] { Finish(MapMake(*o)); });
}

}  // namespace vantrel
