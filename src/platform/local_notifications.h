#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// Local notifications as a phone keeps them: channels, and notifications with a fire time. On a
// desktop the schedule is a file in the data folder ("notifications.json"), written whole on
// each Commit; the notifier (vantrel-tool notifications run, started with the session) shows
// each one through the desktop's notification service when its time comes. Writing the file is
// all the game does, so a missing or hanging notification service never holds it up.
class LocalNotifications {
 public:
  struct Channel {
    std::string id;
    std::string name;
    int importance = 4;
  };
  struct Notification {
    std::string title;
    std::string text;     // may be empty
    std::int64_t at = 0;  // Unix seconds of the device clock
    std::string channel;
    std::string icon = "icon0";
  };

  explicit LocalNotifications(std::filesystem::path data_dir) : _data_dir(std::move(data_dir)) {}

  void CancelAll() { _pending.clear(); }
  void RegisterChannel(Channel channel);
  void Schedule(Notification notification) { _pending.push_back(std::move(notification)); }
  const std::vector<Notification>& pending() const { return _pending; }
  // Replaces the stored schedule with the pending list.
  bool Commit(std::string* error = nullptr) const;

  std::filesystem::path schedule_path() const { return SchedulePath(_data_dir); }
  static std::filesystem::path SchedulePath(const std::filesystem::path& data_dir);
  // The stored schedule, soonest first; nullopt when the file is missing or unreadable.
  static std::optional<std::vector<Notification>> Load(const std::filesystem::path& data_dir,
                                                       std::string* error = nullptr);
  // What a notifier that last looked at `since` shows at `now`: the notifications that came
  // due in between, only the latest of each channel (a machine that was off for a week shows
  // one reminder, not a pile of them).
  static std::vector<Notification> Due(const std::vector<Notification>& schedule,
                                       std::int64_t since, std::int64_t now);

 private:
  std::filesystem::path _data_dir;
  std::vector<Channel> _channels;
  std::vector<Notification> _pending;
};

}  // namespace vantrel
