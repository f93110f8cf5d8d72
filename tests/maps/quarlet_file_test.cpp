// Map files on disk through the game-wide state: both variants round trip, the record is laid
// out byte for byte, other software keeps showing the picture, and damaged or hostile files are
// refused with their log line and the game-wide fields left as the format says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_codec.h"
#include "shell/game_data.h"
#include "support/command.h"
#include "support/headless_game.h"
#include "support/log_capture.h"
#include "support/png_tools.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// A picture with a solid frame around a hole and a loose block, in colours.
std::shared_ptr<const Image> MapPicture(int width = 60, int height = 40) {
  auto image = std::make_shared<Image>(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The frame covers 32 by 26 pixels with a hole of 20 by 14, and the block 12 by 16. The area
      // check in the PNG round trip uses these numbers.
      bool frame =
          x >= 4 && x < 36 && y >= 4 && y < 30 && !(x >= 10 && x < 30 && y >= 10 && y < 24);
      bool block = x >= 44 && x < 56 && y >= 20 && y < 36;
      std::uint8_t* p = image->pixel(x, y);
      // At the default size the largest values are 59 * 4 = 236 and 39 * 6 = 234, so each column
      // and row keeps its own shade. From 65 columns or 44 rows on, the bytes wrap around.
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 6);
      p[2] = 90;
      // Alpha runs from 0 to 6 outside the shapes. These pixels must make no wall, yet their
      // colours and alpha have to survive a round trip exactly.
      p[3] = frame || block ? 255 : static_cast<std::uint8_t>(x % 7);  // faint, not solid
    }
  }
  return image;
}

std::shared_ptr<const Image> Filled(int width, int height, std::uint8_t alpha) {
  auto image = std::make_shared<Image>(width, height);
  for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
    image->rgba[i] = 30;
    image->rgba[i + 3] = alpha;
  }
  return image;
}

// The numbers are all exact in binary, so they can be compared with == after a round trip. The
// paths stay empty: saving through the game-wide state traces them from the picture, but a test
// that calls EncodeMapRecord has to fill them itself if it wants walls.
QuarletMapData SampleMap() {
  QuarletMapData map;
  map.player_start = {-1.25f, 0.5f};
  map.rope_start = {0.75f, 2.0f};
  map.podium = {2.5f, -1.0f};
  map.podium_right = true;
  map.level_end_p1 = {1.0f, -2.0f};
  map.level_end_p2 = {3.0f, 0.25f};
  map.rope_start_flag = true;
  map.pixels_per_unit = 20.0f;
  map.picture = MapPicture();
  return map;
}

// Fills the game-wide fields that the save functions read. Called with a default map it wipes
// them, so a later load cannot pass on leftovers. It leaves _user_map_path alone, and tests that
// check the path set or clear it themselves.
void PutMap(GameData& g, const QuarletMapData& map) {
  g._user_map_player_start_position = map.player_start;
  g._user_map_rope_start_position = map.rope_start;
  g._user_map_podium_position = map.podium;
  g._user_map_podium_right = map.podium_right;
  g._user_map_level_end_p1 = map.level_end_p1;
  g._user_map_level_end_p2 = map.level_end_p2;
  g._user_map_rope_start = map.rope_start_flag;
  g._user_pixels_per_unit = map.pixels_per_unit;
  g._user_map_image = map.picture;
}

void ExpectMap(const GameData& g, const QuarletMapData& map) {
  EXPECT_EQ(g._user_map_player_start_position, map.player_start);
  EXPECT_EQ(g._user_map_rope_start_position, map.rope_start);
  EXPECT_EQ(g._user_map_podium_position, map.podium);
  EXPECT_EQ(g._user_map_podium_right, map.podium_right);
  EXPECT_EQ(g._user_map_level_end_p1, map.level_end_p1);
  EXPECT_EQ(g._user_map_level_end_p2, map.level_end_p2);
  EXPECT_EQ(g._user_map_rope_start, map.rope_start_flag);
  EXPECT_EQ(g._user_pixels_per_unit, map.pixels_per_unit);
  // The pointer is checked with ASSERT because the next lines read through it.
  ASSERT_TRUE(g._user_map_image);
  EXPECT_EQ(g._user_map_image->width, map.picture->width);
  EXPECT_EQ(g._user_map_image->rgba, map.picture->rgba);
}

