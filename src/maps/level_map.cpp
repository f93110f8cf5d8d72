/*
 * Turns a Tiled JSON map into a LevelMap in world units and checks the level rules on the way.
 * Load parses the file and hands the JSON to Parse, which runs ParseMap; that settles the scale
 * and the map's height first, because the Reader needs both to convert positions. Helpers report a
 * problem by throwing through Fail, and Parse turns the throw into a null result with a message.
 * Checks that concern the whole level, such as the required markers, come last, once the layers
 * are read.
 */
#include "maps/level_map.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace vantrel {

using nlohmann::json;

namespace {

constexpr float MAX_COORDINATE = MAX_LEVEL_COORDINATE;

// Not derived from std::exception, so Parse catches it separately. The message leaves out the file
// name, which Parse puts in front.
struct LevelError {
  std::string message;
};

[[noreturn]] void Fail(std::string message) {
  throw LevelError{std::move(message)};
}

// Where a problem is: "object 12 "Start" in layer "Markers"".
std::string Where(const json& object, const std::string& layer) {
  // Runs before the object has been checked, so each lookup tests the type first: a bare number in
  // the list gives just "object in layer ..." instead of an exception.
  std::ostringstream s;
  s << "object";
  if (object.is_object() && object.contains("id") && object["id"].is_number_integer()) {
    s << " " << object["id"].get<long long>();
  }
  if (object.is_object() && object.contains("name") && object["name"].is_string() &&
      !object["name"].get<std::string>().empty()) {
    s << " \"" << object["name"].get<std::string>() << "\"";
  }
  s << " in layer \"" << layer << "\"";
  return s.str();
}

float Number(const json& object, const char* key, const std::string& where, float fallback) {
  // The fallback skips the checks below, so callers can pass NAN and recognise a missing key by
  // it. A JSON null counts as present and fails.
  if (!object.contains(key)) return fallback;
  const json& v = object[key];
  if (!v.is_number()) Fail(where + ": \"" + key + "\" is not a number");
  double d = v.get<double>();
  // Values here may be pixels, which outnumber world units by the map's scale, so the bound is 100
  // times the world limit, 1e8. World applies the world limit itself after dividing.
  if (!std::isfinite(d) || std::fabs(d) > MAX_COORDINATE * 100.0) {
    Fail(where + ": \"" + key + "\" is out of range");
  }
  return static_cast<float>(d);
}

// A custom property of an object, in Tiled's list form [{"name", "type", "value"}].
const json* Property(const json& object, std::string_view name, const std::string& where) {
  if (!object.contains("properties")) return nullptr;
  const json& props = object["properties"];
  if (!props.is_array()) Fail(where + ": \"properties\" is not a list");
  for (const json& p : props) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value")) {
      Fail(where + ": a property without a name or a value");
    }
    // The result points into the caller's JSON and must not outlive it. Checking the value's type
    // is left to the caller.
    if (p["name"].get<std::string>() == name) return &p["value"];
  }
  return nullptr;
}

// Converts Tiled's pixels, counted down from the map's top, to world units. ppu must be above
// zero, since World divides by it.
class Reader {
 public:
  Reader(float ppu, float map_height_px) : _ppu(ppu), _map_height(map_height_px) {}

  // The map's bottom-left corner is the world's origin.
  Vec2 World(float px, float py, const std::string& where) const {
    // With 32 pixels per unit and a map 640 pixels high, pixel (64, 608) becomes (64 / 32, (640 -
    // 608) / 32) = (2, 1).
    Vec2 w{px / _ppu, (_map_height - py) / _ppu};
    if (std::fabs(w.x) > MAX_COORDINATE || std::fabs(w.y) > MAX_COORDINATE) {
      Fail(where + ": lies outside the map");
    }
    return w;
  }

