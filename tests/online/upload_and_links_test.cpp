// Runs published and raced by another player, shared-run and friendship links, and the seed of
// a fresh embedded backend: whole games on a real server on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>

#include "build_paths.h"
#include "online/get_replays.h"
#include "online/online_game.h"
#include "race/race_fixture.h"
#include "race/replay_object_script.h"
#include "replays/replays.h"
#include "server/ghost_seed.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

using Mode = GameData::GameMode;

std::string Level2Script() {
  std::string error;
  auto text = Files::ReadAllBytes(SourcePath("tests/race/inputs/level2.txt"), &error);
  EXPECT_TRUE(text) << error;
  return text.value_or("");
}

// Frames until the condition holds or `seconds` of real time have passed.
bool Until(RaceRun& run, const std::function<bool()>& condition, double seconds = 10.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    run.Frames(1);
  }
  return true;
}

// A rated race of level 2 by a player of this name on the shared server, played to the podium.
struct RatedRace {
  RaceRun run;
  RatedRace(TestBackend& backend, const std::filesystem::path& dir, const std::string& name)
      : run(2, Level2Script(), Mode::Multiplayer, dir, false, backend.url()) {
    run.app->prefs().SetString(PrefKeys::PLAYER_NAME, name);
  }
  GameData& g() { return *GameData::game_data; }
  void ToPodium() {
    run.UntilStarted();
    for (int i = 0; i < 3000 && !run.race()._reached_podium; ++i)
      run.Frames(1);
    ASSERT_TRUE(run.race()._reached_podium);
  }
};

TEST(UploadAndRace, TheFirstPlayersRatedRunIsUploadedAndTheSecondRacesItAsAGhost) {
  TestBackend backend;
  TempDir ann_dir, bob_dir;
  std::string file_name;
  {
    LogCapture log;
    RatedRace ann(backend, ann_dir.path(), "Ann");
    ann.ToPodium();
    EXPECT_EQ(ann.run.race()._opponents, 0) << "an empty world";
    ASSERT_TRUE(Until(ann.run, [&] { return log.Contains("Uploading done"); }));
    EXPECT_TRUE(log.Contains("Upload Replay = True"));
    EXPECT_TRUE(log.Contains("Database updated"));
    nlohmann::json runs = backend.Get("replays/level2");
    ASSERT_TRUE(runs.is_object() && runs.size() == 1u) << runs.dump();
    const nlohmann::json& record = runs.begin().value();
    file_name = runs.begin().key();
    EXPECT_EQ(record["player_name"], "Ann");
    EXPECT_EQ(record["file_name"], file_name);
    EXPECT_EQ(record["level"], 2);
    EXPECT_GT(record["number_of_frames"].get<int>(), 100);
    EXPECT_EQ(record["elo_rating"], ann.run.app->prefs().GetInt(PrefKeys::ELO_RATING, 0));
    EXPECT_EQ(ann.g()._uploading_state, GameData::UploadState::Ready);

    // The same player's next run in that rating band is not uploaded again.
    LogCapture again;
    ann.g().StartRoutine(ann.g().UploadReplay(Mode::Multiplayer), "UploadReplay");
    ASSERT_TRUE(Until(ann.run, [&] { return again.Contains("Upload Replay = "); }));
    EXPECT_TRUE(again.Contains("Upload Replay = False"));
    EXPECT_EQ(backend.Get("replays/level2").size(), 1u);
  }
  {
    RatedRace bob(backend, bob_dir.path(), "Bob");
    bob.run.UntilStarted();
    GameScript& race = bob.run.race();
    ASSERT_EQ(race._opponents, 1);
    auto* ghost = dynamic_cast<ReplayObjectScript*>(race._replays->_replay_objects_scripts[0]);
    ASSERT_TRUE(ghost && ghost->_initialized);
    EXPECT_EQ(ghost->_replay_data->_player_name, "Ann");
  }
}

