// The local replay folder, the best times read from it, and the race scene's ghost slots.
#include "replays/replays.h"

#include <gtest/gtest.h>

#include <set>

#include "economy/ropes_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "replays/replay_bytes.h"
#include "replays/replay_data.h"
#include "replays/replay_game.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Writes small replay files into the data folder and checks what is made of them: best times, the
// ghosts of a time trial, and the slots that show ghosts in the race scene. BestRun builds a
// one-frame run whose time is what matters, and the tests store it under the paths that Replays
// gives. A best time of 0 means no usable run, so a search for the smallest time has to leave
// zeros out.
std::string BestRun(float time) {
  Bytes b = Head(1, 20, time);
  b.U8({3}).Raw("Ann");
  return Tail(b).Frame(0, 0, 0, FACING).s;
}

TEST(ReplaysStore, PathsLieInTheReplaysFolderOfTheDataFolder) {
  ReplayGame game;
  auto folder = game.dir() / "replays";
  EXPECT_EQ(Replays::ReplaysDirPath(), folder.string());
  // The level comes first, then the rope: the fixed beginning BestV2 is followed by 12, an
  // underscore and 3.
  EXPECT_EQ(Replays::BestReplayPath(12, 3), (folder / "BestV212_3.dat").string());
  EXPECT_EQ(Replays::TempPath(), (folder / "ReplayTmp.dat").string());
  EXPECT_EQ(Replays::OpponentPath(0), (folder / "Opponent0.dat").string());
  EXPECT_EQ(Replays::OpponentPath(14), (folder / "Opponent14.dat").string());
}

TEST(ReplaysStore, BestTimesComeFromValidStoredRunsOnly) {
  ReplayGame game;
  struct Case {
    const char* label;
    std::string file;
    float time;
  };
  // The head fills the first 20 bytes, so a new head plus valid.substr(20) differs from the good
  // file only in the field under test. Cutting after 18 bytes leaves the head incomplete.
  std::string valid = BestRun(41.5f);
  const std::vector<Case> cases{
      {"a stored run", valid, 41.5f},
      {"version 4", Head(1, 20, 41.5f, 0x1337C0DE, 4).s + valid.substr(20), 0},
      {"version 6", Head(1, 20, 41.5f, 0x1337C0DE, 6).s + valid.substr(20), 0},
      {"wrong magic", Head(1, 20, 41.5f, 7).s + valid.substr(20), 0},
      {"cut before the time", valid.substr(0, 18), 0},
      {"a time no run can have", BestRun(-3.0f), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases overwrite one path, so the time has to be read from the file anew; a remembered
    // 41.5 would fail the second case.
    WriteFile(Replays::BestReplayPath(5, 1), c.file);
    EXPECT_EQ(ReplayData::GetRopeBestTime(5, 1), c.time);
  }
  EXPECT_EQ(ReplayData::GetRopeBestTime(5, 2), 0.0f) << "no file";
}

TEST(ReplaysStore, TheTotalBestTimeIsTheBestOverOwnedRopes) {
  ReplayGame game;
  PreferenceStore& prefs = game.g().app().prefs();
  // Rope 0 is owned from the start; rope 2 by its level, rope 4 by a token; rope 7 is not.
  prefs.SetInt(PrefKeys::RopeLevel(2), 3);
  RopesData::SetRopeTokens(prefs, 4, 1);
  EXPECT_EQ(ReplayData::GetTotalBestTime(9), 0.0f) << "no stored runs";
  WriteFile(Replays::BestReplayPath(9, 0), BestRun(50.0f));
  WriteFile(Replays::BestReplayPath(9, 2), BestRun(40.0f));
  WriteFile(Replays::BestReplayPath(9, 4), Head(1, 20, 10.0f, 0x1337C0DE, 6).s);  // unreadable
  WriteFile(Replays::BestReplayPath(9, 7), BestRun(5.0f));
  WriteFile(Replays::BestReplayPath(8, 2), BestRun(1.0f));  // another level
  // Ropes 0 and 2 offer 50 and 40, and the smaller wins. Rope 4's unreadable run must be skipped
  // and not taken as 0, rope 7's time of 5 is not owned, and the time of 1 belongs to level 8.
  EXPECT_EQ(ReplayData::GetTotalBestTime(9), 40.0f);
}

TEST(ReplaysStore, ATimeTrialRacesAtMostFiveOwnedBestRunsInRandomOrder) {
  ReplayGame game;
  PreferenceStore& prefs = game.g().app().prefs();
  EXPECT_TRUE(Replays::TimeTrialGhostRopes(4).empty()) << "no stored runs: no ghosts";
  for (int rope = 0; rope < 8; ++rope) {
    if (rope != 5) prefs.SetInt(PrefKeys::RopeLevel(rope), 1);  // seven owned ropes
    WriteFile(Replays::BestReplayPath(4, rope), BestRun(30.0f + static_cast<float>(rope)));
  }
  std::set<int> seen;
  // Each draw leaves out two of the seven owned ropes. If all are equally likely, a given rope is
  // missing from all 50 draws with a chance of (2/7)^50, about 10^-27, so the check on seen does
  // not fail by bad luck.
  for (int draw = 0; draw < 50; ++draw) {
    std::vector<int> ropes = Replays::TimeTrialGhostRopes(4);
    ASSERT_EQ(ropes.size(), 5u);
    std::set<int> distinct(ropes.begin(), ropes.end());
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_FALSE(distinct.count(5)) << "rope 5 is not owned";
    seen.insert(ropes.begin(), ropes.end());
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 6, 7})) << "every owned rope gets its turn";
}

