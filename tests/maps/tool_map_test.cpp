// vantrel-tool map make and map info, run as programs on real files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_codec.h"
#include "support/command.h"
#include "support/png_tools.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh folder with picture.png in it and calls the built program through the
// shell, so exit codes, both output streams and the files on disk are checked as a user would meet
// them.
class MapTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A floor along the bottom and a ledge: 60x40 pixels.
    Image picture(60, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 60; ++x) {
        std::uint8_t* p = picture.pixel(x, y);
        p[0] = static_cast<std::uint8_t>(x * 4);
        p[2] = 200;
        // The floor fills rows 30 to 39 and the ledge columns 40 to 59 of rows 10 to 19. Ten empty
        // rows lie between them, so the tracer must find two separate walls.
        p[3] = (y >= 30 || (x >= 40 && y >= 10 && y < 20)) ? 255 : 0;
      }
    }
    ASSERT_TRUE(Files::WriteAllBytes(dir / "picture.png", *PngCodec::Encode(picture)));
  }

  // Runs the tool; its standard output, parsed as JSON when it is JSON.
  struct Run {
    int code = -1;
    std::string out;
    std::string err;
    // parse throws on text that is not JSON, so check the exit code first where a failure would
    // print something else.
    nlohmann::json json() const { return nlohmann::json::parse(out); }
  };
  // The arguments go into a shell command as they are, so file names have to come through Path,
  // which quotes them.
  Run Tool(const std::string& args) {
    Run r;
    // In a subshell, so the streams stay apart.
    r.code = RunCommand("(" + ProgramPath("vantrel-tool") + " " + args + " >" +
                        (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string() + ")")
                 .code;
    // Each run overwrites both files, so they have to be read before the next call. A file that is
    // missing reads as empty.
    r.out = Files::ReadAllBytes(dir / "out.txt").value_or("");
    r.err = Files::ReadAllBytes(dir / "err.txt").value_or("");
    return r;
  }
  // The quotes let names with spaces through, such as "not a picture.png". A name with a single
  // quote in it would break the command.
  std::string Path(const char* name) { return "'" + (dir / name).string() + "'"; }

  TempDir dir;
};

// A drawing on white paper: without clearing, the whole picture is one wall around the start.
TEST_F(MapTool, MakeClearsABackgroundOnRequestAndWarnsOfAStartInsideAWall) {
  Image paper(60, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      std::uint8_t* p = paper.pixel(x, y);
      // The paper above the ink is 60 by 30 pixels, which is the 1800 in the expected output. Its
      // shade 250 is FA in hex, so FAFAFA names it exactly.
      bool ink = y >= 30;  // a floor drawn along the bottom
      p[0] = p[1] = p[2] = ink ? 20 : 250;
      p[3] = 255;
    }
  }
  ASSERT_TRUE(Files::WriteAllBytes(dir / "paper.png", *PngCodec::Encode(paper)));
  // At 10 pixels a unit the start (-2, 1) lies at pixel (10, 10), on the paper. It is inside a
  // wall for as long as the paper stays opaque.
  const std::string place = " --ppu 10 --start -2,1 --podium 2,-1 --finish 1,-2,3,0.1";
  struct Case {
    std::string background;
    int code;
    const char* says;  // in the output
    bool warns;        // of the start inside a wall
  };
  // The warning does not make the run fail: "keep" still ends with code 0. Black matches neither
  // the paper nor the ink of shade 20, so nothing is cleared and one wall remains. A colour by
  // name and a second number of 300 are both refused.
  for (const Case& c :
       {Case{"keep", 0, "1 walls", true}, Case{"auto", 0, "cleared 1800", false},
        Case{"FAFAFA,10", 0, "cleared 1800", false}, Case{"#000000", 0, "1 walls", true},
        Case{"white", 1, "", false}, Case{"FAFAFA,300", 1, "", false}}) {
    SCOPED_TRACE(c.background);
    Run made = Tool("map make " + Path("paper.png") + " " + Path("paper_map.png") + place +
                    " --background '" + c.background + "'");
    EXPECT_EQ(made.code, c.code) << made.out << made.err;
    // For the refused cases the expected text is empty, which is found in any output. Those are
    // judged by the exit code and by the option named in the error.
    EXPECT_NE(made.out.find(c.says), std::string::npos) << made.out;
    EXPECT_EQ(made.err.find("inside a wall") != std::string::npos, c.warns) << made.err;
    if (c.code != 0) {
      EXPECT_NE(made.err.find("--background"), std::string::npos) << made.err;
    }
  }
}

