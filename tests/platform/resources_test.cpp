// Resources by name from the game's assets folders, and what happens with missing or bad files.
#include <gtest/gtest.h>
#include "build_paths.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "render_fixture.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// The parent folders come first, because opening an output stream does not create them. Binary
// mode keeps the bytes as given, and the temporary stream is closed at the end of its statement,
// so the file is complete on return.
void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string rather than an error, so a caller that
// depends on the content has to check for that.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Resources, TheGamesNamesFindTheirPicturesAndSounds) {
  RenderFixture f;
  Resources& res = f.app->resources();
  struct Case {
    const char* name;
    int width, height;
  };
  for (const Case& c : {Case{"Rope3/rope3", 32, 2048}, Case{"LootBoxes/gold sprite", 128, 112},
                        Case{"character10/idle/animation1", 160, 160}}) {
    std::shared_ptr<Sprite> s = res.LoadSprite(c.name);
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(s->texture->width(), c.width) << c.name;
    EXPECT_EQ(s->texture->height(), c.height) << c.name;
    // Compares pointers: the second load must hand out the very same sprite, not an equal one.
    EXPECT_EQ(res.LoadSprite(c.name), s) << "cached";
  }
  // The sprite settings beside the picture: the rope repeats along itself.
  EXPECT_EQ(res.LoadTexture("Rope3/rope3")->wrap_mode, Texture::WrapMode::Repeat);
  auto panel = res.LoadSprite("RenderTest/panel");
  EXPECT_EQ(panel->border_left, 18);
  EXPECT_EQ(panel->border_top, 18);
  // Sounds made by the build, found in the build folder's assets.
  auto coin = res.LoadAudioClip("Sounds/coin");
  ASSERT_TRUE(coin);
  EXPECT_FALSE(coin->streamed());
  EXPECT_NEAR(coin->length(), 0.45, 0.01);
  auto music = res.LoadAudioClip("Music/track2");
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->streamed()) << "music plays as a stream";
  EXPECT_GT(music->length(), 10.0);
  auto glow = res.LoadMaterial("RenderTest/glow");
  ASSERT_TRUE(glow);
  EXPECT_TRUE(glow->additive());
  // The material must share the texture that a load by name gives, not hold a copy of its own.
  EXPECT_EQ(glow->main_texture(), res.LoadTexture("RenderTest/coin"));
  EXPECT_FLOAT_EQ(glow->color().g, 0.9f);
}

TEST(Resources, MissingAndUnsafeNamesGiveNullWithOneLogLine) {
  RenderFixture f;
  Resources& res = f.app->resources();
  // Set up before the first failing load, so that its log line is counted.
  LogCapture log;
  EXPECT_EQ(res.LoadSprite("Nope/none"), nullptr);
  EXPECT_EQ(res.LoadSprite("Nope/none"), nullptr);
  EXPECT_EQ(log.Count("Missing picture resource \"Nope/none\""), 1) << "reported once";
  // Each name breaks a different rule: a step up at the start, an absolute path, a step up hidden
  // further in, no name at all, and a backslash. "Rope3/../../CMakeLists" goes down one folder and
  // up two, so it ends one level above the root.
  for (const char* bad : {"../CMakeLists", "/etc/passwd", "Rope3/../../CMakeLists", "", "a\\b"}) {
    EXPECT_FALSE(Resources::IsSafeName(bad)) << bad;
    EXPECT_EQ(res.LoadTexture(bad), nullptr) << bad;
    // The endings matter here: with .txt the first name spells a CMakeLists.txt, and with the
    // empty one "/etc/passwd" stays as it is. The refusal therefore has to come from the name and
    // not from an ending that fits nothing.
    EXPECT_EQ(res.Find(bad, {".txt", ""}), std::nullopt) << bad;
  }
  EXPECT_TRUE(Resources::IsSafeName("LootBoxes/gold sprite"));
  EXPECT_EQ(res.LoadAudioClip("Sounds/none"), nullptr);
  EXPECT_EQ(res.LoadMaterial("Hands/Hand9MaterialUnlit"), nullptr);
}