  // A polygon takes precedence over a size, and an object without extent counts as a point even
  // without Tiled's point flag. Rules that depend on the layer are left to ParseMap, so walls,
  // coins and markers share this reading.
  LevelMap::Object ReadObject(const json& o, const std::string& layer) const {
    std::string where = Where(o, layer);
    if (!o.is_object()) Fail(where + ": is not an object");
    LevelMap::Object out;
    if (o.contains("id")) {
      if (!o["id"].is_number_integer()) Fail(where + ": \"id\" is not a whole number");
      out.id = o["id"].get<int>();
    }
    if (o.contains("name")) {
      if (!o["name"].is_string()) Fail(where + ": \"name\" is not a text");
      out.name = o["name"].get<std::string>();
    }
    float x = Number(o, "x", where, NAN);
    float y = Number(o, "y", where, NAN);
    if (std::isnan(x) || std::isnan(y)) Fail(where + ": needs \"x\" and \"y\"");
    float width = Number(o, "width", where, 0.0f);
    float height = Number(o, "height", where, 0.0f);
    if (width < 0.0f || height < 0.0f) Fail(where + ": has a negative size");
    // Tiled turns objects clockwise on screen (y down) about their origin.
    float rotation = Number(o, "rotation", where, 0.0f) * 3.14159265358979f / 180.0f;
    float c = std::cos(rotation);
    float s = std::sin(rotation);
    // Turns an offset from the object's origin, then converts it. For a 40 x 20 rectangle at (100,
    // 100) turned by 90 degrees, the corner (40, 0) lands at pixel (100, 140) and the centre (20,
    // 10) at (90, 120).
    auto place = [&](float lx, float ly) {
      return World(x + lx * c - ly * s, y + lx * s + ly * c, where);
    };

    bool point = o.value("point", false) == true;
    bool ellipse = o.value("ellipse", false) == true;
    if (o.contains("polyline")) Fail(where + ": a polyline is not a wall; close it as a polygon");
    if (o.contains("text")) Fail(where + ": text objects are not level objects");
    if (o.contains("polygon")) {
      const json& points = o["polygon"];
      if (!points.is_array()) Fail(where + ": \"polygon\" is not a list of points");
      for (const json& p : points) {
        if (!p.is_object()) Fail(where + ": a polygon point is not an {x, y} object");
        // Polygon points are offsets from the object's x and y, so they go through place and may
        // be negative.
        float px = Number(p, "x", where, NAN);
        float py = Number(p, "y", where, NAN);
        if (std::isnan(px) || std::isnan(py)) Fail(where + ": a polygon point needs x and y");
        out.polygon.push_back(place(px, py));
      }
      if (out.polygon.size() < 3) Fail(where + ": a polygon needs at least 3 points");
      out.position = World(x, y, where);
    } else if (point || (width == 0.0f && height == 0.0f)) {
      out.position = World(x, y, where);
    } else {
      // Tiled gives a rectangle's corner but position holds the centre, so half the size is turned
      // as well. size keeps the unturned sides, and the angle itself is not stored.
      out.position = place(width / 2.0f, height / 2.0f);
      out.size = Vec2{width, height} / _ppu;
      // A rectangle is also a wall outline; an ellipse only ever marks a place.
      if (!ellipse) {
        out.polygon = {place(0, 0), place(width, 0), place(width, height), place(0, height)};
      }
    }
    return out;
  }

 private:
  float _ppu;
  float _map_height;
};

// A missing property leaves the default from Object, tier 0 or no gem. A value of the wrong type
// fails the map instead of being converted, so 3.0 is refused as a tier.
void ReadCoinProperties(const json& o, const std::string& layer, LevelMap::Object& coin) {
  std::string where = Where(o, layer);
  if (const json* tier = Property(o, "tier", where)) {
    if (!tier->is_number_integer()) Fail(where + ": \"tier\" is not a whole number");
    coin.tier = tier->get<int>();
    if (coin.tier < 0 || coin.tier > 5) Fail(where + ": \"tier\" must be 0 to 5");
  }
  if (const json* gem = Property(o, "gem", where)) {
    if (!gem->is_boolean()) Fail(where + ": \"gem\" is not true or false");
    coin.gem = gem->get<bool>();
  }
}