// The server goes away after the start: the race is run to its podium all the same, and the
// upload is given up with its log line.
TEST(UploadAndRace, AServerStoppedMidRaceLeavesTheRaceAndGivesUpTheUpload) {
  TestBackend backend;
  TempDir dir;
  LogCapture log;
  RatedRace ann(backend, dir.path(), "Ann");
  ann.run.UntilStarted();
  backend.Stop();
  ann.ToPodium();
  EXPECT_TRUE(ann.run.race()._game_ended);
  ASSERT_TRUE(Until(ann.run, [&] { return log.Contains("Upload Replay = "); }));
  EXPECT_TRUE(log.Contains("Upload Replay = False"));
  EXPECT_FALSE(log.Contains("Started uploading"));
  EXPECT_NE(ann.g()._uploading_state, GameData::UploadState::Uploading);
}

TEST(UploadAndRace, ASharedRunOpensFromItsLandingPageLinkAndIsRaced) {
  TestBackend backend;
  TempDir ann_dir;
  std::string game_link;
  {
    LogCapture log;
    RatedRace ann(backend, ann_dir.path(), "Ann");
    ann.ToPodium();
    GameData& g = ann.g();
    // One upload at a time: the rated one first.
    ASSERT_TRUE(Until(ann.run, [&] { return log.Contains("Uploading done"); }));
    g._share_upload_success = false;
    g.StartRoutine(g.UploadReplay(Mode::SharedRun), "UploadReplay");
    ASSERT_TRUE(Until(ann.run, [&] { return g._share_upload_success; }));
    // The landing page of the short link offers the game's own link.
    httplib::Client web(backend.url());
    std::string path = g._share_upload_link.substr(backend.url().size());
    auto page = web.Get(path);
    ASSERT_TRUE(page && page->status == 200) << g._share_upload_link;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page->body, m, std::regex("vantrel://[^\"<]+")));
    game_link = std::regex_replace(m.str(), std::regex("&amp;"), "&");
    EXPECT_NE(game_link.find("level=2"), std::string::npos) << game_link;
  }
  LogCapture log;
  OnlineGame bob(backend.url(), {}, 1.0 / 60.0);
  bob.g().app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  bob.game.app().received_links().Receive(game_link);
  // The race opens with the run as its one ghost, and waits on "Ready" for the player.
  auto loaded_ghost = []() -> ReplayObjectScript* {
    GameScript* race = GameScript::_game_script;
    if (!race || race->_opponents != 1 || !race->_replays) return nullptr;
    auto* ghost = dynamic_cast<ReplayObjectScript*>(race->_replays->_replay_objects_scripts[0]);
    return ghost && ghost->_initialized ? ghost : nullptr;
  };
  ASSERT_TRUE(bob.Until([&] { return loaded_ghost() != nullptr; }, 20.0))
      << log.Contains("Trying to load shared run");
  EXPECT_EQ(bob.g()._game_mode, Mode::SharedRun);
  EXPECT_EQ(bob.g()._level, 2);
  EXPECT_TRUE(log.Contains("Shared replay downloaded"));
  EXPECT_EQ(loaded_ghost()->_replay_data->_player_name, "Ann");
}