TEST(Resources, CorruptAndCutOffFilesFailCleanly) {
  RenderFixture f;
  Resources& res = f.app->resources();
  std::filesystem::path root = f.dir / "mods";
  // The folder is added before the files below are written into it, so they must be looked up when
  // they are asked for.
  res.AddRoot(root);
  std::string png = Read(std::string(VANTREL_SOURCE_ASSETS_DIR) + "/RenderTest/ground.png");
  std::string svg = Read(std::string(VANTREL_SOURCE_ASSETS_DIR) + "/RenderTest/coin.svg");
  std::string wav = Read(std::string(VANTREL_BUILD_ASSETS_DIR) + "/Sounds/coin.wav");
  // Read gives an empty string for a missing file, and the cut files made from it would then be
  // empty instead of damaged.
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(wav.empty());
  std::string garbage(3000, '\x5a');
  Write(root / "bad/cut.png", png.substr(0, png.size() / 2));
  Write(root / "bad/noise.png", garbage);
  // Keeps the real 8-byte PNG signature and fills the rest with 0x5A, so the width and height
  // fields each read 0x5A5A5A5A, which is 1,515,870,810.
  Write(root / "bad/header.png", png.substr(0, 8) + garbage);
  Write(root / "bad/cut.svg", svg.substr(0, svg.size() / 2));
  Write(root / "bad/noise.svg", garbage);
  // Pictures that claim a huge size are refused before anything is decoded at it.
  Write(root / "bad/huge.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90000\" "
        "height=\"90000\"><rect width=\"10\" height=\"10\"/></svg>");
  Write(root / "bad/cut.wav", wav.substr(0, wav.size() / 2));
  Write(root / "bad/noise.wav", garbage);
  Write(root / "bad/empty.wav", "");
  // Broken in its syntax, as the braces are never closed, and in its content, as the texture is a
  // number.
  Write(root / "bad/broken.material.json", "{\"textures\": {\"_MainTex\": 7");
  // The picture itself is whole; only the settings file beside it is cut off, which keeps the two
  // failures apart.
  Write(root / "bad/sidecar.png", png);
  Write(root / "bad/sidecar.sprite.json", "{\"pivot\": [0.5");
  LogCapture log;
  for (const char* name : {"bad/cut", "bad/noise", "bad/header"})
    EXPECT_EQ(res.LoadTexture(name), nullptr) << name;
  // Asked for with its ending, because cut.png and noise.png share these names without one.
  EXPECT_EQ(res.LoadTexture("bad/cut.svg"), nullptr);
  EXPECT_EQ(res.LoadTexture("bad/noise.svg"), nullptr);
  EXPECT_EQ(res.LoadTexture("bad/huge"), nullptr);
  EXPECT_TRUE(log.Contains("picture too large")) << "the PNG that claims 1.5 billion pixels a side";
  EXPECT_TRUE(log.Contains("unusable picture size 90000x90000"));
  for (const char* name : {"bad/cut", "bad/noise", "bad/empty"})
    EXPECT_EQ(res.LoadAudioClip(name), nullptr) << name;
  EXPECT_EQ(res.LoadMaterial("bad/broken"), nullptr);
  // Bad sprite settings keep the picture with its defaults.
  auto sprite = res.LoadSprite("bad/sidecar");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->pivot, (Vec2{0.5f, 0.5f}));
  // Eleven damaged files are asked for above: six pictures, three sounds, one material and one
  // settings file. At least ten matches must be in the log.
  EXPECT_GE(log.Count("cannot be read"), 10);
  // A picture in an added folder comes before the game's own.
  Write(root / "Rope3/rope3.png",
        Read(std::string(VANTREL_SOURCE_ASSETS_DIR) + "/RenderTest/ground.png"));
  // The game's own rope is 32 x 2048, so the height tells the two pictures apart; the width is 32
  // in both.
  EXPECT_EQ(res.LoadTexture("Rope3/rope3")->width(), 32);
  EXPECT_EQ(res.LoadTexture("Rope3/rope3")->height(), 32);
}