// Finds two names with the same number, which the plain duplicate check in ParseMap misses: "P1"
// and "P01" differ as texts but both give 1. Names that are not the prefix and digits are passed
// over.
void CheckNumberedNames(const LevelMap::Group& group, std::string_view prefix, int first) {
  std::set<int> seen;
  for (const LevelMap::Object& o : group.objects) {
    std::string where =
        "object " + std::to_string(o.id) + " \"" + o.name + "\" in layer \"" + group.name + "\"";
    if (o.name.size() <= prefix.size() || o.name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    std::string digits = o.name.substr(prefix.size());
    // With six digits at most, the largest number is 999999, so stoi cannot overflow and throw.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) continue;
    int k = std::stoi(digits);
    if (k < first) Fail(where + ": numbers start at " + std::to_string(first));
    if (!seen.insert(k).second) Fail(where + ": the name is used twice");
  }
}

LevelMap ParseMap(const json& map) {
  if (!map.is_object()) Fail("not a Tiled map (the file is not a JSON object)");
  if (map.contains("type") && map["type"] != "map")
    Fail("not a Tiled map (\"type\" is not \"map\")");
  if (map.contains("orientation") && map["orientation"] != "orthogonal") {
    Fail("the map must be orthogonal");
  }
  if (!map.contains("layers") || !map["layers"].is_array()) Fail("the map has no \"layers\" list");
  LevelMap level;
  float tile = Number(map, "tilewidth", "the map", 32.0f);
  // The map property below takes precedence over the tile width; 32 is used when the width is
  // missing, zero or negative.
  level.pixels_per_unit = tile > 0.0f ? tile : 32.0f;
  if (const json* ppu = Property(map, "pixels_per_unit", "the map")) {
    if (!ppu->is_number() || !(ppu->get<double>() > 0.0) || !std::isfinite(ppu->get<double>())) {
      Fail("the map property \"pixels_per_unit\" must be a positive number");
    }
    level.pixels_per_unit = ppu->get<float>();
  }
  // Rows times tile height is the pixel height that World flips y about: 20 rows of 32 make 640.
  float rows = Number(map, "height", "the map", 0.0f);
  float tile_height = Number(map, "tileheight", "the map", tile);
  if (rows < 0.0f || tile_height < 0.0f) Fail("the map has a negative size");
  Reader reader(level.pixels_per_unit, rows * tile_height);

  std::set<std::string> layer_names;
  for (const json& layer : map["layers"]) {
    if (!layer.is_object() || !layer.contains("type") || !layer["type"].is_string()) {
      Fail("a layer without a \"type\"");
    }
    // Refused, because skipping a group would silently drop the walls and markers inside it.
    if (layer["type"] == "group") Fail("layer groups are not supported: keep layers at the top");
    if (layer["type"] != "objectgroup") continue;  // tiles and images are art
    std::string name = layer.value("name", std::string());
    if (!layer.contains("objects") || !layer["objects"].is_array()) {
      Fail("layer \"" + name + "\" has no \"objects\" list");
    }
    if (!layer_names.insert(name).second) Fail("layer \"" + name + "\" appears twice");
    const json& objects = layer["objects"];
    if (name == "Walls") {
      for (const json& o : objects) {
        LevelMap::Object wall = reader.ReadObject(o, name);
        // Points and ellipses leave polygon empty, so both are caught here.
        if (wall.polygon.empty())
          Fail(Where(o, name) + ": a wall must be a polygon or a rectangle");
        level.walls.push_back(std::move(wall.polygon));
      }
      continue;
    }
    std::vector<LevelMap::Object> read;
    std::set<std::string> names;
    bool coins = name == "Coins" || name == "BonusCoins";
    for (const json& o : objects) {
      LevelMap::Object object = reader.ReadObject(o, name);
      // Coins may be unnamed or share a name. Other objects that get here need a unique one, which
      // makes FindMarker's first match the sole match.
      if (coins) {
        ReadCoinProperties(o, name, object);
      } else if (object.name.empty()) {
        Fail(Where(o, name) + ": has no name (the race finds its objects by name)");
      } else if (!names.insert(object.name).second) {
        Fail(Where(o, name) + ": the name is used twice in its layer");
      }
      if (object.name == "Background") {
        std::string where = Where(o, name);
        if (const json* depth = Property(o, "depth", where)) {
          if (!depth->is_number() || !std::isfinite(depth->get<double>()) ||
              depth->get<double>() < 0.0) {
            Fail(where + ": \"depth\" must be a number of at least 0");
          }
          object.depth = depth->get<float>();
        }
      }
      // Polygons and points leave size at zero, so both are refused.
      if (object.name == "EndLevel" && object.size == Vec2{}) {
        Fail(Where(o, name) + ": the finish area must be a rectangle");
      }
      read.push_back(std::move(object));
    }
    // Markers get their own list, so FindGroup does not find them; the other layers read here,
    // coins included, become groups.
    if (name == "Markers") {
      level.markers = std::move(read);
    } else {
      level.groups.push_back({name, std::move(read)});
    }
  }
  if (!level.FindMarker("Start")) Fail("no \"Start\" object in the layer \"Markers\"");
  if (!level.FindMarker("EndLevel")) Fail("no \"EndLevel\" rectangle in the layer \"Markers\"");
  // The route is optional, and gaps in its numbering are accepted. The length limit of 7 is the
  // letter plus the six digits CheckNumberedNames reads; the two limits must agree, or a longer
  // number would pass without a duplicate check.
  if (const LevelMap::Group* route = level.FindGroup("Route1")) {
    CheckNumberedNames(*route, "P", 1);
    for (const LevelMap::Object& o : route->objects) {
      bool numbered = o.name.size() > 1 && o.name[0] == 'P' &&
                      o.name.find_first_not_of("0123456789", 1) == std::string::npos &&
                      o.name.size() <= 7;
      if (!numbered) {
        Fail("object " + std::to_string(o.id) + " \"" + o.name +
             "\" in layer \"Route1\": route points are named P1, P2, ...");
      }
    }
  }
  return level;
}

}  // namespace

