// The reminders left on the device: idle reminders, free chests, chests to open or unlock.
#include "economy/notification_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "economy/loot_box_data.h"
#include "platform/local_notifications.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"

namespace vantrel::testing {
namespace {

using Notification = LocalNotifications::Notification;
using State = LootBoxData::LootBoxState;
using Type = LootBoxData::LootBoxType;

// Checks which reminders are built from the saved player state and how they reach the disk. The
// fixture writes chest times and slot states into the store, then asks for the list with a fixed
// server time and a fixed device time. The tests look entries up by title and compare due times,
// which count from the device clock. The last two tests leave the building aside: one writes two
// batches through separate objects on the same directory and reads the result back, the other
// checks which stored entries fall due between two moments.
constexpr std::int32_t kServer = 1'700'000'000;
// The 100 seconds between the two clocks are deliberate: a due time counted from kServer instead
// of kNow would miss its expected value by 100.
constexpr std::int64_t kNow = 1'700'000'100;  // the device clock, a little off the server's

class Schedule : public StoreTest {
 protected:
  // Pass 0 for a server time that is not known; the device time stays kNow whatever the server
  // value.
  std::vector<Notification> Build(std::int32_t server = kServer) {
    return NotificationSchedule::Build(prefs, server, kNow);
  }
  // Free chests not ready for a day.
  void NoFreeChests() { prefs.SetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, kServer + 86400); }
  // Writes state, type and unlock start together, so a slot used twice in one test keeps nothing
  // from its earlier use. The start time matters for Unlocking slots; other callers leave it at 0.
  void Slot(int i, State state, Type type = Type::Silver, int unlock_start = 0) {
    LootBoxData::SetLootBoxState(prefs, i, state);
    LootBoxData::SetLootBoxType(prefs, i, type);
    LootBoxData::SetLootUnlockStartTime(prefs, i, unlock_start);
  }
  static std::vector<std::string> Titles(const std::vector<Notification>& list) {
    std::vector<std::string> titles;
    for (const Notification& n : list)
      titles.push_back(n.title);
    return titles;
  }
  // Returns a pointer into the caller's list, or nullptr when no title matches. The list must
  // outlive the pointer and must not be reassigned while it is in use, so callers keep the result
  // of Build() in a variable rather than passing the temporary.
  static const Notification* Find(const std::vector<Notification>& list, const std::string& title) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Notification& n) { return n.title == title; });
    return it == list.end() ? nullptr : &*it;
  }
};

TEST_F(Schedule, IdleRemindersCountFromNowAndAddressThePlayer) {
  NoFreeChests();
  struct Case {
    const char* name;
    const char* prefix;
  };
  // Only the three idle titles are looked up with the prefix; the free chest title has none for
  // any name.
  for (Case c : {Case{"Ann", "Ann! "}, Case{"Zebo", ""}, Case{"", ""}}) {
    prefs.SetString(PrefKeys::PLAYER_NAME, c.name);
    std::vector<Notification> list = Build();
    // Four entries come even with no chest waiting: three idle reminders and one for the free
    // chest.
    ASSERT_EQ(list.size(), 4u) << c.name;
    std::string p = c.prefix;
    const Notification* daily = Find(list, p + "New daily mission is ready!");
    ASSERT_TRUE(daily) << c.name;
    EXPECT_EQ(daily->text, "Complete your daily mission for a reward!");
    // Three days on the device clock: 1700000100 + 259200 = 1700259300.
    EXPECT_EQ(daily->at, kNow + 3 * 86400);
    EXPECT_EQ(daily->channel, NotificationSchedule::IDLE_CHANNEL);
    ASSERT_TRUE(Find(list, p + "Come back and Play Vantrel!"));
    EXPECT_EQ(Find(list, p + "Come back and Play Vantrel!")->at, kNow + 7 * 86400);
    ASSERT_TRUE(Find(list, p + "We miss you! Play Vantrel!"));
    EXPECT_EQ(Find(list, p + "We miss you! Play Vantrel!")->at, kNow + 30 * 86400);
    const Notification* free = Find(list, "Free Chest is ready to collect!");
    ASSERT_TRUE(free);
    // The free chest entry comes eight hours from now even though the stored opening time is a day
    // ahead, so it does not follow that stored time.
    EXPECT_EQ(free->at, kNow + 8 * 3600);
    EXPECT_EQ(free->channel, NotificationSchedule::CHEST_CHANNEL);
  }
}

