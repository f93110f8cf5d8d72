#pragma once

#include <filesystem>

namespace CLI {
class App;
}

namespace vantrel {

// vantrel-tool notifications list: the scheduled reminders as JSON (title, text, at in Unix
// seconds). vantrel-tool notifications run: the desktop notifier, started with the session
// (scripts/install-notifier), which shows each reminder through the notification service when
// it comes due; --once looks once and ends.
void AddNotificationCommands(CLI::App& cli);
int NotificationsList(const std::filesystem::path& data_dir);
int NotificationsRun(const std::filesystem::path& data_dir, bool once);

}  // namespace vantrel