// Copies the bytes as they lie in memory, so the result is little-endian only on a little-endian
// machine.
void AppendLe(std::string& out, const void* value, std::size_t size) {
  out.append(static_cast<const char*>(value), size);
}
void AppendInt(std::string& out, std::int32_t v) {
  AppendLe(out, &v, 4);
}
void AppendFloat(std::string& out, float v) {
  AppendLe(out, &v, 4);
}
// Overwrites four bytes in place, and the string must already reach that far. memcpy is needed
// because fields after the one-byte podium flag sit at odd offsets such as 57.
void SetInt(std::string& bytes, std::size_t at, std::int32_t v) {
  std::memcpy(&bytes[at], &v, 4);
}
void SetFloat(std::string& bytes, std::size_t at, float v) {
  std::memcpy(&bytes[at], &v, 4);
}

// A file that cannot be read comes back as an empty string, so the comparison after it fails
// instead of the program stopping.
std::string ReadFile(const fs::path& path) {
  return Files::ReadAllBytes(path).value_or("");
}
// A plain write: the files a test makes need no flush to disk.
void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

class MapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // One frame runs before the pointer is taken. The pointer belongs to the game and is valid
    // only as long as the fixture's game lives.
    game.Frames(1);
    g = &game.game_data();
  }

  // A PNG map made of a picture and a record as given.
  std::string PngMap(std::string_view record, const Image& picture = *MapPicture()) {
    // Make computes the CRC over whatever record it is given, so a record spoiled beforehand still
    // sits in a sound chunk and the loader gets as far as the record's own checks.
    return *PngChunks::InsertBeforeIend(*PngCodec::Encode(picture),
                                        PngChunks::Make("roPe", record));
  }

  HeadlessGame game;
  GameData* g = nullptr;
  TempDir dir;
  // Collects lines for the whole test. Tests that loop over cases open a second capture for each
  // case, so a line logged by an earlier case cannot satisfy a later one.
  LogCapture log;
};

TEST_F(MapFiles, APngMapRoundTripsThroughTheGameWideState) {
  QuarletMapData map = SampleMap();
  PutMap(*g, map);
  // The folder does not exist yet, so saving has to create it.
  const fs::path path = dir / "new folder" / "user_map.png";
  ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(path));
  EXPECT_EQ(g->_user_map_path, path.string());
  EXPECT_TRUE(log.Contains("Create polygon collider start"));
  EXPECT_TRUE(log.Contains("Create polygon collider end"));
  EXPECT_TRUE(QuarletFile::IsQuarletPNGFile(path));
  EXPECT_FALSE(QuarletFile::IsQuarletFile(path));

  // The fields and the path are wiped, so what ExpectMap finds can only have come from the file.
  PutMap(*g, QuarletMapData{});
  g->_user_map_path.clear();
  OutlinePaths walls;
  ASSERT_TRUE(QuarletFile::LoadQuarletPNGFile(path, walls));
  ExpectMap(*g, map);
  EXPECT_EQ(g->_user_map_path, path.string());
  // The frame, its hole and the block, as the tracer saw them at the map's scale.
  EXPECT_EQ(walls, *TraceWorldOutlines(*map.picture, map.pixels_per_unit));
  ASSERT_EQ(walls.size(), 3u);
  // The hole's outline runs the other way round and has the opposite sign, so the sum is the solid
  // area: 832 - 280 + 192 = 744 pixels. At 20 pixels a unit, a square unit holds 400 pixels, which
  // gives 1.86.
  EXPECT_NEAR(SignedArea(walls[0]) + SignedArea(walls[1]) + SignedArea(walls[2]),
              (32 * 26 - 20 * 14 + 12 * 16) / 400.0, 1e-6);

  // Any viewer shows the same picture: libpng checking every CRC, and a PNG checker.
  LibpngRead strict = ReadWithLibpng(ReadFile(path));
  ASSERT_TRUE(strict.ok) << strict.error;
  EXPECT_EQ(strict.image.rgba, map.picture->rgba);
  // The quotes are needed because the path contains a space.
  CommandResult check = RunCommand("pngcheck -v '" + path.string() + "'");
  EXPECT_EQ(check.code, 0) << check.output;
  EXPECT_NE(check.output.find("chunk roPe"), std::string::npos) << check.output;
}