class ReplaySlots : public ::testing::Test {
 protected:
  ReplaySlots() {
    Scene& scene = game.game.app().scenes().active_scene();
    GameObject& root = scene.CreateObject("Replays");
    // The root is activated only once its children and the Replays component are in place, so the
    // component starts with its slots already there. Podium sits among them to show that other
    // children are not counted.
    root.SetActive(false);
    for (const char* name : {"Replay0", "Replay1", "Podium", "Replay2"})
      root.CreateChild(name).SetActive(false);
    replays = &root.AddComponent<Replays>();
    root.SetActive(true);
  }
  // The result of FindChild is dereferenced, so i must be a slot made above, 0 to 2.
  GameObject& slot(int i) {
    return *replays->game_object().FindChild("Replay" + std::to_string(i));
  }

  ReplayGame game;
  // Belongs to the scene object and must not be used once that object is destroyed.
  Replays* replays = nullptr;
};

TEST_F(ReplaySlots, TheSceneHasOneSlotPerReplayChild) {
  EXPECT_EQ(Replays::_replays, replays);
  EXPECT_EQ(replays->slot_count(), 3);
  EXPECT_EQ(replays->CheckPlace(5.0f), 1) << "no ghosts: first";
  game.game.app().scenes().Destroy(replays->game_object());
  game.game.Frames(1);
  EXPECT_EQ(Replays::_replays, nullptr);
}

TEST_F(ReplaySlots, AddingARunActivatesItsSlotAndResetDeactivatesIt) {
  WriteFile(Replays::OpponentPath(1), BestRun(30.0f));
  LogCapture log;
  // No file: nothing changes.
  replays->StartRoutine(replays->AddReplay(Replays::OpponentPath(0), 0, false));
  EXPECT_EQ(replays->_replay_objects[0], nullptr);
  EXPECT_FALSE(slot(0).active_self());
  // A file: the slot is taken and shown (this scene's slots carry no ghost to load it).
  replays->StartRoutine(replays->AddReplay(Replays::OpponentPath(1), 1, false));
  // No frame has run since the call, so StartRoutine itself carries the routine as far as taking
  // the slot.
  EXPECT_EQ(replays->_replay_objects[1], &slot(1));
  EXPECT_TRUE(slot(1).active_self());
  EXPECT_EQ(replays->_replay_objects_scripts[1], nullptr);
  EXPECT_TRUE(log.Contains("No ghost on Replay1"));
  // A slot the scene does not have.
  replays->StartRoutine(replays->AddReplay(Replays::OpponentPath(1), 7, false));
  EXPECT_TRUE(log.Contains("No ghost slot Replay7"));

  replays->Reset();
  EXPECT_FALSE(slot(1).active_self());
  EXPECT_EQ(replays->CheckPlace(0.0f), 1);
}

TEST(ReplaysStore, ThePlaceCountsGhostsAheadOrLevelWithThePlayer) {
  struct Case {
    float player;
    std::vector<float> ghosts;
    int place;
  };
  // A smaller number is further ahead: with the player at 10, ghosts at 5 and 20 give place 2,
  // because only the 5 counts. The place is 1 plus the number of ghosts at or below the player's
  // value plus the tolerance.
  const std::vector<Case> cases{
      {10, {}, 1},        {10, {5, 20}, 2},
      {10, {1, 2, 3}, 4}, {10, {10.005f}, 2},  // within 0.01: counts as ahead
      {10, {10.02f}, 1},  {0, {0}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceAmong(c.player, c.ghosts), c.place);
}

}  // namespace
}  // namespace vantrel::testing
