// The server clock: carried forward from the last answer of the backend's clock, asked again
// after half an hour and forgotten after an hour.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "online/online_game.h"
#include "online/server_data.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

TEST(ServerClock, TheLastAnswerIsCarriedForwardByWholeSecondsUntilItIsTooOld) {
  constexpr std::int32_t fetched = 1700000000;
  constexpr float at = 100.0f;
  struct Case {
    const char* what;
    float update_time;
    double now;
    std::int32_t time;
    bool fetch;
  };
  const Case cases[] = {
      {"never fetched", 0.0f, 5000.0, 0, true},
      {"just fetched", at, at, fetched, false},
      {"parts of a second are dropped", at, at + 10.7, fetched + 10, false},
      {"half an hour is still fresh", at, at + 1800.9, fetched + 1800, false},
      {"past half an hour asks again", at, at + 1801.0, fetched + 1801, true},
      {"an hour is still carried forward", at, at + 3600.5, fetched + 3600, true},
      {"past an hour is unknown", at, at + 3601.0, 0, true},
      {"long past is unknown", at, at + 86400.0 * 30, 0, true},
      {"a clock set back keeps the answer and asks again", at, at - 7200.0, fetched, true},
      // The fetch time is kept as a float: read back at once, it may round above the clock.
      {"the same instant, stored rounded up", static_cast<float>(at + 0.3), at + 0.3, fetched,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerTimeEstimate e = EstimateServerTime(fetched, c.update_time, c.now);
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(e.fetch, c.fetch);
  }
}

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

TEST(ServerClock, TheGameFollowsTheServersClockAndAsksAgainWhenItsAnswerAges) {
  // The device clock runs on, and the test moves it ahead as if hours went by. (Declared
  // before the game, which reads the clock until it is gone.)
  double ahead = 0.0;
  double start = 0.0;
  auto real_start = std::chrono::steady_clock::now();
  TestBackend backend;
  LogCapture log;
  OnlineGame o(backend.url(), {}, 1.0 / 60.0, {}, OnlineGame::QUIET_SCENE);
  ASSERT_TRUE(o.SignedIn()) << o.g()._backend_error_string;
  ServerData& server = o.server();
  start = server.DeviceTime();
  real_start = std::chrono::steady_clock::now();
  server.set_device_clock([&] {
    std::chrono::duration<double> ran = std::chrono::steady_clock::now() - real_start;
    return start + ran.count() + ahead;
  });

  std::int64_t before = Now();
  ASSERT_TRUE(o.Until([&] { return server.ServerTime() != 0; }));
  EXPECT_GE(server.ServerTime(), before);
  EXPECT_LE(server.ServerTime(), Now() + 1);
  int answers = log.Count("ServerTime = ");
  ASSERT_GE(answers, 1);

  // A quarter of an hour later the old answer is carried forward; nothing is asked.
  std::int64_t known = server.ServerTime();
  ahead = 900.0;
  EXPECT_NEAR(static_cast<double>(server.ServerTime()), static_cast<double>(known + 900), 2.0);
  o.game.Frames(30);
  EXPECT_EQ(log.Count("ServerTime = "), answers);

  // Past half an hour it is still carried forward while the clock is asked again; the new
  // answer is the server's time, no longer the device's reckoning.
  ahead = 1802.0;
  EXPECT_NEAR(static_cast<double>(server.ServerTime()), static_cast<double>(known + 1802), 2.0);
  ASSERT_TRUE(o.Until([&] { return log.Count("ServerTime = ") > answers; }));
  answers = log.Count("ServerTime = ");
  EXPECT_NEAR(static_cast<double>(server.ServerTime()), static_cast<double>(Now()), 2.0);

  // An hour after that answer the time is unknown until the server answers once more.
  ahead += 3602.0;
  EXPECT_EQ(server.ServerTime(), 0);
  ASSERT_TRUE(o.Until([&] { return server.ServerTime() != 0; }));
  EXPECT_GT(log.Count("ServerTime = "), answers);
  EXPECT_NEAR(static_cast<double>(server.ServerTime()), static_cast<double>(Now()), 2.0);
}

}  // namespace
}  // namespace vantrel::testing