TEST_F(MapFiles, TheRecordIsLaidOutByteForByte) {
  // A 2x2 opaque picture at 2 pixels per unit: one square wall from (-0.5, -0.5) to (0.5, 0.5).
  QuarletMapData map = SampleMap();
  map.picture = Filled(2, 2, 255);
  map.pixels_per_unit = 2.0f;
  PutMap(*g, map);
  const fs::path path = dir / "map.png";
  ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(path));

  std::string expected;
  // The offsets that the tests of damaged records patch follow from this layout: magic at 0,
  // version at 4, player start at 8, podium side at 32, finish corners at 33, rope flag at 49,
  // scale at 53, path count at 57, first point count at 61 and first point at 65.
  AppendInt(expected, 0x101CAFFE);
  AppendInt(expected, 1);
  for (float f : {-1.25f, 0.5f, 0.75f, 2.0f, 2.5f, -1.0f})
    AppendFloat(expected, f);
  // The podium side takes a single byte, while the rope flag further down takes a whole four-byte
  // integer. Changing either width would shift every field after it.
  expected.push_back('\x01');
  for (float f : {1.0f, -2.0f, 3.0f, 0.25f})
    AppendFloat(expected, f);
  AppendInt(expected, 1);
  AppendFloat(expected, 2.0f);
  // One path, then its four points, counter-clockwise from the lower left corner. No closing point
  // is stored.
  AppendInt(expected, 1);
  AppendInt(expected, 4);
  for (float f : {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f})
    AppendFloat(expected, f);
  // 97 is 0x61, the length expected in the chunk's header below.
  ASSERT_EQ(expected.size(), 97u);

  const std::string file = ReadFile(path);
  LibpngRead strict = ReadWithLibpng(file);
  ASSERT_TRUE(strict.ok) << strict.error;
  ASSERT_EQ(strict.unknown_chunks.size(), 1u);
  EXPECT_EQ(strict.unknown_chunks[0].first, "roPe");
  EXPECT_EQ(strict.unknown_chunks[0].second, expected);
  // The chunk sits just before IEND: its length (big-endian, the record alone), type, record,
  // CRC over type and record, then IEND to the end of the file.
  const std::size_t at = file.size() - 12 - (12 + expected.size());
  // The chunk's start is counted from the end: 12 bytes for IEND, then 12 for this chunk's own
  // length, type and CRC, then the record. The explicit length 8 keeps the zero bytes, which would
  // otherwise end the literal.
  EXPECT_EQ(file.substr(at, 8), std::string("\0\0\0\x61roPe", 8));
  EXPECT_EQ(file.substr(at + 8, expected.size()), expected);
  EXPECT_EQ(PngChunks::ReadBigEndian32(file.data() + at + 8 + expected.size()),
            PngChunks::Crc("roPe", expected));
  EXPECT_EQ(file.substr(file.size() - 12, 8), std::string("\0\0\0\0IEND", 8));
}

TEST_F(MapFiles, APlainMapRoundTripsWithThePictureInside) {
  QuarletMapData map = SampleMap();
  PutMap(*g, map);
  const fs::path path = dir / "map.dat";
  ASSERT_TRUE(QuarletFile::SaveQuarletFile(path));
  EXPECT_EQ(g->_user_map_path, path.string());
  EXPECT_TRUE(QuarletFile::IsQuarletFile(path));
  EXPECT_FALSE(QuarletFile::IsQuarletPNGFile(path));
  // The picture block sits after the scale: its byte count, then a whole PNG.
  const std::string file = ReadFile(path);
  std::int32_t png_size = 0;
  // In this variant the picture's byte count stands at 57, where a PNG map has its path count, and
  // the picture itself starts at 61.
  std::memcpy(&png_size, file.data() + 57, 4);
  // More than the eight bytes of a PNG signature. This also rules out a negative count, which
  // substr would take as a huge length.
  ASSERT_GT(png_size, 8);
  std::optional<Image> embedded = PngCodec::Decode(file.substr(61, png_size));
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->rgba, map.picture->rgba);

  PutMap(*g, QuarletMapData{});
  OutlinePaths walls;
  ASSERT_TRUE(QuarletFile::LoadQuarletFile(path, walls));
  ExpectMap(*g, map);
  EXPECT_EQ(walls, *TraceWorldOutlines(*map.picture, map.pixels_per_unit));
}

