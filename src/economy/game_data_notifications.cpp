// The device's reminders, scheduled again whenever the game starts, comes back from the
// background or its chests change.
#include "economy/notification_schedule.h"
#include "platform/app.h"
#include "platform/local_notifications.h"
#include "platform/log.h"
#include "shell/game_data.h"

namespace vantrel {

void GameData::SendNotifications() {
  Log::Line("SendNotifications");
  LocalNotifications notifications(app().files().persistent_data_path());
  notifications.CancelAll();
  for (LocalNotifications::Channel channel : NotificationSchedule::Channels())
    notifications.RegisterChannel(std::move(channel));
  for (LocalNotifications::Notification n :
       NotificationSchedule::Build(app().prefs(), ServerTime(), DeviceTime())) {
    notifications.Schedule(std::move(n));
  }
  std::string error;
  if (!notifications.Commit(&error)) Log::Line("SendNotifications error=" + error);
}

}  // namespace vantrel
