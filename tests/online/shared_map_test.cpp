// A map made in one player's editor, shared through the real server on loopback, opened from its
// link by a second profile and raced; what the server and the game refuse on the way.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include "maps/create_map_menu_script.h"
#include "maps/quarlet_file.h"
#include "online/online_game.h"
#include "platform/files.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_codec.h"
#include "platform/net/dynamic_links.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "support/test_maps.h"

namespace vantrel::testing {
namespace {

// Real seconds a step may take on a machine loaded by parallel tests; each wait ends as soon as
// its condition holds.
constexpr double PATIENCE = 60.0;

bool SignedIn(OnlineGame& game) {
  return game.Until([&] { return game.g()._backend_state == GameData::BackendState::Ready; },
                    PATIENCE);
}

// The game's own link behind a short link's landing page.
std::string GameLinkBehind(const TestBackend& backend, const std::string& short_link) {
  httplib::Client web(backend.url());
  auto page = web.Get(short_link.substr(backend.url().size()));
  if (!page || page->status != 200) return {};
  std::smatch m;
  if (!std::regex_search(page->body, m, std::regex("vantrel://[^\"<]+"))) return {};
  return std::regex_replace(m.str(), std::regex("&amp;"), "&");
}

// A second profile that has accepted the privacy policy and is signed in.
struct Receiver {
  OnlineGame game;
  explicit Receiver(const TestBackend& backend) : game(backend.url()) {
    // A player who has raced before: the first start's tutorial does not come first.
    game.g().app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    game.g().app().prefs().SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    EXPECT_TRUE(SignedIn(game));
  }
  bool Racing() {
    return game.game.app().scenes().active_scene().name() == "MainScene" &&
           GameScript::_game_script != nullptr;
  }
};

TEST(SharedMaps, AMapSharedFromTheEditorIsRacedFromItsLinkByAnotherPlayer) {
  TestBackend backend;
  std::string link;
  map_editor::Handles placed;
  TempDir ann_dir;
  {
    OnlineGame ann(backend.url(), {}, 1.0 / 60.0, ann_dir.path(), "CreateMapScene");
    ASSERT_TRUE(SignedIn(ann));
    std::filesystem::path picture = ann.game.data_dir() / "drawing.png";
    ASSERT_TRUE(Files::WriteAllBytes(picture, *PngCodec::Encode(*TestMapPicture())));
    ann.g().app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    ann.game.app().system().HandOverFile(picture);
    ASSERT_TRUE(ann.Until(
        [] {
          auto* e = CreateMapMenuScript::_create_map_menu;
          return e && e->_map_selected && !e->busy();
        },
        PATIENCE));
    CreateMapMenuScript& editor = *CreateMapMenuScript::_create_map_menu;
    // Moved off the defaults, so the second player's race shows these placements.
    editor._handles[map_editor::CHARACTER] += Vec2{1.0f, 0.5f};
    editor.UpdateObjects();
    placed = editor._handles;
    editor.ShareMapButtonClicked();
    ASSERT_TRUE(ann.Until([&] { return !editor._share_link.empty(); }, PATIENCE));
    link = editor._share_link;
    EXPECT_EQ(ann.game.app().system().clipboard(), link) << "the link is at hand to paste";
    EXPECT_EQ(link.rfind(backend.url(), 0), 0u) << link;
    // Shared twice, the same map is stored once under the same name.
    std::string first = link;
    editor._share_link.clear();
    editor.ShareMapButtonClicked();
    ASSERT_TRUE(ann.Until([&] { return !editor._share_link.empty(); }, PATIENCE));
    EXPECT_EQ(GameLinkBehind(backend, editor._share_link), GameLinkBehind(backend, first));
  }
  std::string game_link = GameLinkBehind(backend, link);
  ASSERT_NE(game_link.find("map=M_"), std::string::npos) << game_link;

  {
    Receiver bob(backend);
    LogCapture log;
    bob.game.game.app().received_links().Receive(game_link);
    ASSERT_TRUE(bob.game.Until([&] { return bob.Racing(); }, PATIENCE))
        << log.Contains("shared map");
    GameData& g = bob.game.g();
    EXPECT_TRUE(g._user_map);
    EXPECT_EQ(g._game_mode, GameData::GameMode::TimeTrial);
    std::filesystem::path file = bob.game.game.data_dir() / GameData::SHARED_MAP_NAME;
    EXPECT_EQ(g._user_map_path, file.string());
    QuarletMapData map;
    ASSERT_TRUE(QuarletFile::LoadPNG(file, map));
    EXPECT_EQ(map.player_start, placed[map_editor::CHARACTER]);
    EXPECT_EQ(map.level_end_p1, placed[map_editor::LEVEL_END_P2]);
    EXPECT_EQ(map.level_end_p2, placed[map_editor::LEVEL_END_P4]);
  }

  // Without the server, the saved file itself carries the map: handed to a third player's game
  // (sent by mail, dropped on the window), it is raced as it is.
  OnlineGame cy("offline");
  cy.g().app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  cy.g().app().prefs().SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
  cy.game.app().system().HandOverFile(ann_dir.path() / CreateMapMenuScript::CUSTOM_MAP_NAME);
  cy.g().InitImageIntent(true);
  ASSERT_TRUE(cy.Until(
      [&] {
        return cy.game.app().scenes().active_scene().name() == "MainScene" && cy.g()._user_map;
      },
      PATIENCE));
  QuarletMapData received;
  ASSERT_TRUE(QuarletFile::LoadPNG(cy.g()._user_map_path, received));
  EXPECT_EQ(received.player_start, placed[map_editor::CHARACTER]);
}

TEST(SharedMaps, WhatIsNotAMapIsRefusedByTheServerOrByTheGame) {
  TestBackend backend;
  std::string picture = *PngCodec::Encode(*TestMapPicture());
  // A picture whose record chunk is intact but says nothing a map says.
  std::string fake = *PngChunks::InsertBeforeIend(
      picture, PngChunks::Make(QuarletFile::CHUNK_TYPE, "twelve bytes"));
  Receiver bob(backend);
  auto store = [&](const std::string& name, std::string bytes) {
    auto result = std::make_shared<std::optional<StorageResult>>();
    bob.game.server()._storage_reference.Child("maps").Child(name).PutBytesAsync(
        std::move(bytes), [result](StorageResult r) { *result = std::move(r); });
    EXPECT_TRUE(bob.game.Until([&] { return result->has_value(); }, PATIENCE));
    return result->value_or(StorageResult{}).ok;
  };
  EXPECT_FALSE(store("plain.png", picture)) << "a picture without a map record";
  EXPECT_FALSE(store("text.png", "just some text"));
  ASSERT_TRUE(store("fake.png", fake));

  struct Case {
    const char* name;
    const char* told;
  } cases[] = {
      {"fake.png", "the file is not a map"},
      {"gone.png", "it is no longer on the server"},
      {"..%2Fsecrets", "the link names no map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    bob.game.g().OnDynamicLink(std::string("vantrel://vantrel.example/index.html?map=") + c.name);
    EXPECT_TRUE(bob.game.Until([&] { return log.Contains(c.told); }, PATIENCE));
    bob.game.game.Frames(5);
    EXPECT_FALSE(bob.Racing());
    EXPECT_FALSE(Files::Exists(bob.game.game.data_dir() / GameData::SHARED_MAP_NAME));
  }
}

}  // namespace
}  // namespace vantrel::testing
