// Saving a run: the game-wide save report, one save at a time, and a file that is replaced only
// by a whole new one.
#include <gtest/gtest.h>

#include "platform/app.h"
#include "platform/game_object.h"
#include "replays/replay_bytes.h"
#include "replays/replay_data.h"
#include "replays/replay_game.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Saves runs and watches the report that GameData holds: whether a save is under way, for which
// path, and with what result. A routine started on GameData runs to its end, while one started on
// Host, a bare component, stops when its object is deactivated. A budget of 0 stretches a save
// over several frames so that its middle can be observed. The outcome is then checked on disk, by
// loading the file or comparing its bytes.
class Host : public Component {};

// A run of n frames walking right, with a rope in every other frame.
ReplayData WalkingRun(int n) {
  ReplayData d(n);
  d._number_of_frames = n;
  d._frame_rate = 20;
  d._replay_time = static_cast<float>(n) / 20.0f;
  // Save takes the name from the PLAYER_NAME preference, so this text must not turn up in a file.
  d._player_name = "not written";
  for (int i = 0; i < n; ++i) {
    ReplayFrame& f = d._replay_frames[static_cast<std::size_t>(i)];
    f._player_position_x = static_cast<float>(i);
    f._animator_rope = i % 2 == 1;
    Vec2 point{static_cast<float>(i), 10.0f};
    f.SetRopePoints(&point, f._animator_rope ? 1 : 0);
  }
  return d;
}

// directory_iterator gives the names in no fixed order and throws if the folder does not exist, so
// a direct comparison suits only a folder with one expected file.
std::vector<std::string> FolderFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(ReplaySave, ReportsThroughTheGameWideStateAndWritesTheCurrentName) {
  ReplayGame game;
  GameData& g = game.g();
  g.app().prefs().SetString(PrefKeys::PLAYER_NAME, "Ann");
  ReplayData run = WalkingRun(100);
  auto path = game.dir() / "replays" / "best.dat";

  std::uint64_t id = g.StartRoutine(run.Save(path.string(), 0.0));
  EXPECT_FALSE(g._is_saving_file) << "a save waits one frame first";
  game.game.Frames(2);
  EXPECT_TRUE(g._is_saving_file);
  EXPECT_EQ(g._saving_file_path, path.string());
  // A false result has to be read together with _is_saving_file: here it means not finished yet,
  // after the save it means failed.
  EXPECT_FALSE(g._saving_file_result) << "not true before the file is in place";
  EXPECT_FALSE(std::filesystem::exists(path)) << "no part of a run is ever on disk";
  game.RunUntilEnded(id);
  EXPECT_FALSE(g._is_saving_file);
  EXPECT_TRUE(g._saving_file_result);

  auto saved = ReplayData::LoadNow(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->_player_name, "Ann");
  EXPECT_EQ(saved->_number_of_frames, 100);
  EXPECT_EQ(saved->_replay_frames[3].RopePoint(0), Vec2(3, 10));
  EXPECT_EQ(saved->_replay_frames[4]._rope_points_count, 0);
  // The last frame comes out right only if the point counts of the frames before it were read
  // correctly.
  EXPECT_EQ(saved->_replay_frames[99].RopePoint(0), Vec2(99, 10));
}

TEST(ReplaySave, SavesRunOneAfterAnother) {
  ReplayGame game;
  GameData& g = game.g();
  ReplayData first = WalkingRun(100), second = WalkingRun(50);
  auto a = game.dir() / "replays" / "a.dat";
  auto b = game.dir() / "replays" / "b.dat";
  g.StartRoutine(first.Save(a.string(), 0.0));
  // The second save begins its work when the first is done, so waiting for this id alone covers
  // both.
  std::uint64_t id = g.StartRoutine(second.Save(b.string(), 0.0));
  for (int frame = 0; frame < 5; ++frame) {
    game.game.Frames(1);
    EXPECT_EQ(g._saving_file_path, a.string());
    EXPECT_FALSE(std::filesystem::exists(b));
  }
  game.RunUntilEnded(id);
  EXPECT_EQ(g._saving_file_path, b.string());
  EXPECT_TRUE(g._saving_file_result);
  EXPECT_TRUE(ReplayData::LoadNow(a));
  EXPECT_TRUE(ReplayData::LoadNow(b));
}