TEST(Resources, BackgroundLoadsCompleteOnALaterFrame) {
  RenderFixture f;
  Resources& res = f.app->resources();
  // A sum that tells the outcomes apart: 1 for the sprite found, 10 for the missing texture, 100
  // for either going the wrong way. The 11 expected below is one correct call of each.
  int callbacks = 0;
  auto sprite =
      res.LoadSpriteAsync("LootBoxes/gold sprite", [&](auto s) { callbacks += s ? 1 : 100; });
  auto missing = res.LoadTextureAsync("Nope/none", [&](auto t) { callbacks += t ? 100 : 10; });
  // Neither request may finish inside the call that makes it, not even the one for a name without
  // a file.
  EXPECT_FALSE(sprite->is_done);
  EXPECT_FALSE(missing->is_done);
  // Frames run without waiting for the wall clock, so the short sleep gives the background work
  // real time. The limit of 200 rounds keeps a load that never completes from hanging the test.
  for (int i = 0; i < 200 && !(sprite->is_done && missing->is_done); ++i) {
    f.app->RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(sprite->is_done);
  ASSERT_TRUE(missing->is_done);
  EXPECT_EQ(callbacks, 11);
  ASSERT_TRUE(sprite->asset);
  EXPECT_EQ(sprite->asset, res.LoadSprite("LootBoxes/gold sprite")) << "the same cached sprite";
  EXPECT_EQ(missing->asset, nullptr);
  // Unused resources can be dropped; ones still held stay.
  std::size_t before = res.cached_count();
  res.UnloadUnused();
  // Less than one more than before: the count may stay the same but must not grow.
  EXPECT_LT(res.cached_count(), before + 1);
  // The finished request still holds the sprite, so dropping unused resources must leave it in the
  // cache as the same object.
  EXPECT_EQ(res.LoadSprite("LootBoxes/gold sprite"), sprite->asset);
}

TEST(Resources, SvgIsRasterisedAtTheSizeItIsDrawn) {
  RenderFixture f(320, 180);                                       // 18 pixels a unit
  auto sprite = f.app->resources().LoadSprite("RenderTest/coin");  // 64 px, 100 per unit
  ASSERT_TRUE(sprite);
  GameObject& o = f.scene().CreateObject("coin");
  o.AddComponent<SpriteRenderer>().sprite = sprite;
  o.transform().local_scale = {12, 12};  // 7.7 units: 138 pixels across
  Image frame = f.Frame();
  // The coin covers 138 pixels and the document has 64, a factor of 2.16; the raster is made at 4,
  // above the need rather than below it.
  EXPECT_EQ(sprite->texture->raster_scale(), 4.0f) << "sharp at once when drawn large";
  EXPECT_EQ(sprite->texture->width(), 64) << "its size stays the document's";
  // Still the whole coin: gold at the middle.
  const std::uint8_t* mid = RenderFixture::At(frame, *f.camera, {0, 0});
  EXPECT_GT(mid[0], 200);
  EXPECT_GT(mid[1], 150);
  // Drawn small for a while (0.64 units, 11.5 pixels), the raster shrinks to match.
  o.transform().local_scale = {1, 1};
  // The raster is kept through the first 200 small frames and must be replaced by the 400th, so
  // the change falls somewhere between the two checks.
  f.app->RunFrames(200);
  EXPECT_EQ(sprite->texture->raster_scale(), 4.0f) << "not at the first small frame";
  f.app->RunFrames(200);
  // 11.5 pixels out of 64 is a factor of 0.18, and 0.25 still covers it.
  EXPECT_EQ(sprite->texture->raster_scale(), 0.25f);
}

}  // namespace
}  // namespace vantrel::testing
