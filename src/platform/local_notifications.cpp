/*
 * Collects channels and pending notifications in memory and turns them into a JSON schedule file
 * and back. Commit writes both lists, Load reads back just the notifications, and Due picks from
 * such a list what to show for a span of time. Load and Due are static, so a reader needs the data
 * folder but no LocalNotifications object.
 */
#include "platform/local_notifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace vantrel {

// Ids stay unique: registering a known id overwrites that channel in place and keeps its position
// in the list.
void LocalNotifications::RegisterChannel(Channel channel) {
  auto same = [&](const Channel& c) { return c.id == channel.id; };
  auto it = std::find_if(_channels.begin(), _channels.end(), same);
  if (it != _channels.end()) {
    *it = std::move(channel);
  } else {
    _channels.push_back(std::move(channel));
  }
}

std::vector<LocalNotifications::Notification> LocalNotifications::Due(
    const std::vector<Notification>& schedule, std::int64_t since, std::int64_t now) {
  std::vector<Notification> due;
  for (const Notification& n : schedule) {
    // The span excludes `since` and includes `now`, so back-to-back calls neither repeat nor miss
    // a notification. With since 100 and now 200, one at 100 is skipped and one at 200 is shown;
    // the next call, with since 200, skips it.
    if (n.at <= since || n.at > now) continue;
    auto same = [&](const Notification& d) { return d.channel == n.channel; };
    auto it = std::find_if(due.begin(), due.end(), same);
    // At most one entry per channel is kept. On equal times the later one in the schedule wins,
    // and a replacement takes over the old slot, so the result follows the order in which channels
    // first came up, not time.
    if (it == due.end()) {
      due.push_back(n);
    } else if (n.at >= it->at) {
      *it = n;
    }
  }
  return due;
}

std::filesystem::path LocalNotifications::SchedulePath(const std::filesystem::path& data_dir) {
  return data_dir / "notifications.json";
}

bool LocalNotifications::Commit(std::string* error) const {
  nlohmann::json channels = nlohmann::json::array();
  for (const Channel& c : _channels)
    channels.push_back({{"id", c.id}, {"name", c.name}, {"importance", c.importance}});
  // Sorts a copy, because Commit is const and pending() keeps the order of scheduling. The pending
  // list is not cleared, so a second Commit writes the same entries again unless CancelAll ran in
  // between.
  std::vector<Notification> sorted = _pending;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Notification& a, const Notification& b) { return a.at < b.at; });
  nlohmann::json list = nlohmann::json::array();
  for (const Notification& n : sorted) {
    list.push_back({{"title", n.title},
                    {"text", n.text},
                    {"at", n.at},
                    {"channel", n.channel},
                    {"icon", n.icon}});
  }
  nlohmann::json doc = {{"channels", channels}, {"notifications", list}};
  return Files::WriteAllBytes(schedule_path(), doc.dump(2) + "\n", error);
}

std::optional<std::vector<LocalNotifications::Notification>> LocalNotifications::Load(
    const std::filesystem::path& data_dir, std::string* error) {
  std::optional<std::string> bytes = Files::ReadAllBytes(SchedulePath(data_dir), error);
  if (!bytes) return std::nullopt;
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check turns into an error text.
  nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("notifications") ||
      !doc["notifications"].is_array()) {
    if (error) *error = "the schedule is not a notification list";
    return std::nullopt;
  }
  std::vector<Notification> out;
  for (const nlohmann::json& n : doc["notifications"]) {
    if (!n.is_object() || !n.contains("title") || !n["title"].is_string() || !n.contains("at") ||
        !n["at"].is_number_integer()) {
      continue;  // one damaged entry does not hide the others
    }
    Notification note;
    // value() falls back to its default only when the key is absent; a present key of the wrong
    // type, such as a number for "text", throws, and that entry is skipped.
    try {
      note.title = n["title"].get<std::string>();
      note.text = n.value("text", std::string());
      note.at = n["at"].get<std::int64_t>();
      note.channel = n.value("channel", std::string());
      note.icon = n.value("icon", std::string("icon0"));
    } catch (const nlohmann::json::exception&) {
      continue;
    }
    out.push_back(std::move(note));
  }
  // Sorted again because the order in the file is not relied on; entries with equal times keep
  // their file order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Notification& a, const Notification& b) { return a.at < b.at; });
  return out;
}

}  // namespace vantrel
