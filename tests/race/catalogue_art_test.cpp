// The catalogue's art as the game finds it by name: every level's background (repeating without
// a seam, on its real pixels), preview and walls, every skin in every pose, every hand and every
// rope, so no ghost, boss or bought item falls back to another's pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "character/character_look.h"
#include "character/dynamic_hand.h"
#include "character/manual_alpha_shader_script.h"
#include "character/rope_thread_script.h"
#include "economy/ropes_data.h"
#include "platform/game_object.h"
#include "platform/image/image.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render_fixture.h"
#include "platform/resources/resources.h"
#include "race/camera_script.h"
#include "race/level_look.h"
#include "race_fixture.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

constexpr int kLevels = 17;
constexpr int kRetiredLevel = 6;
constexpr int kSkins = 11;  // skins and hands 0..10
constexpr int kRopes = RopesData::TOTAL_ROPES_COUNT;

int Difference(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Rows where the picture's last column does not run on into its first: the step across the
// repeat is much bigger than the steps beside it, as a cut-off shape or colour makes it.
int SeamRows(const Image& image) {
  int rows = 0;
  int w = image.width;
  for (int y = 0; y < image.height; ++y) {
    int across = Difference(image.pixel(w - 1, y), image.pixel(0, y));
    int beside = std::max(Difference(image.pixel(0, y), image.pixel(1, y)),
                          Difference(image.pixel(w - 2, y), image.pixel(w - 1, y)));
    if (across > 2 * beside + 30) ++rows;
  }
  return rows;
}

Image Painted(int w, int h, auto colour) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      int c = colour(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(c);
      p[3] = 255;
    }
  }
  return image;
}

