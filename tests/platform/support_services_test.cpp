// The small engine services: the main-thread queue, settings and whole-file writes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "platform/files.h"
#include "platform/main_thread_queue.h"
#include "platform/settings.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

TEST(MainThreadQueue, TasksFromManyThreadsRunInPostingOrderPerThread) {
  MainThreadQueue q;
  constexpr int kThreads = 4, kTasks = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&q, &seen, t] {
      for (int i = 0; i < kTasks; ++i)
        q.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  std::size_t ran = 0;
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
  EXPECT_FALSE(s.SetFromAssignment("unknown=1"));
  EXPECT_FALSE(s.SetFromAssignment("=1"));
  EXPECT_EQ(Settings::EnvironmentName("test-device.id"), "VANTREL_TEST_DEVICE_ID");
  ::unsetenv("VANTREL_LINK_DOMAIN");
}

TEST(Files, WholeFileWritesLeaveNoTemporaryFilesAndReportFailures) {
  TempDir dir;
  EXPECT_TRUE(Files::WriteAllBytes(dir / "a.bin", std::string("\0\1\2", 3)));
  EXPECT_EQ(*Files::ReadAllBytes(dir / "a.bin"), std::string("\0\1\2", 3));
  EXPECT_TRUE(Files::Copy(dir / "a.bin", dir / "b.bin"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  std::string error;
  EXPECT_FALSE(Files::ReadAllBytes(dir / "missing", &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_FALSE(Files::WriteAllBytes(dir / "no" / "such" / "folder", "x", &error));
  EXPECT_FALSE(error.empty());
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
