#include "platform/fork_snapshots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app.h"
#include "platform/audio/audio.h"
#include "platform/files.h"
#include "platform/preference_store.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Each copy keeps adding to the total it was copied with: a branch shows exactly the state of
// the node it came from, whatever other branches did since.
struct Counter {
  int total = 0;
  std::string Work(const std::string& command) {
    if (command == "crash") std::abort();
    total += std::stoi(command);
    return std::to_string(total);
  }
};

TEST(ForkSnapshots, BranchesGoOnFromTheirNodeAndLeaveItAsItWas) {
  Counter counter;
  ForkSnapshots tree([&counter](const std::string& c) { return counter.Work(c); });
  std::string error;
  auto three = tree.Branch(ForkSnapshots::ROOT, "3", &error);
  ASSERT_TRUE(three) << error;
  EXPECT_EQ(three->answer, "3");
  auto five = tree.Branch(three->node, "2", &error);
  ASSERT_TRUE(five) << error;
  EXPECT_EQ(five->answer, "5");
  auto thirteen = tree.Branch(three->node, "10", &error);
  ASSERT_TRUE(thirteen) << error;
  EXPECT_EQ(thirteen->answer, "13") << "the node stays at 3 after its first branch";
  auto deeper = tree.Branch(five->node, "1", &error);
  ASSERT_TRUE(deeper) << error;
  EXPECT_EQ(deeper->answer, "6");
  EXPECT_EQ(counter.total, 0) << "the controller itself is never changed";
  auto one = tree.Branch(ForkSnapshots::ROOT, "1", &error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->answer, "1");
  EXPECT_EQ(tree.live_nodes(), 5u);

  // A node whose parent is released lives on.
  tree.Release(three->node);
  auto from_orphan = tree.Branch(five->node, "4", &error);
  ASSERT_TRUE(from_orphan) << error;
  EXPECT_EQ(from_orphan->answer, "9");
  EXPECT_FALSE(tree.Branch(three->node, "1", &error));
  EXPECT_NE(error.find("no node"), std::string::npos) << error;
  EXPECT_EQ(tree.live_nodes(), 5u);
}

TEST(ForkSnapshots, ACopyThatCrashesIsReportedLostAndTheTreeGoesOn) {
  Counter counter;
  ForkSnapshots tree([&counter](const std::string& c) { return counter.Work(c); });
  std::string error;
  auto two = tree.Branch(ForkSnapshots::ROOT, "2", &error);
  ASSERT_TRUE(two) << error;
  EXPECT_FALSE(tree.Branch(two->node, "crash", &error));
  EXPECT_FALSE(error.empty());
  auto after = tree.Branch(two->node, "5", &error);
  ASSERT_TRUE(after) << error;
  EXPECT_EQ(after->answer, "7");
  EXPECT_EQ(tree.live_nodes(), 2u);
}

TEST(ForkSnapshots, PeekRunsInAThrowawayCopy) {
  int value = 1;
  auto seen = ForkSnapshots::Peek([&value] {
    value = 42;
    return std::to_string(value);
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, "42");
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(ForkSnapshots::Peek([]() -> std::string { std::abort(); }));
}

std::size_t Threads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// A copy holds only the thread that forked: an engine thread's lock taken at that moment would
// never be given back in the copy. A forkable app has none, and still saves what it is told.
TEST(ForkSnapshots, AForkableAppRunsOnTheMainThreadAlone) {
  TempDir dir;
  std::size_t before = Threads();
  AppOptions o;
  o.headless = true;
  o.data_dir = dir.path();
  o.forkable = true;
  App app(o);
  app.RunFrames(10);
  app.prefs().Tick(100.0);
  app.prefs().SetInt("Money", 5);
  app.prefs().Tick(100.0 + PreferenceStore::AUTOSAVE_DELAY);  // written here and now
  EXPECT_FALSE(app.audio().EnsureOpen());
  EXPECT_EQ(Threads(), before);
  std::string error;
  auto saved = Files::ReadAllBytes(dir / PreferenceStore::FILE_NAME, &error);
  ASSERT_TRUE(saved) << error;
  EXPECT_NE(saved->find("\"Money\": 5"), std::string::npos) << *saved;
}

}  // namespace
}  // namespace vantrel::testing