TEST_F(MapFiles, PictureToolsKeepTheMapOrTurnItIntoAPicture) {
  QuarletMapData map = SampleMap();
  PutMap(*g, map);
  ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(dir / "map.png"));
  const std::string original = ReadFile(dir / "map.png");

  // The flag tells whether libpng carries over chunks it does not know. The lower-case last letter
  // of roPe marks the chunk, by the PNG standard, as one that an editor may copy even when it does
  // not understand it.
  WriteFile(dir / "kept.png", ResaveWithLibpng(original, true));
  EXPECT_TRUE(QuarletFile::IsQuarletPNGFile(dir / "kept.png"));
  PutMap(*g, QuarletMapData{});
  OutlinePaths walls;
  ASSERT_TRUE(QuarletFile::LoadQuarletPNGFile(dir / "kept.png", walls));
  ExpectMap(*g, map);
  EXPECT_EQ(walls.size(), 3u);

  WriteFile(dir / "dropped.png", ResaveWithLibpng(original, false));
  EXPECT_FALSE(QuarletFile::IsQuarletPNGFile(dir / "dropped.png"));
  // The refusal must leave the path of the last map that loaded, kept.png, as checked below.
  EXPECT_FALSE(QuarletFile::LoadQuarletPNGFile(dir / "dropped.png", walls));
  EXPECT_TRUE(log.Contains("PNG roPe Chunk not found"));
  EXPECT_EQ(g->_user_map_path, (dir / "kept.png").string());
}

TEST_F(MapFiles, WallsFollowThePicture) {
  struct Case {
    const char* name;
    std::shared_ptr<const Image> picture;
    std::size_t walls;
  };
  const Case cases[] = {
      {"transparent: no walls", Filled(30, 20, 0), 0},
      {"opaque: one wall around the picture", Filled(30, 20, 255), 1},
  };
  for (const Case& c : cases) {
    QuarletMapData map = SampleMap();
    map.picture = c.picture;
    map.pixels_per_unit = 10.0f;
    PutMap(*g, map);
    ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(dir / "map.png")) << c.name;
    // Starts with a triangle that is in neither picture, so the load has to replace the list and
    // not add to it. For the transparent picture it has to empty the list.
    OutlinePaths walls{{{1, 1}, {2, 2}, {3, 1}}};
    ASSERT_TRUE(QuarletFile::LoadQuarletPNGFile(dir / "map.png", walls)) << c.name;
    ASSERT_EQ(walls.size(), c.walls) << c.name;
    if (c.walls == 1) {
      // A set makes the check independent of the corner where the outline starts and of its
      // direction. 30 by 20 pixels at 10 a unit is 3 by 2 units around the origin, hence 1.5 and
      // 1.
      std::set<std::pair<float, float>> corners;
      for (Vec2 p : walls[0])
        corners.insert({p.x, p.y});
      EXPECT_EQ(corners, (std::set<std::pair<float, float>>{
                             {-1.5f, -1.0f}, {1.5f, -1.0f}, {1.5f, 1.0f}, {-1.5f, 1.0f}}));
    }
  }
}

// One damaged file: the function gets its own copy of a good record and returns the bytes of the
// whole file. The log line needs to match only in part.
struct Refusal {
  const char* name;
  std::function<std::string(std::string record)> file;  // from a good record
  const char* log_line;
};