TEST(CatalogueArt, TheSeamCheckTellsARepeatFromACut) {
  struct Case {
    const char* what;
    Image image;
    bool seam;
  };
  const Case cases[] = {
      {"even colour", Painted(64, 40, [](int, int) { return 120; }), false},
      {"a wave whole over the width",
       Painted(64, 40, [](int x, int) { return 128 + (x < 32 ? x : 64 - x) * 3; }), false},
      {"a ramp cut at the border", Painted(64, 40, [](int x, int) { return x * 4; }), true},
      {"a shape cut at the border",
       Painted(64, 40, [](int x, int y) { return x < 6 && y > 10 ? 250 : 60; }), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SeamRows(c.image) > 0, c.seam) << c.what;
}

TEST(CatalogueArt, EveryLevelsBackgroundRepeatsWithoutASeam) {
  RenderFixture f;
  Resources& res = f.app->resources();
  std::set<std::string> seen;
  for (int level = 1; level <= kLevels; ++level) {
    std::string name = GameData::LevelTextureAssetString(level);
    if (!seen.insert(name).second) continue;
    std::optional<Image> image = res.LoadImage(name);
    ASSERT_TRUE(image) << "level " << level << ": " << name;
    EXPECT_GE(image->width, 1024) << name << " is sharp at the race's zoom";
    // A shape's edge may meet the border exactly on a row or two; a seam runs down many.
    EXPECT_LE(SeamRows(*image), image->height / 200) << name;
  }
  EXPECT_EQ(seen.size(), 9u) << "the level table names nine backgrounds";
}

struct Box {
  Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
  void Add(Vec2 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
};

// The background as the race draws it, in the world: where the camera's parallax has put it.
Box DrawnBackground(GameObject& background) {
  Box box;
  const auto* mesh = background.GetComponent<MeshRenderer>();
  EXPECT_TRUE(mesh);
  if (!mesh) return box;
  for (Vec2 v : mesh->mesh.vertices)
    box.Add(background.transform().TransformPoint(v));
  return box;
}

// In every level the background's picture fills the view wherever the race or the map preview
// takes the camera, on any screen from 4:3 to 21:9, and the race sees all of its height: the
// sky at the level's roof, the ground at its floor, not a magnified slice of the middle.
TEST(CatalogueArt, EveryLevelsBackgroundFillsTheViewAndIsSeenWholeFromFloorToRoof) {
  for (int level = 2; level <= kLevels; ++level) {
    if (level == kRetiredLevel) continue;
    SCOPED_TRACE("level " + std::to_string(level));
    RaceRun run(level);
    run.Boot();
    GameScript& race = run.race();
    ASSERT_TRUE(race._camera_script && race._level_object);
    CameraScript& camera = *race._camera_script;
    GameObject* background = race._level_object->FindChild("Background");
    ASSERT_TRUE(background);
    Vec2 b1 = race._level_object->FindChild("Bound1")->transform().position().xy();
    Vec2 b2 = race._level_object->FindChild("Bound2")->transform().position().xy();
    Vec2 low{std::min(b1.x, b2.x), std::min(b1.y, b2.y)};
    Vec2 high{std::max(b1.x, b2.x), std::max(b1.y, b2.y)};
    float picture_height = 0.0f;
    // Where the top and bottom of the view fall on the picture at their highest and lowest, as
    // shares of its height from its bottom.
    float seen_top = -1e9f, seen_bottom = 1e9f;
    auto check_view = [&](float aspect, const char* what) {
      camera.UpdateBackgroundPosition();
      Box drawn = DrawnBackground(*background);
      Vec2 c = camera.transform().position().xy();
      float z = camera._orthographic_size;
      // Within float rounding of the view's edge.
      Vec2 half = Vec2{z * aspect, z} - Vec2{0.01f, 0.01f};
      bool covered = drawn.low.x <= c.x - half.x && drawn.high.x >= c.x + half.x &&
                     drawn.low.y <= c.y - half.y && drawn.high.y >= c.y + half.y;
      EXPECT_TRUE(covered) << what << " at " << c.x << ", " << c.y << " zoom " << z << " aspect "
                           << aspect << ": the picture spans " << drawn.low.x << ".."
                           << drawn.high.x << ", " << drawn.low.y << ".." << drawn.high.y;
      return drawn;
    };
    for (float aspect : {4.0f / 3.0f, 16.0f / 9.0f, 21.0f / 9.0f}) {
      camera._aspect = aspect;
      // The race: the camera within its follow window of a character anywhere in the bounds.
      for (float zoom : {CameraScript::CAMERA_MIN_ZOON, CameraScript::CAMERA_MAX_ZOON}) {
        camera._orthographic_size = zoom;
        for (float x : {low.x + CameraScript::MIN_X, high.x + CameraScript::MAX_X}) {
          for (float y : {low.y + CameraScript::MIN_Y, high.y + CameraScript::MAX_Y}) {
            camera.MoveTo({x, y});
            Box drawn = check_view(aspect, "racing");
            picture_height = drawn.high.y - drawn.low.y;
            seen_top = std::max(seen_top, (y + zoom - drawn.low.y) / picture_height);
            seen_bottom = std::min(seen_bottom, (y - zoom - drawn.low.y) / picture_height);
          }
        }
      }
      // The map preview, sweeping over the bounds.
      race.InitPreviewCamera();
      for (int i = 0; i < 2 * GameScript::PREVIEW_MAP_SECONDS * 60; i += 20) {
        for (int k = 0; k < 20; ++k)
          race.MapPreviewUpdate();
        check_view(aspect, "previewing");
      }
    }
    EXPECT_GT(picture_height, 0.0f);
    // A little of the picture may stay out of sight at the very top or bottom, not more.
    EXPECT_GE(seen_top, 0.9f) << "the sky at the top of the picture is never seen";
    EXPECT_LE(seen_bottom, 0.1f) << "the picture's ground is never seen";
  }
}

TEST(CatalogueArt, EveryLevelHasItsPreviewAndItsBackgroundsWalls) {
  RenderFixture f;
  Resources& res = f.app->resources();
  std::set<std::string> fills;
  std::set<std::string> backgrounds;
  for (int level = 1; level <= kLevels; ++level) {
    if (level == kRetiredLevel) continue;  // it never opens, so no card ever shows it
    std::string preview = GameData::LevelPreviewAssetString(level);
    auto picture = res.LoadSprite(preview);
    ASSERT_TRUE(picture) << "level " << level << ": " << preview;
    EXPECT_NEAR(static_cast<float>(picture->texture->width()) / picture->texture->height(),
                16.0f / 9.0f, 0.01f)
        << preview;
    const LevelTheme& theme = ThemeForLevel(level);
    for (const std::string& wall : {theme.fill, theme.top, theme.rim})
      EXPECT_TRUE(res.LoadTexture(wall)) << "level " << level << ": " << wall;
    std::string background = GameData::LevelTextureAssetString(level);
    backgrounds.insert(background);
    fills.insert(ThemeForBackground(background).fill);
  }
  EXPECT_EQ(fills.size(), backgrounds.size()) << "each background has walls of its own";
  // Levels that share a background are set somewhere else each: every rated level has walls
  // of its own.
  std::map<std::string, int> walls_of;
  for (int level = 2; level <= kLevels; ++level) {
    if (level == kRetiredLevel) continue;
    auto [at, fresh] = walls_of.emplace(ThemeForLevel(level).fill, level);
    EXPECT_TRUE(fresh) << "levels " << at->second << " and " << level << " share " << at->first;
  }
  // The time-trial list shows every rated level's card side by side: each its own picture.
  std::map<std::string, int> preview_of;
  for (int level = 2; level <= kLevels; ++level) {
    if (level == kRetiredLevel) continue;
    auto [at, fresh] = preview_of.emplace(GameData::LevelPreviewAssetString(level), level);
    EXPECT_TRUE(fresh) << "levels " << at->second << " and " << level << " share " << at->first;
  }
}

TEST(CatalogueArt, EverySkinHandAndRopeIsDrawnAsItself) {
  RenderFixture f;
  Resources& res = f.app->resources();
  const char* poses[] = {"idle", "walk", "fly", "rope"};
  for (int skin = 0; skin < kSkins; ++skin) {
    EXPECT_EQ(character_look::IdlePicture(res, skin),
              "character" + std::to_string(skin) + "/idle/animation1");
    // Every picture of the base skin's animations has this skin's own.
    for (const auto& [base, own] : character_look::SpriteOverrides(res, skin)) {
      EXPECT_NE(own.find("character" + std::to_string(skin) + "/"), std::string::npos)
          << base << " -> " << own;
      for (const char* pose : poses) {
        if (base.find(std::string("/") + pose + "/") != std::string::npos) {
          EXPECT_NE(own.find(std::string("/") + pose + "/"), std::string::npos) << own;
        }
      }
    }
  }
  for (int hand = 0; hand < kSkins; ++hand) {
    std::string n = std::to_string(DynamicHand::HandPicture(hand));
    EXPECT_TRUE(res.LoadTexture("Hands/hands" + n)) << hand;
    EXPECT_TRUE(res.LoadMaterial("Hands/Hand" + n + "Material")) << hand;
    EXPECT_TRUE(res.LoadMaterial("Hands/Hand" + n + "MaterialUnlit")) << hand;
  }
  for (int rope = 0; rope < kRopes; ++rope) {
    auto texture = res.LoadTexture(RopesData::RopeTextureAsset(rope));
    ASSERT_TRUE(texture) << rope;
    // One repeat of the picture covers 31.25 units of rope: it has to be tall to stay sharp.
    EXPECT_GE(texture->height(), 1024) << rope;
    EXPECT_TRUE(res.LoadSprite(RopesData::RopeEndAsset(rope))) << rope;
    EXPECT_TRUE(res.LoadSprite(RopesData::RopeDisplayAsset(rope))) << rope;
  }
}

// The player races in the rope, skin and hands chosen in the menus: the rope's own texture on
// its segments and its own hook at the end, one of the skin's own pictures on the body and the
// hand's own material on both arms, for every rope and every skin and hand number.
TEST(CatalogueArt, ThePlayerRacesInTheChosenRopeSkinAndHands) {
  for (int k = 0; k < kRopes; ++k) {
    int rope = k, skin = k % kSkins, hand = (k + 5) % kSkins;
    SCOPED_TRACE("rope " + std::to_string(rope) + ", skin " + std::to_string(skin) + ", hand " +
                 std::to_string(hand));
    RaceRun run(2);
    run.app->prefs().SetInt(PrefKeys::RopeLevel(rope), 1);  // owned: it could be chosen
    run.app->prefs().SetInt(PrefKeys::CURRENT_ROPE, rope);
    // Owned too: a selection the player does not own is put back at start-up.
    run.app->prefs().SetInt(PrefKeys::Skin(skin), 1);
    run.app->prefs().SetInt(PrefKeys::Hand(hand), 1);
    run.app->prefs().SetInt(PrefKeys::CURRENT_SKIN, skin);
    run.app->prefs().SetInt(PrefKeys::CURRENT_HAND, hand);
    run.Boot();
    GameScript& race = run.race();
    Resources& res = run.app->resources();
    auto rope_picture = res.LoadTexture(RopesData::RopeTextureAsset(rope));
    ASSERT_FALSE(race._rope_threads_script.empty());
    EXPECT_EQ(race._rope_threads_script[0]
                  ->_sprite_object->GetComponent<ManualAlphaShaderScript>()
                  ->_texture,
              rope_picture);
    ASSERT_TRUE(race._rope_end);
    auto* hook = race._rope_end->GetComponent<SpriteRenderer>();
    auto hook_picture = res.LoadSprite(RopesData::RopeEndAsset(rope));
    ASSERT_TRUE(hook && hook->sprite && hook_picture);
    EXPECT_EQ(hook->sprite->texture, hook_picture->texture);
    auto* body = race._character_animation_object->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(body && body->sprite);
    // One of the skin's own pictures, whatever pose the character is in by now.
    bool own = false;
    for (const char* pose : {"idle", "walk", "fly", "rope"}) {
      for (int frame = 1; frame <= 8; ++frame) {
        auto p = res.LoadSprite("character" + std::to_string(skin) + "/" + pose + "/animation" +
                                std::to_string(frame));
        own = own || (p && p->texture == body->sprite->texture);
      }
    }
    EXPECT_TRUE(own) << "the body wears skin " << skin;
    auto arm = res.LoadMaterial("Hands/Hand" + std::to_string(DynamicHand::HandPicture(hand)) +
                                "MaterialUnlit");
    for (GameObject* h : {race._hand1, race._hand2}) {
      ASSERT_TRUE(h);
      auto* mesh = h->GetComponent<DynamicHand>()->mesh_renderer();
      ASSERT_TRUE(mesh);
      EXPECT_EQ(mesh->material, arm);
    }
  }
}

// A fill repeats both ways: a see-through pixel would show the sky through every repeat. Each
// fill drawn over magenta fills the frame without a trace of it.
TEST(CatalogueArt, EveryWallFillIsOpaque) {
  RenderFixture f(256, 256);
  f.camera->orthographic_size = 1.28f;  // one 256-pixel tile, pixel for pixel
  f.camera->background_color = Color::Bytes(255, 0, 255);
  auto& drawn = f.scene().CreateObject("fill").AddComponent<SpriteRenderer>();
  std::set<std::string> seen;
  for (int level = 1; level <= kLevels; ++level) {
    const LevelTheme& theme = ThemeForLevel(level);
    if (!seen.insert(theme.fill).second) continue;
    auto texture = f.app->resources().LoadTexture(theme.fill);
    ASSERT_TRUE(texture) << theme.fill;
    drawn.sprite = Sprite::Create(texture);
    Image frame = f.Frame();
    int magenta = 0;
    // The outermost pixels may catch the clear colour at the tile's very edge.
    for (int y = 1; y + 1 < frame.height; ++y) {
      for (int x = 1; x + 1 < frame.width; ++x) {
        const std::uint8_t* p = frame.pixel(x, y);
        magenta += p[0] > 200 && p[1] < 60 && p[2] > 200;
      }
    }
    EXPECT_EQ(magenta, 0) << theme.fill;
  }
}

// Each skin's still picture, drawn on the software renderer: no two alike.
TEST(CatalogueArt, NoTwoSkinsLookAlike) {
  RenderFixture f(160, 160);
  f.camera->orthographic_size = 0.8f;
  auto& drawn = f.scene().CreateObject("skin").AddComponent<SpriteRenderer>();
  std::vector<Image> frames;
  for (int skin = 0; skin < kSkins; ++skin) {
    drawn.sprite =
        f.app->resources().LoadSprite(character_look::IdlePicture(f.app->resources(), skin));
    ASSERT_TRUE(drawn.sprite) << skin;
    frames.push_back(f.Frame());
  }
  for (int a = 0; a < kSkins; ++a) {
    for (int b = a + 1; b < kSkins; ++b) {
      long total = 0;
      const Image& x = frames[static_cast<std::size_t>(a)];
      const Image& y = frames[static_cast<std::size_t>(b)];
      for (int py = 0; py < x.height; ++py)
        for (int px = 0; px < x.width; ++px)
          total += Difference(x.pixel(px, py), y.pixel(px, py));
      double mean = static_cast<double>(total) / (x.width * x.height);
      EXPECT_GT(mean, 20.0) << "skins " << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
