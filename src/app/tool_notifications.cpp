#include "app/tool_notifications.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <ctime>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/desktop_notifier.h"
#include "platform/files.h"
#include "platform/local_notifications.h"

namespace vantrel {

namespace {

// The notifier wakes at least this often to see a schedule the game has just replaced.
constexpr std::int64_t MAX_SLEEP_SECONDS = 60;
// On its first start a notifier shows what came due in the last hour (the session started
// just after a reminder's time), not older ones.
constexpr std::int64_t FIRST_LOOK_BACK_SECONDS = 3600;

volatile std::sig_atomic_t stop_requested = 0;

std::filesystem::path StatePath(const std::filesystem::path& data_dir) {
  return data_dir / "notifier_state.json";
}

std::int64_t LastLook(const std::filesystem::path& data_dir, std::int64_t now) {
  std::optional<std::string> bytes = Files::ReadAllBytes(StatePath(data_dir));
  if (bytes) {
    nlohmann::json state = nlohmann::json::parse(*bytes, nullptr, false);
    if (state.is_object() && state.contains("checked") && state["checked"].is_number_integer()) {
      return std::min(state["checked"].get<std::int64_t>(), now);
    }
  }
  return now - FIRST_LOOK_BACK_SECONDS;
}

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

int NotificationsList(const std::filesystem::path& data_dir) {
  std::string error;
  auto schedule = LocalNotifications::Load(data_dir, &error);
  nlohmann::json out = nlohmann::json::array();
  if (!schedule && Files::Exists(LocalNotifications::SchedulePath(data_dir))) {
    std::cerr << "vantrel-tool notifications: " << error << "\n";
    return 1;
  }
  for (const auto& n : schedule.value_or(std::vector<LocalNotifications::Notification>{}))
    out.push_back({{"title", n.title}, {"text", n.text}, {"at", n.at}});
  std::cout << out.dump(2) << "\n";
  return 0;
}

int NotificationsRun(const std::filesystem::path& data_dir, bool once) {
  // One notifier per data folder: a second start (a new session, ./run again) ends at once.
  std::filesystem::path lock_path = data_dir / "notifier.lock";
  Files::CreateDirectories(data_dir);
  int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (!once)
      std::cerr << "vantrel-tool notifications: a notifier already runs for " << data_dir << "\n";
    if (lock >= 0) ::close(lock);
    return once ? 0 : 1;
  }
  std::signal(SIGTERM, [](int) { stop_requested = 1; });
  std::signal(SIGINT, [](int) { stop_requested = 1; });
  DesktopNotifier notifier("Vantrel");
  std::int64_t since = LastLook(data_dir, Now());
  while (!stop_requested) {
    std::int64_t now = Now();
    auto schedule = LocalNotifications::Load(data_dir).value_or(
        std::vector<LocalNotifications::Notification>{});
    for (const auto& n : LocalNotifications::Due(schedule, since, now)) {
      std::string error;
      if (!notifier.Show(n.title, n.text, n.icon, &error)) {
        // No service (yet): the reminder is let go, as a phone drops one it cannot show.
        std::cerr << "vantrel-tool notifications: \"" << n.title << "\" not shown: " << error
                  << "\n";
      }
    }
    since = now;
    Files::WriteAllBytes(StatePath(data_dir), nlohmann::json{{"checked", now}}.dump() + "\n");
    if (once) break;
    std::int64_t next = now + MAX_SLEEP_SECONDS;
    for (const auto& n : schedule) {
      if (n.at > now) {
        next = std::min(next, n.at);
        break;
      }
    }
    // Short naps, so a stop request ends the notifier quickly.
    while (!stop_requested && Now() < next)
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ::close(lock);
  return 0;
}

void AddNotificationCommands(CLI::App& cli) {
  CLI::App* notifications =
      cli.add_subcommand("notifications", "The reminders the game leaves on the desktop");
  notifications->require_subcommand(1);
  auto data_dir = std::make_shared<std::filesystem::path>(Files::DefaultDataPath());
  auto once = std::make_shared<bool>(false);
  CLI::App* list = notifications->add_subcommand("list", "Print the scheduled reminders as JSON");
  CLI::App* run = notifications->add_subcommand(
      "run", "Show the reminders through the desktop's notification service as they come due");
  for (CLI::App* sub : {list, run})
    sub->add_option("--data-dir", *data_dir, "The game's data folder")->capture_default_str();
  run->add_flag("--once", *once, "Look once and end");
  list->callback([data_dir] { throw CLI::RuntimeError(NotificationsList(*data_dir)); });
  run->callback([data_dir, once] { throw CLI::RuntimeError(NotificationsRun(*data_dir, *once)); });
}

}  // namespace vantrel