TEST_F(MapFiles, BadPngMapsAreRefusedWithTheirLogLine) {
  QuarletMapData map = SampleMap();
  // EncodeMapRecord writes the paths it is given and does not trace them. Without this line the
  // record would end after a path count of zero, and offsets 61 and 65 would lie outside it.
  map.paths = *TraceWorldOutlines(*map.picture, map.pixels_per_unit);
  const std::string good = EncodeMapRecord(map);
  auto as_png = [this](const std::string& record) { return PngMap(record); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A picture of 100000 by 100000 pixels would need 40 GB at four bytes each. Only the header
  // claims that size and no pixel data follows. The last five header bytes get an explicit length
  // because they contain zeros.
  std::string huge_header = std::string(PngChunks::SIGNATURE);
  {
    std::string ihdr;
    PngChunks::AppendBigEndian32(ihdr, 100000);
    PngChunks::AppendBigEndian32(ihdr, 100000);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    huge_header += PngChunks::Make("IHDR", ihdr);
  }
  // The cut to 40 bytes ends inside finish corner 1, which takes up bytes 33 to 40, so the message
  // must name that field. The cut by three bytes falls in the last coordinate of the last path.
  const Refusal cases[] = {
      {"version 2",
       [&](std::string r) {
         SetInt(r, 4, 2);
         return as_png(r);
       },
       "QuarletFile version mismatch"},
      {"wrong magic",
       [&](std::string r) {
         SetInt(r, 0, 0x1337C0DE);
         return as_png(r);
       },
       "Quarlet Magic Number not found"},
      {"record cut in the fields", [&](std::string r) { return as_png(r.substr(0, 40)); },
       "LoadQuarletFile error = the map record ends in the finish corner 1"},
      {"record cut in the paths", [&](std::string r) { return as_png(r.substr(0, r.size() - 3)); },
       "LoadQuarletFile error = "},
      {"path count past the data",
       [&](std::string r) {
         SetInt(r, 57, 0x7FFFFFFF);
         return as_png(r);
       },
       "LoadQuarletFile error = the path count does not fit the data"},
      {"negative path count",
       [&](std::string r) {
         SetInt(r, 57, -1);
         return as_png(r);
       },
       "LoadQuarletFile error = the path count does not fit the data"},
      {"point count past the data",
       [&](std::string r) {
         // 2^28 points of eight bytes each make 2^31 bytes, one more than a signed 32-bit number
         // can hold. A size check done in such numbers would overflow here.
         SetInt(r, 61, 1 << 28);
         return as_png(r);
       },
       "LoadQuarletFile error = a point count does not fit the data"},
      {"scale of zero",
       [&](std::string r) {
         SetFloat(r, 53, 0.0f);
         return as_png(r);
       },
       "LoadQuarletFile error = the pixels per unit is not a positive number"},
      {"a wall point not a number",
       [&](std::string r) {
         SetFloat(r, 65, nan);
         return as_png(r);
       },
       "LoadQuarletFile error = the path point is not a finite number"},
      // Finite but past any map: a wall at the float range's end, a start far away.
      {"a wall point at the end of the float range",
       [&](std::string r) {
         SetFloat(r, 65, 3e38f);
         return as_png(r);
       },
       "LoadQuarletFile error = the path point lies outside the map's range"},
      {"a start point far away",
       [&](std::string r) {
         SetFloat(r, 8, 1e10f);
         return as_png(r);
       },
       "LoadQuarletFile error = the player start lies outside the map's range"},
      {"chunk damaged",
       [&](std::string r) {
         std::string f = as_png(r);
         // The position is that of the chunk's length field, so 20 bytes on is byte 12 of the
         // record, after four bytes each of length and type. The CRC was computed before the flip
         // and no longer fits.
         f[PngChunks::Find(f, "roPe")->position + 20] ^= 1;
         return f;
       },
       "LoadQuarletFile error = the roPe chunk: the chunk's CRC is wrong"},
      {"chunk length past the end of the file",
       [&](std::string r) {
         std::string f = as_png(r);
         std::string length;
         PngChunks::AppendBigEndian32(length, 0x7FFFFFF0);
         // Replaces only the length field, so the type is still found and the refusal has to come
         // from comparing the length with the file's size.
         f.replace(PngChunks::Find(f, "roPe")->position, 4, length);
         return f;
       },
       "LoadQuarletFile error = the roPe chunk: the chunk runs past the end of the file"},
      {"huge picture",
       [&](std::string r) {
         return huge_header + PngChunks::Make("roPe", r) + PngChunks::Make("IEND", "");
       },
       "LoadQuarletFile error = the map picture: "},
      {"not a PNG", [&](std::string r) { return r; }, "PNG roPe Chunk not found"},
  };
  for (const Refusal& c : cases) {
    LogCapture lines;
    PutMap(*g, QuarletMapData{});
    // A made-up earlier path and a single triangle serve as markers: a refused load must change
    // neither of them.
    g->_user_map_path = "earlier.png";
    WriteFile(dir / "bad.png", c.file(good));
    OutlinePaths walls{{{1, 1}, {2, 2}, {3, 1}}};
    EXPECT_FALSE(QuarletFile::LoadQuarletPNGFile(dir / "bad.png", walls)) << c.name;
    EXPECT_TRUE(lines.Contains(c.log_line)) << c.name;
    EXPECT_EQ(g->_user_map_path, "earlier.png") << c.name;
    EXPECT_EQ(walls.size(), 1u) << c.name;
  }
}

TEST_F(MapFiles, AFailedLoadKeepsWhatItReadBeforeTheFault) {
  QuarletMapData map = SampleMap();
  // No paths were set, so the good record ends with a count of zero, which the next line turns
  // into five.
  std::string record = EncodeMapRecord(map);
  SetInt(record, 57, 5);  // five paths announced, none there
  WriteFile(dir / "bad.png", PngMap(record));
  PutMap(*g, QuarletMapData{});
  OutlinePaths walls;
  EXPECT_FALSE(QuarletFile::LoadQuarletPNGFile(dir / "bad.png", walls));
  // Fields are stored as they are read and not taken back on failure. A caller must therefore
  // expect a mix after a failed load; only the path and the walls tell that nothing was accepted.
  ExpectMap(*g, map);  // the fields and the picture come before the paths
  EXPECT_TRUE(g->_user_map_path.empty());

  // A refused version reads nothing.
  SetInt(record, 4, 2);
  // The record still announces five missing paths, but the version is checked first, so not even
  // the start position is stored.
  WriteFile(dir / "v2.png", PngMap(record));
  PutMap(*g, QuarletMapData{});
  EXPECT_FALSE(QuarletFile::LoadQuarletPNGFile(dir / "v2.png", walls));
  EXPECT_EQ(g->_user_map_player_start_position, Vec2{});
  EXPECT_FALSE(g->_user_map_image);
}

TEST_F(MapFiles, EveryTruncationOfAMapIsRefused) {
  PutMap(*g, SampleMap());
  ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(dir / "map.png"));
  ASSERT_TRUE(QuarletFile::SaveQuarletFile(dir / "map.dat"));
  for (const char* name : {"map.png", "map.dat"}) {
    const std::string whole = ReadFile(dir / name);
    // Cuts at 0, 7, 14 and so on, starting with the empty file. As 7 is odd, the cuts fall at
    // every position within a four-byte field. Both loaders get each piece, so neither may accept
    // a piece of the other's variant.
    for (std::size_t n = 0; n < whole.size(); n += 7) {
      WriteFile(dir / "cut", whole.substr(0, n));
      OutlinePaths walls;
      EXPECT_FALSE(QuarletFile::LoadQuarletPNGFile(dir / "cut", walls)) << name << " " << n;
      EXPECT_FALSE(QuarletFile::LoadQuarletFile(dir / "cut", walls)) << name << " " << n;
    }
  }
}