TEST(Links, AFriendshipIsWrittenBothWaysAndNeverWithOneself) {
  TestBackend backend;
  std::string ann_uid;
  {
    OnlineGame ann(backend.url());
    ASSERT_TRUE(ann.SignedIn());
    ann_uid = ann.g().UserID();
    // A friendship link names a player with a profile, pushed once he is signed in.
    ASSERT_TRUE(
        ann.Until([&] { return !backend.Get("users/" + ann_uid + "/user_data").is_null(); }));
  }
  LogCapture log;
  OnlineGame bob(backend.url());
  ASSERT_TRUE(bob.SignedIn());
  std::string bob_uid = bob.g().UserID();
  bob.g().OnDynamicLink("vantrel://vantrel.example/index.html?user_id=" + bob_uid);
  bob.g().OnDynamicLink("vantrel://vantrel.example/index.html?user_id=" + ann_uid);
  ASSERT_TRUE(bob.Until([&] { return log.Count("MakeFriends Database updated") == 2; }));
  EXPECT_TRUE(backend.Get("users/" + ann_uid + "/friends/" + bob_uid).contains("time"));
  EXPECT_TRUE(backend.Get("users/" + bob_uid + "/friends/" + ann_uid).contains("time"));
  EXPECT_TRUE(backend.Get("users/" + bob_uid + "/friends/" + bob_uid).is_null());
  // A link naming nobody is refused with its reason, and writes nothing.
  bob.g().OnDynamicLink("vantrel://vantrel.example/index.html?user_id=nobody");
  ASSERT_TRUE(bob.Until([&] { return log.Contains("Friendship link names no player"); }));
  EXPECT_TRUE(backend.Get("users/" + bob_uid + "/friends/nobody").is_null());

  // An invitation is kept once, never one's own; a shared run waits for the privacy consent.
  PreferenceStore& prefs = bob.g().app().prefs();
  prefs.SetString(PrefKeys::PLID, "me");
  bob.g().OnDynamicLink("https://x/index.html?player_id=me&player_name=Me");
  EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITED_BY_ID));
  bob.g().OnDynamicLink("https://x/index.html?player_id=p1&player_name=Ann%20B");
  bob.g().OnDynamicLink("https://x/index.html?player_id=p2&player_name=Cy");
  EXPECT_EQ(prefs.GetString(PrefKeys::INVITED_BY_NAME), "Ann B");
  bob.g().OnDynamicLink("https://x/index.html?replay=R_x&level=2&user_id=" + ann_uid);
  EXPECT_TRUE(log.Contains("WaitForSharedRun failed because TOS"));
  EXPECT_EQ(log.Count("MakeFriends Database updated"), 2) << "a shared run link only";
}

TEST(Seed, AFreshEmbeddedBackendGetsTheGhostRunsOnceAndTheSearchFindsFive) {
  TempDir dir;
  {
    LogCapture log;
    // Away from the menu, whose own search for the next level would answer first.
    OnlineGame o("embedded", {}, 1.0 / 60.0, dir.path(), OnlineGame::QUIET_SCENE);
    ASSERT_TRUE(o.SignedIn()) << o.g()._backend_error_string;
    std::string error;
    std::vector<server::SeedRun> seed = server::ReadSeedManifest(
        std::filesystem::path(VANTREL_BUILD_ASSETS_DIR) / "seed/seed_runs.json", &error);
    ASSERT_FALSE(seed.empty()) << error;
    EXPECT_TRUE(log.Contains("Stored the seed of " + std::to_string(seed.size()) + " ghost runs"));
    // A new player named like one of the runners (names come from the same list) never races
    // himself, and still meets a full field.
    auto runner =
        std::find_if(seed.begin(), seed.end(), [](const auto& r) { return r.level == 2; });
    ASSERT_NE(runner, seed.end());
    o.g()._player_name = runner->record["player_name"].get<std::string>();
    GetReplays& fetch = *o.g()._get_replays;
    o.g()._level = 2;  // the first rated level
    fetch.StartGetReplays(Mode::Multiplayer);
    ASSERT_TRUE(o.Until([&] { return fetch._state == GetReplays::GetReplaysState::Done; }));
    EXPECT_EQ(fetch._opponents, GetReplays::OPPONENTS_WANTED);
  }
  LogCapture log;
  OnlineGame o("embedded", {}, 1.0 / 60.0, dir.path());
  ASSERT_TRUE(o.SignedIn());
  EXPECT_FALSE(log.Contains("Stored the seed")) << "a world with runs is left as it is";
}

}  // namespace
}  // namespace vantrel::testing
