// The small engine services: the main-thread queue, settings and whole-file writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/main_thread_queue.h"
#include "platform/settings.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Four threads each post the numbers 0 to 1999 while this thread drains at the same time. How the
// threads' tasks mix is left open. What is checked is that no thread's own tasks overtake each
// other.
TEST(MainThreadQueue, TasksFromManyThreadsRunInPostingOrderPerThread) {
  MainThreadQueue q;
  constexpr int kThreads = 4, kTasks = 2000;
  // Sized before any thread starts, so the inner vectors never move while tasks hold references to
  // them. The tasks append during Drain on this thread, so the lists need no lock.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&q, &seen, t] {
      for (int i = 0; i < kTasks; ++i)
        q.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  std::size_t ran = 0;
  // Drain returns how many tasks it ran, and that may be 0 while the posters are still starting,
  // so the loop goes on until the sum reaches 8000.
  while (ran < kThreads * kTasks)
    ran += q.Drain();
  for (auto& th : threads)
    th.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kTasks));
    EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end()));
  }
}

TEST(MainThreadQueue, ATaskPostedWhileDrainingWaitsForTheNextDrain) {
  MainThreadQueue q;
  int second = 0;
  // The first drain runs the outer task and returns 1 with second still 0. The task it posted is
  // left for the second drain, so a task that keeps reposting itself cannot hold one drain
  // forever.
  q.Post([&] { q.Post([&] { ++second; }); });
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(q.Drain(), 1u);
  EXPECT_EQ(second, 1);
}

TEST(Settings, CommandLineOverEnvironmentOverDefault) {
  ::setenv("VANTREL_LINK_DOMAIN", "https://env.example", 1);
  Settings s;
  s.Define("link_domain", "https://default.example", "");
  s.Define("ads_app_id", "", "");
  EXPECT_EQ(s.Get("link_domain"), "https://env.example");
  EXPECT_TRUE(s.SetFromAssignment("link_domain=https://cli.example"));
  EXPECT_EQ(s.Get("link_domain"), "https://cli.example");
  EXPECT_EQ(s.Get("ads_app_id"), "");
  // An assignment is refused when its name was never defined, and also when nothing stands before
  // the equals sign.
  EXPECT_FALSE(s.SetFromAssignment("unknown=1"));
  EXPECT_FALSE(s.SetFromAssignment("=1"));
  // The name is put in capitals, the dash and the dot both become underscores, and the prefix
  // VANTREL_ goes in front.
  EXPECT_EQ(Settings::EnvironmentName("test-device.id"), "VANTREL_TEST_DEVICE_ID");
  ::unsetenv("VANTREL_LINK_DOMAIN");
}

TEST(Files, WholeFileWritesLeaveNoTemporaryFilesAndReportFailures) {
  TempDir dir;
  // The length is given because the data starts with a zero byte: built from the bare literal, the
  // string would end there and be empty.
  EXPECT_TRUE(Files::WriteAllBytes(dir / "a.bin", std::string("\0\1\2", 3)));
  EXPECT_EQ(*Files::ReadAllBytes(dir / "a.bin"), std::string("\0\1\2", 3));
  EXPECT_TRUE(Files::Copy(dir / "a.bin", dir / "b.bin"));
  // Exactly a.bin and b.bin: a temporary file left by the write or the copy would make it three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  std::string error;
  EXPECT_FALSE(Files::ReadAllBytes(dir / "missing", &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_FALSE(Files::WriteAllBytes(dir / "no" / "such" / "folder", "x", &error));
  EXPECT_FALSE(error.empty());
}

// Only the leftovers of writes by processes that are gone are removed: a running process may be
// in the middle of its write, and other files are not ours to touch.
TEST(Files, StaleTemporaryFilesOfDeadWritersAreRemoved) {
  TempDir dir;
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  // _exit ends the child without running the test program's own exit handlers a second time. The
  // parent then waits for it, since an unreaped child still holds its process number and would
  // look alive.
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string gone = std::to_string(dead), alive = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"prefs.json.tmp-" + gone + "-0", true},
      {"prefs.json.tmp-" + gone + "-17", true},
      {"prefs.json.tmp-" + alive + "-3", false},
      {"prefs.json", false},
      {"prefs.json.bak.tmp-" + gone + "-1", false},  // another file's
      {"other.json.tmp-" + gone + "-1", false},
      {"prefs.json.tmp-" + gone + "-", false},
      {"prefs.json.tmp-" + gone, false},
      {"prefs.json.tmp-" + gone + "-1x", false},
      {"prefs.json.tmp--1-1", false},
  };
  // Written directly: a write through Files would use temporary names of this process.
  for (const Case& c : cases)
    ASSERT_TRUE(std::ofstream(dir / c.name) << "x");
  // The sum of the flags: 2, from the first two rows.
  int expected = 0;
  for (const Case& c : cases)
    expected += c.removed;
  EXPECT_EQ(Files::RemoveStaleTemporaries(dir / "prefs.json"), expected);
  for (const Case& c : cases)
    EXPECT_EQ(Files::Exists(dir / c.name), !c.removed) << c.name;
}

TEST(Files, DataAndCacheFolders) {
  TempDir dir;
  Files f(dir / "data");
  EXPECT_EQ(f.persistent_data_path(), dir / "data");
  EXPECT_EQ(f.cache_path(), dir / "data" / "cache");
  EXPECT_TRUE(Files::Exists(f.cache_path()));
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(Files::DefaultDataPath(), dir / "vantrel");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vantrel::testing