TEST_F(MapFiles, BadPlainMapsAreRefused) {
  QuarletMapData map = SampleMap();
  // Passing an encoded picture selects the plain layout, so offset 57 now holds the picture's size
  // and not a path count.
  std::string good = EncodeMapRecord(map, *PngCodec::Encode(*map.picture));
  struct Case {
    const char* name;
    std::string file;
    const char* log_line;  // null: refused without a log line
  };
  std::string v2 = good, negative = good, past = good;
  SetInt(v2, 4, 2);
  SetInt(negative, 57, -5);
  SetInt(past, 57, 0x7FFFFFFF);
  // Unlike the PNG loader, this one refuses a foreign magic number or another version without
  // logging. The six-byte file holds the whole magic but only half of the version, so it fails as
  // a damaged record and does log.
  const Case cases[] = {
      {"version 2", v2, nullptr},
      {"wrong magic", "\x89PNG\r\n\x1a\n and the rest", nullptr},
      {"picture size negative", negative, "LoadQuarletFile error = the picture size does not fit"},
      {"picture size past the data", past, "LoadQuarletFile error = the picture size does not fit"},
      {"too short for its header", good.substr(0, 6),
       "LoadQuarletFile error = the map record ends before its version"},
  };
  for (const Case& c : cases) {
    LogCapture lines;
    WriteFile(dir / "bad.dat", c.file);
    OutlinePaths walls;
    EXPECT_FALSE(QuarletFile::LoadQuarletFile(dir / "bad.dat", walls)) << c.name;
    if (c.log_line) {
      EXPECT_TRUE(lines.Contains(c.log_line)) << c.name;
    } else {
      // Demands complete silence, which works only because the capture was opened afresh for this
      // case.
      EXPECT_TRUE(lines.lines().empty()) << c.name;
    }
  }
}