TEST(ReplaySave, AnInterruptedSaveKeepsTheEarlierFileAndFreesTheTurn) {
  ReplayGame game;
  GameData& g = game.g();
  auto path = game.dir() / "replays" / "best.dat";
  std::string earlier = Header(1).Frame(0, 0, 0, 0).s;
  WriteFile(path, earlier);

  GameObject& object = game.game.app().scenes().active_scene().CreateObject("Saver");
  Host& host = object.AddComponent<Host>();
  ReplayData run = WalkingRun(100);
  host.StartRoutine(run.Save(path.string(), 0.0));
  game.game.Frames(3);
  // Without a save under way, deactivating the object would prove nothing.
  ASSERT_TRUE(g._is_saving_file);
  object.SetActive(false);  // the routine stops with its object, as when the scene goes

  // No frame runs after SetActive, so the ending of the routine itself has to clear the flag.
  EXPECT_FALSE(g._is_saving_file);
  EXPECT_FALSE(g._saving_file_result);
  EXPECT_EQ(ReadFile(path), earlier);
  // No partly written file may stay behind beside the earlier one.
  EXPECT_EQ(FolderFiles(path.parent_path()), std::vector<std::string>{"best.dat"});

  game.Save(run, path);
  EXPECT_TRUE(g._saving_file_result) << "the next save is not held up";
  EXPECT_EQ(ReplayData::LoadNow(path)->_number_of_frames, 100);
}

TEST(ReplaySave, FailuresReportFalseAndKeepTheEarlierFile) {
  ReplayGame game;
  GameData& g = game.g();
  // The folder the file should go in is a file.
  auto blocked = game.dir() / "blocked";
  // A plain file in the folder's place makes it impossible to create anything below it.
  WriteFile(blocked, "x");
  // A run without frames would make a file no one can load.
  auto best = game.dir() / "replays" / "best.dat";
  std::string earlier = Header(1).Frame(0, 0, 0, 0).s;
  WriteFile(best, earlier);

  struct Case {
    const char* label;
    ReplayData run;
    std::filesystem::path path;
  };
  std::vector<Case> cases;
  cases.push_back({"folder is a file", WalkingRun(3), blocked / "best.dat"});
  cases.push_back({"run without frames", WalkingRun(0), best});
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture log;
    game.Save(c.run, c.path);
    EXPECT_FALSE(g._saving_file_result);
    EXPECT_FALSE(g._is_saving_file);
    EXPECT_EQ(g._saving_file_path, c.path.string());
    EXPECT_TRUE(log.Contains("Error saving file"));
  }
  EXPECT_EQ(ReadFile(best), earlier);
}

TEST(ReplaySave, AnOverlongNameIsCutSoThatTheRunLoadsBack) {
  ReplayGame game;
  auto path = game.dir() / "replays" / "name.dat";
  std::string e200;
  for (int i = 0; i < 200; ++i)
    e200 += "é";
  game.g().app().prefs().SetString(PrefKeys::PLAYER_NAME, e200);
  ReplayData run = WalkingRun(1);
  game.Save(run, path);
  auto saved = ReplayData::LoadNow(path);
  ASSERT_TRUE(saved);
  // Each é takes two bytes in UTF-8, so the name has 400, while its length is stored in one byte,
  // at most 255. A cut at 255 would split the 128th character; 254 bytes are 127 whole ones.
  EXPECT_EQ(saved->_player_name, e200.substr(0, 254)) << "cut between characters";
}

}  // namespace
}  // namespace vantrel::testing