TEST_F(Schedule, ChestRemindersFollowTheSlots) {
  const std::string open1 = "Oops! You forgot to open a chest!";
  const std::string open2 = "Forgot to open a chest? Here is a reminder!";
  const std::string unlock1 = "Oops! You forgot to unlock a chest!";
  const std::string unlock2 = "Forgot to unlock a chest? Here is a reminder!";
  struct Case {
    const char* what;
    bool free_ready;
    // May be shorter than SLOTS_COUNT; the slots not listed stay Empty.
    std::vector<State> slots;
    std::int32_t server;
    std::vector<std::string> reminders;  // beyond the four that always come
  };
  const std::vector<Case> cases = {
      {"nothing waits", false, {}, kServer, {}},
      {"free chests ready", true, {}, kServer, {open1, open2}},
      {"free ready and a locked chest: only the open reminders",
       true,
       {State::Locked},
       kServer,
       {open1, open2}},
      {"an unlocked chest", false, {State::Unlocked}, kServer, {open1, open2}},
      {"a locked chest", false, {State::Locked}, kServer, {unlock1, unlock2}},
      {"server time unknown: free chests do not count", true, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one store, so every slot is emptied first. Otherwise the Locked chest of one
    // case would still be there in the next and add its reminders.
    for (int i = 0; i < LootBoxData::SLOTS_COUNT; ++i)
      Slot(i, State::Empty);
    // Ready means the opening time passed 10 seconds before kServer. The last case stores that
    // same time and differs only in the server value given to Build.
    prefs.SetInt(PrefKeys::FREE_CHESTS_OPEN_TIME, c.free_ready ? kServer - 10 : kServer + 86400);
    for (std::size_t i = 0; i < c.slots.size(); ++i)
      Slot(static_cast<int>(i), c.slots[i]);
    std::vector<Notification> list = Build(c.server);
    std::vector<std::string> titles = Titles(list);
    // The exact count catches reminders that should be absent. With free chests ready and a locked
    // chest the total is 4 + 2 = 6; adding the unlock pair as well would give 8.
    ASSERT_EQ(titles.size(), 4 + c.reminders.size());
    for (const std::string& r : c.reminders) {
      const Notification* n = Find(list, r);
      ASSERT_TRUE(n) << r;
      // The first reminder of either pair is due after 10 minutes (600 s), the second after 22
      // hours (79200 s).
      EXPECT_EQ(n->at, kNow + (r == open1 || r == unlock1 ? 600 : 79200)) << r;
    }
  }
}

TEST_F(Schedule, UnlockingChestGetsItsNoticeOnlyWithMoreThanFiveMinutesLeft) {
  NoFreeChests();
  // Start times are derived from the full opening time, so the test holds whatever that time is. A
  // start of kServer - full + 200 ends at kServer + 200, which leaves 200 seconds.
  const int full = LootBoxData::LootBoxOpenTime(Type::Gold);
  const std::string name(LootBoxData::ChestName(Type::Gold));
  // 200 seconds left: no notice, and no "forgot to unlock" either while it unlocks.
  Slot(0, State::Unlocking, Type::Gold, kServer - full + 200);
  // On its own this locked chest would bring the two unlock reminders, so the count of 4 below
  // shows that the chest being unlocked in slot 0 holds them back.
  Slot(1, State::Locked);
  std::vector<Notification> list = Build();
  EXPECT_EQ(list.size(), 4u) << ::testing::PrintToString(Titles(list));
  // An hour left.
  Slot(0, State::Unlocking, Type::Gold, kServer - full + 3600);
  list = Build();
  // The four standing entries plus two for the chest in slot 0; the locked chest in slot 1 still
  // adds nothing.
  ASSERT_EQ(list.size(), 6u);
  const Notification* done = Find(list, name + " is unlocked!");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->at, kNow + 3600);
  const Notification* later = Find(list, name + " is unlocked! collect your prizes now!");
  ASSERT_TRUE(later);
  // The second notice is due 22 hours after the unlocking ends, not 22 hours from now.
  EXPECT_EQ(later->at, kNow + 3600 + 79200);
}

TEST_F(Schedule, EachSchedulingReplacesTheLastOnDisk) {
  NoFreeChests();
  // Both objects work on the same directory, so the second commit meets the file left by the
  // first.
  LocalNotifications first(_dir.path());
  for (auto n : Build())
    first.Schedule(n);
  // The slot is locked after the first batch was built, so that batch has four entries and the
  // second has six. The different sizes show which batch ended up on disk.
  Slot(0, State::Locked);
  ASSERT_TRUE(first.Commit());
  LocalNotifications second(_dir.path());
  second.CancelAll();
  for (auto n : Build())
    second.Schedule(n);
  ASSERT_TRUE(second.Commit());
  auto stored = LocalNotifications::Load(_dir.path());
  ASSERT_TRUE(stored);
  // Six is the second batch alone; the two batches together would make ten.
  EXPECT_EQ(stored->size(), 6u);
  EXPECT_TRUE(
      std::is_sorted(stored->begin(), stored->end(),
                     [](const Notification& a, const Notification& b) { return a.at < b.at; }));
  // The 10-minute unlock reminder comes before the free chest entry at 8 hours and the idle ones
  // that start at 3 days.
  EXPECT_EQ(stored->front().title, "Oops! You forgot to unlock a chest!");
}

// An entry is due when since < at <= now, so passing the previous check time as since shows
// nothing twice. Where several entries of one channel are due, the latest replaces the others.
TEST(NotifierDue, ShowsWhatCameDueOnceAndOnlyTheLatestOfAChannel) {
  std::vector<Notification> schedule = {{"a", "", 100, "idle", "icon0"},
                                        {"b", "", 200, "idle", "icon0"},
                                        {"c", "", 150, "chest", "icon0"},
                                        {"d", "", 400, "chest", "icon0"}};
  struct Case {
    std::int64_t since, now;
    std::vector<std::string> shown;
  };
  // From 0 to 300, a, b and c are due; b replaces a on the idle channel and c stands alone on
  // chest. From 200 to 399 nothing is due, because b at exactly 200 lies outside the window and d
  // comes at 400.
  for (Case c : {Case{0, 99, {}}, Case{0, 100, {"a"}}, Case{100, 100, {}}, Case{0, 300, {"b", "c"}},
                 Case{200, 399, {}}, Case{200, 1000, {"d"}}}) {
    std::vector<std::string> titles;
    for (const Notification& n : LocalNotifications::Due(schedule, c.since, c.now))
      titles.push_back(n.title);
    // Sorting keeps the order in which Due returns channels out of the comparison, so the expected
    // titles must be listed alphabetically.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, c.shown) << c.since << " .. " << c.now;
  }
}

}  // namespace
}  // namespace vantrel::testing