TEST_F(MapFiles, WhichFilesAreMaps) {
  PutMap(*g, SampleMap());
  ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(dir / "map.png"));
  ASSERT_TRUE(QuarletFile::SaveQuarletFile(dir / "map.dat"));
  WriteFile(dir / "picture.png", *PngCodec::Encode(*MapPicture()));
  // One byte short of the eight-byte PNG signature.
  WriteFile(dir / "seven", "\x89PNG\r\n\x1a");
  WriteFile(dir / "three", "\xFE\xCA\x1C");
  // A signature and a chunk header with nothing behind them still count as a PNG map. The check
  // looks for the chunk's type and not at its data or CRC, so a yes does not promise that loading
  // will work.
  WriteFile(dir / "header only",
            std::string(PngChunks::SIGNATURE) + std::string("\0\0\0\x10roPe", 8));
  struct Case {
    const char* name;
    bool png_map;
    bool plain_map;
  };
  const Case cases[] = {
      {"map.png", true, false},     {"map.dat", false, true}, {"picture.png", false, false},
      {"seven", false, false},      {"three", false, false},  {"missing", false, false},
      {"header only", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuarletFile::IsQuarletPNGFile(dir / c.name), c.png_map) << c.name;
    EXPECT_EQ(QuarletFile::IsQuarletFile(dir / c.name), c.plain_map) << c.name;
  }
  // This line comes from the file of three bytes, which is too short for the four-byte magic
  // number.
  EXPECT_TRUE(log.Contains("IsQuarletFile error = the file is shorter than 4 bytes"));
  OutlinePaths walls;
  EXPECT_FALSE(QuarletFile::LoadQuarletPNGFile(dir / "missing", walls));
  EXPECT_FALSE(QuarletFile::LoadQuarletFile(dir / "missing", walls));
}

TEST_F(MapFiles, SavesThatCannotWorkFailAndKeepTheEarlierMap) {
  PutMap(*g, SampleMap());
  ASSERT_TRUE(QuarletFile::SaveQuarletFileAsPNG(dir / "map.png"));
  const std::string earlier = ReadFile(dir / "map.png");
  // A picture of single-pixel noise has more walls than a picture can carry.
  auto noise = std::make_shared<Image>(1200, 1200);
  // A checkerboard: 720,000 solid pixels that touch each other only at their corners, about the
  // most outline a picture of this size can have.
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1200; ++x)
      noise->pixel(x, y)[3] = (x + y) % 2 ? 255 : 0;
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* log_line;
  };
  const Case cases[] = {
      {"no picture", [&] { g->_user_map_image.reset(); }, "there is no map picture"},
      {"no scale", [&] { g->_user_pixels_per_unit = 0.0f; }, "pixels per unit must be a positive"},
      {"noise", [&] { g->_user_map_image = noise; }, "outline is too detailed"},
  };
  for (const Case& c : cases) {
    LogCapture lines;
    // Restores a good map before each case, so that only the one change made below can be the
    // cause of the failure.
    PutMap(*g, SampleMap());
    g->_user_map_path = "earlier.png";
    c.change();
    EXPECT_FALSE(QuarletFile::SaveQuarletFileAsPNG(dir / "map.png")) << c.name;
    EXPECT_FALSE(QuarletFile::SaveQuarletFile(dir / "map.dat")) << c.name;
    EXPECT_TRUE(lines.Contains("Error saving rope file")) << c.name;
    EXPECT_TRUE(lines.Contains(c.log_line)) << c.name;
    EXPECT_EQ(g->_user_map_path, "earlier.png") << c.name;
    // Compares the bytes on disk: a failed save must not empty or partly overwrite the file
    // already there.
    EXPECT_EQ(ReadFile(dir / "map.png"), earlier) << c.name;
  }
  // A folder where the file should go.
  fs::create_directories(dir / "taken");
  // The target is an existing folder, so the write itself fails although the map is good.
  EXPECT_FALSE(QuarletFile::SaveQuarletFileAsPNG(dir / "taken"));
}

}  // namespace
}  // namespace vantrel::testing
