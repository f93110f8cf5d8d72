#pragma once

#include <cstdint>
#include <vector>

#include "platform/local_notifications.h"

namespace vantrel {

class PreferenceStore;

// The reminders the game leaves on the device: after 3, 7 and 30 days away, the free chests,
// a chest left to open or to unlock, and a chest's unlocking. Every scheduling replaces the
// last, so only the latest call's notifications are pending and the idle reminders count from
// the last time the game was used.
struct NotificationSchedule {
  static constexpr const char* IDLE_CHANNEL = "idle_notification_id";
  static constexpr const char* CHEST_CHANNEL = "unlock_chest_notification_id";
  // An unlocking chest gets a notice only with more than this left.
  static constexpr int MIN_UNLOCK_NOTICE_SECONDS = 300;

  // The notifications for the store's state at server time `server_time` (0: unknown) and
  // device time `now`.
  static std::vector<LocalNotifications::Notification> Build(const PreferenceStore& prefs,
                                                             std::int32_t server_time,
                                                             std::int64_t now);
  static std::vector<LocalNotifications::Channel> Channels();
};

}  // namespace vantrel
