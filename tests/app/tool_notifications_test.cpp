// The reminders from the game's start to the desktop notifier.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "platform/local_notifications.h"
#include "shell/preference_keys.h"
#include "support/command.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

TEST(Notifications, TheGameSchedulesItsRemindersAndTheToolListsThem) {
  TempDir dir;
  // Read before the game starts, so it is a lower bound for the clock the game schedules from.
  std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  {
    // The inner scope ends the game before the tool, a process of its own, opens the same data
    // folder.
    HeadlessGame game(dir.path());
    // The name has to be set before the frames run, because the scheduling writes it into the
    // title looked for below.
    game.app().prefs().SetString(PrefKeys::PLAYER_NAME, "Ann");
    game.Frames(3);
  }
  CommandResult r = RunCommand(ProgramPath("vantrel-tool") + " notifications list --data-dir " +
                               dir.path().string());
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json list = nlohmann::json::parse(r.output);
  ASSERT_TRUE(list.is_array()) << r.output;
  // A lower bound, not an exact count, so further reminders do not break the test.
  ASSERT_GE(list.size(), 4u) << r.output;
  bool daily = false;
  for (const auto& n : list) {
    ASSERT_TRUE(n.contains("title") && n.contains("text") && n.contains("at")) << n.dump();
    EXPECT_GT(n["at"].get<std::int64_t>(), before) << n.dump();
    if (n["title"] == "Ann! New daily mission is ready!") {
      daily = true;
      // Three days are 259200 seconds. The 60 seconds of slack cover the time between reading the
      // clock above and the game's scheduling.
      EXPECT_NEAR(n["at"].get<std::int64_t>(), before + 3 * 86400, 60);
    }
  }
  EXPECT_TRUE(daily) << "the main menu's scheduling names the player: " << r.output;
}

TEST(Notifications, NotifierWithoutANotificationServiceGoesOnAndRemembersItLooked) {
  TempDir dir;
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  LocalNotifications schedule(dir.path());
  // One reminder is five seconds overdue and the other an hour away, so a single run has to show
  // the first and hold back the second.
  schedule.Schedule({"Free Chest is ready to collect!", "", now - 5, "chest", "icon0"});
  schedule.Schedule({"Later", "", now + 3600, "idle", "icon0"});
  // The notifier runs as another process and knows the schedule only from the data folder, so it
  // must be committed before the command starts.
  ASSERT_TRUE(schedule.Commit());
  // No session bus at all: the reminder cannot be shown, and that is no failure.
  auto start = std::chrono::steady_clock::now();
  // The bus address names a path in the fresh folder that nothing has created. Connecting fails
  // there even when the tests run inside a desktop session with a working bus.
  CommandResult r = RunCommand("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus").string() +
                               " " + ProgramPath("vantrel-tool") +
                               " notifications run --once --data-dir " + dir.path().string());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_LT(seconds, 10.0);
  EXPECT_NE(r.output.find("Free Chest is ready to collect!"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Later"), std::string::npos) << "not due yet: " << r.output;
  std::ifstream state(dir / "notifier_state.json");
  nlohmann::json checked = nlohmann::json::parse(state, nullptr, false);
  ASSERT_TRUE(checked.is_object());
  // A missing "checked" key reads as 0 and fails here. A time from now on lies past the chest
  // reminder's due time, now - 5, so that reminder belongs to what was already looked at.
  EXPECT_GE(checked.value("checked", std::int64_t{0}), now);
  // Looked once: a second look shows nothing again.
  CommandResult again = RunCommand(
      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir / "no-bus").string() + " " +
      ProgramPath("vantrel-tool") + " notifications run --once --data-dir " + dir.path().string());
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.output.find("Free Chest"), std::string::npos) << again.output;
}

// A real desktop: a private session bus, a display and dunst as the notification service. The
// notifier shows what came due, and the service has it, with nothing that is not due yet.
TEST(Notifications, ADueReminderReachesTheDesktopsNotificationService) {
  // The shell's && gives a non-zero code as soon as one program is missing, and the test is then
  // skipped instead of failed.
  if (RunCommand("command -v dunst && command -v dbus-launch && command -v Xvfb").code != 0) {
    GTEST_SKIP() << "dunst, dbus-launch or Xvfb is not installed";
  }
  TempDir dir;
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  LocalNotifications schedule(dir.path());
  schedule.Schedule({"Ann! New daily mission is ready!",
                     "Complete your daily mission for a reward!", now - 1, "idle", "icon0"});
  schedule.Schedule({"Later", "", now + 3600, "chest", "icon0"});
  ASSERT_TRUE(schedule.Commit());
  // The process id spreads test processes that run side by side over displays 200 to 699: id 1234
  // gives 200 + 234 = 434.
  int display = 200 + static_cast<int>(::getpid() % 500);
  CommandResult r =
      RunCommand("DISPLAY_NUMBER=" + std::to_string(display) +
                 " TOOL=" + ProgramPath("vantrel-tool") + " DATA=" + dir.path().string() + " " +
                 std::string(VANTREL_SOURCE_DIR) + "/tests/app/desktop_notifications.sh 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  // The script's error output is merged into the same text, so whatever stands before the first
  // brace is skipped. If the rest is not valid JSON, the parse yields a discarded value instead of
  // throwing, and the is_object check reports it with the output.
  std::size_t json_at = r.output.find('{');
  ASSERT_NE(json_at, std::string::npos) << r.output;
  nlohmann::json history = nlohmann::json::parse(r.output.substr(json_at), nullptr, false);
  ASSERT_TRUE(history.is_object()) << r.output;
  std::vector<std::string> shown;
  // The history is a list of lists, and the entries are in the first one. Each field is wrapped in
  // an object that keeps its value under "data".
  for (const auto& n : history["data"][0])
    shown.push_back(n["summary"]["data"]);
  // Comparing the whole list proves two things at once: the due reminder arrived, and "Later" did
  // not.
  EXPECT_EQ(shown, std::vector<std::string>{"Ann! New daily mission is ready!"}) << r.output;
  EXPECT_EQ(history["data"][0][0]["body"]["data"], "Complete your daily mission for a reward!");
}

}  // namespace
}  // namespace vantrel::testing