// The pointer leads into markers and holds until that vector changes or is destroyed. FindGroup
// works the same way on groups.
const LevelMap::Object* LevelMap::FindMarker(std::string_view name) const {
  for (const Object& o : markers) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const LevelMap::Group* LevelMap::FindGroup(std::string_view name) const {
  for (const Group& g : groups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

std::optional<LevelMap> LevelMap::Parse(const json& map, const std::string& file_name,
                                        std::string* error) {
  // Two unrelated kinds of exception arrive here: LevelError from Fail, and the JSON library's
  // own, for example when a layer's "name" is a number.
  try {
    return ParseMap(map);
  } catch (const LevelError& e) {
    if (error) *error = file_name + ": " + e.message;
  } catch (const std::exception& e) {
    if (error) *error = file_name + ": " + e.what();
  }
  return std::nullopt;
}

std::optional<LevelMap> LevelMap::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  // The last argument turns off the parser's exceptions, so broken text gives a discarded value to
  // test for.
  json map = json::parse(in, nullptr, false);
  if (map.is_discarded()) {
    if (error) *error = file.string() + ": not valid JSON";
    return std::nullopt;
  }
  return Parse(map, file.string(), error);
}

std::optional<std::filesystem::path> FindLevelFile(
    const std::vector<std::filesystem::path>& asset_roots, int level) {
  // The first root that has the file wins, so the order of the roots sets their precedence. With
  // the error_code overload a missing folder is no match instead of an exception.
  for (const auto& root : asset_roots) {
    std::filesystem::path p = root / "levels" / ("level" + std::to_string(level) + ".tmj");
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

}  // namespace vantrel