TEST_F(MapTool, MakeWritesAMapThatInfoReadsBack) {
  Run made = Tool("map make " + Path("picture.png") + " " + Path("map.png") +
                  " --ppu 10 --start -2,1 --rope -1,1.5 --podium 2,-1,right --finish 1,-2,3,0.1");
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  EXPECT_NE(made.out.find("2 walls"), std::string::npos) << made.out;

  Run info = Tool("map info " + Path("map.png"));
  ASSERT_EQ(info.code, 0) << info.out << info.err;
  nlohmann::json j = info.json();
  EXPECT_EQ(j["variant"], "png");
  EXPECT_EQ(j["player_start"], nlohmann::json::parse("[-2.0, 1.0]"));
  EXPECT_EQ(j["rope_start"], nlohmann::json::parse("[-1.0, 1.5]"));
  EXPECT_EQ(j["podium"], nlohmann::json::parse("[2.0, -1.0]"));
  EXPECT_EQ(j["podium_right"], true);
  EXPECT_EQ(j["level_end_p1"], nlohmann::json::parse("[1.0, -2.0]"));
  EXPECT_EQ(j["level_end_p2"], nlohmann::json::parse("[3.0, 0.1]"));  // a float, printed short
  EXPECT_EQ(j["rope_start_flag"], true);
  EXPECT_EQ(j["pixels_per_unit"], 10.0);
  EXPECT_EQ(j["picture"], nlohmann::json::parse(R"({"width": 60, "height": 40})"));
  // The ledge (x 40..60, y 10..20 in pixels) and the floor (y 30..40), in world units.
  ASSERT_EQ(j["paths"].size(), 2u);
  // Pixel (x, y) becomes ((x - 30) / 10, (20 - y) / 10), as the origin is the picture's centre and
  // y points up. The ledge's columns 40 to 60 give 1 to 3, and its rows 10 to 20 give 1 down to 0.
  std::set<std::pair<double, double>> ledge;
  for (const auto& p : j["paths"][0])
    ledge.insert({p[0].get<double>(), p[1].get<double>()});
  EXPECT_EQ(ledge, (std::set<std::pair<double, double>>{{1, 0}, {3, 0}, {3, 1}, {1, 1}}));

  // The map is a valid picture for any checker, and libpng sees the same pixels.
  CommandResult check = RunCommand("pngcheck " + Path("map.png"));
  EXPECT_EQ(check.code, 0) << check.output;
  LibpngRead strict = ReadWithLibpng(*Files::ReadAllBytes(dir / "map.png"));
  ASSERT_TRUE(strict.ok) << strict.error;
  // Compares with the source picture and not with the map's own, so a change made while writing
  // the map would show.
  EXPECT_EQ(strict.image.rgba, PngCodec::Decode(*Files::ReadAllBytes(dir / "picture.png"))->rgba);
}

TEST_F(MapTool, InfoNamesThePlainVariantAndAMapWithoutARope) {
  // No --rope and no "right" after the podium: both flags must come out false.
  ASSERT_EQ(Tool("map make " + Path("picture.png") + " " + Path("map.png") +
                 " --ppu 20 --start 0,0 --podium 1,1 --finish 0,0,1,1")
                .code,
            0);
  QuarletMapData map;
  // Turns the PNG map into a plain one through a map object, with no game running. The walls must
  // still be there when info reads the second file.
  ASSERT_TRUE(QuarletFile::LoadPNG(dir / "map.png", map));
  EXPECT_FALSE(map.rope_start_flag);
  ASSERT_TRUE(QuarletFile::SavePlain(dir / "map.dat", map));
  Run info = Tool("map info " + Path("map.dat"));
  ASSERT_EQ(info.code, 0) << info.out << info.err;
  EXPECT_EQ(info.json()["variant"], "plain");
  EXPECT_EQ(info.json()["rope_start_flag"], false);
  EXPECT_EQ(info.json()["podium_right"], false);
  EXPECT_EQ(info.json()["paths"].size(), 2u);
}

TEST_F(MapTool, InfoOnAFileTheLoadersRefuse) {
  std::string v2 = EncodeMapRecord(QuarletMapData{});
  // Byte 4 is the lowest byte of the little-endian version, so this turns version 1 into 2.
  v2[4] = 2;
  ASSERT_TRUE(Files::WriteAllBytes(
      dir / "v2.png", *PngChunks::InsertBeforeIend(*Files::ReadAllBytes(dir / "picture.png"),
                                                   PngChunks::Make("roPe", v2))));
  const std::pair<const char*, const char*> cases[] = {
      {"picture.png", "PNG roPe Chunk not found"},
      {"v2.png", "QuarletFile version mismatch"},
      {"missing.png", "no such file"},
  };
  for (const auto& [file, error] : cases) {
    Run info = Tool("map info " + Path(file));
    EXPECT_EQ(info.code, 1) << file;
    // The whole object is compared, so a failed run may print the error and nothing else, and it
    // must print it as JSON on standard output.
    EXPECT_EQ(info.json(), nlohmann::json({{"error", error}})) << file << ": " << info.out;
  }
}

TEST_F(MapTool, MakeRefusesBadOptionsAndPictures) {
  ASSERT_TRUE(Files::WriteAllBytes(dir / "not a picture.png", "hello"));
  const std::string picture = Path("picture.png");
  // Options that are fine in themselves, so the last two cases can fail only because of the
  // picture.
  const std::string good = " --ppu 10 --start 0,0 --podium 1,1 --finish 0,0,1,1";
  const std::pair<std::string, const char*> cases[] = {
      {picture + " --ppu 0 --start 0,0 --podium 1,1 --finish 0,0,1,1", "--ppu"},
      {picture + " --ppu 10 --start 0 --podium 1,1 --finish 0,0,1,1", "--start"},
      {picture + " --ppu 10 --start 0,0 --podium 1,1,up --finish 0,0,1,1", "--podium"},
      {picture + " --ppu 10 --start 0,0 --podium 1,1 --finish 0,0,1", "--finish"},
      {picture + " --ppu 10 --start 0,nan --podium 1,1 --finish 0,0,1,1", "--start"},
      {Path("not a picture.png") + good, "not a PNG picture"},
      {Path("missing.png") + good, "missing.png"},
  };
  for (const auto& [args, message] : cases) {
    // The output path comes last, after the options, so the tool has to take file names on either
    // side of them.
    Run made = Tool("map make " + args + " " + Path("map.png"));
    EXPECT_NE(made.code, 0) << args;
    // The message has to name the option or file at fault, not merely report a failure.
    EXPECT_NE(made.err.find(message), std::string::npos) << args << ": " << made.err;
    // No case may leave a map behind. As all of them share one output name, a file left by an
    // earlier case would also fail the later ones.
    EXPECT_FALSE(fs::exists(dir / "map.png")) << args;
  }
}

}  // namespace
}  // namespace vantrel::testing
