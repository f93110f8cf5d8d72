// The free wooden chests on their four-hour clock.
#include <gtest/gtest.h>

#include "economy/free_chests.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"

namespace vantrel::testing {
namespace {

// Checks how one stored time decides how many free chests are ready and how long the wait for the
// next one is. A test sets that time itself or lets openings move it, then asks about a clock it
// passes in, so nothing depends on real time. A clock of 0 means the server time is unknown: no
// chest is offered and an opening stores nothing.
constexpr std::int32_t kNow = 1'700'000'000;
constexpr int kHours4 = FreeChests::TIME_TO_UNLOCK_FREE_CHEST;

using Free = StoreTest;

TEST_F(Free, AvailabilityByTheClock) {
  struct Case {
    std::int64_t ahead;  // stored time - now
    std::int32_t now;
    int available;
    int to_next;
  };
  // Up to kHours4 ahead still leaves one chest; one second more leaves none, with a wait of
  // (kHours4 + 1) - kHours4 = 1.
  for (const Case& c : {Case{-kNow, kNow, 2, 0}, Case{0, kNow, 2, 0}, Case{1, kNow, 1, 0},
                        Case{kHours4, kNow, 1, 0}, Case{kHours4 + 1, kNow, 0, 1},
                        Case{2 * kHours4, kNow, 0, kHours4}, Case{-kNow, 0, 0, 0},
                        // further ahead than two openings can put it: as if just taken twice
                        Case{86400 * 365, kNow, 0, kHours4}}) {
    prefs.SetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, static_cast<int>(kNow + c.ahead));
    EXPECT_EQ(FreeChests::Available(prefs, c.now), c.available) << c.ahead;
    EXPECT_EQ(FreeChests::TimeToNext(prefs, c.now), c.to_next) << c.ahead;
  }
}

TEST_F(Free, TwoBackToBackThenOneEveryFourHours) {
  std::int32_t now = kNow;
  EXPECT_EQ(FreeChests::OpenFreeChests(prefs, 0), FreeChests::OpenResult::NoServerTime);
  EXPECT_FALSE(prefs.HasKey(PrefKeys::FREE_CHESTS_OPEN_TIME));
  EXPECT_EQ(FreeChests::OpenFreeChests(prefs, now), FreeChests::OpenResult::Opened);
  EXPECT_EQ(FreeChests::Available(prefs, now), 1) << "after a single opening one more is there";
  EXPECT_EQ(FreeChests::OpenFreeChests(prefs, now), FreeChests::OpenResult::Opened);
  EXPECT_EQ(FreeChests::Available(prefs, now), 0);
  EXPECT_EQ(FreeChests::OpenFreeChests(prefs, now), FreeChests::OpenResult::TooEarly);
  // An opening adds kHours4 to the stored time, counted from now if that time has passed, so two
  // at once end at now + 2 * kHours4.
  EXPECT_EQ(prefs.GetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, 0), now + 2 * kHours4);
  EXPECT_EQ(FreeChests::TimeToNext(prefs, now), kHours4);
  now += kHours4 - 1;
  EXPECT_EQ(FreeChests::Available(prefs, now), 0);
  now += 1;
  EXPECT_EQ(FreeChests::Available(prefs, now), 1);
  EXPECT_EQ(FreeChests::OpenFreeChests(prefs, now), FreeChests::OpenResult::Opened);
  EXPECT_EQ(FreeChests::Available(prefs, now), 0);
}

}  // namespace
}  // namespace vantrel::testing
