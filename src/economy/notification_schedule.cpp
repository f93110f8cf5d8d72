/*
 * Turns the stored chest slots and player name into a list of local notifications, without writing
 * to the store. One pass over the slots collects what is open, unlocking or waiting, and the list
 * is then built from those flags. `server_time` drives the chest timers, while `now` is the base
 * to which each delay in seconds is added.
 */
#include "economy/notification_schedule.h"

#include <string>

#include "economy/free_chests.h"
#include "economy/loot_box_data.h"
#include "platform/preference_store.h"
#include "shell/nickname_list.h"
#include "shell/preference_keys.h"

namespace vantrel {

std::vector<LocalNotifications::Channel> NotificationSchedule::Channels() {
  return {{IDLE_CHANNEL, "Idle Notification", 4},
          {CHEST_CHANNEL, "Chest Unlocked Notification", 4}};
}

std::vector<LocalNotifications::Notification> NotificationSchedule::Build(
    const PreferenceStore& prefs, std::int32_t server_time, std::int64_t now) {
  using State = LootBoxData::LootBoxState;
  // A player still carrying a default name is not addressed by it.
  std::string n = prefs.GetString(PrefKeys::PLAYER_NAME, "");
  if (NicknameList::IsDefaultName(n)) n.clear();
  if (!n.empty()) n += "! ";

  bool open_pending = server_time != 0 && FreeChests::Available(prefs, server_time) > 0;
  bool unlocking = false;  // a chest whose unlocking gets a notice
  bool any_unlocking = false;
  bool unlock_pending = false;
  int unlock_left = 0;
  std::string chest_name;
  for (int i = 0; i < LootBoxData::SLOTS_COUNT; ++i) {
    State state = LootBoxData::GetLootBoxState(prefs, i);
    if (state == State::Unlocked) open_pending = true;
    if (state == State::Unlocking) {
      // Set even when the time left is too short for a notice, so the player is not told to start
      // a chest while one is unlocking.
      any_unlocking = true;
      int left = LootBoxData::TimeLeftToUnlock(prefs, i, server_time);
      if (left > MIN_UNLOCK_NOTICE_SECONDS) {
        unlocking = true;
        // Holds one chest; if several slots qualified, the last would win.
        unlock_left = left;
        chest_name = std::string(LootBoxData::ChestName(LootBoxData::GetLootBoxType(prefs, i)));
      }
    }
  }
  // While a chest unlocks, none waits to be started.
  if (!any_unlocking) {
    for (int i = 0; i < LootBoxData::SLOTS_COUNT; ++i) {
      if (LootBoxData::GetLootBoxState(prefs, i) == State::Locked) unlock_pending = true;
    }
  }

  std::vector<LocalNotifications::Notification> out;
  auto add = [&](std::string title, std::string text, std::int64_t after, const char* channel) {
    out.push_back({std::move(title), std::move(text), now + after, channel, "icon0"});
  };
  // Delays are in seconds: 259200 is 3 days, 604800 is 7, 2592000 is 30, and 28800 is 8 hours.
  add(n + "New daily mission is ready!", "Complete your daily mission for a reward!", 259200,
      IDLE_CHANNEL);
  add(n + "Come back and Play Vantrel!", "", 604800, IDLE_CHANNEL);
  add(n + "We miss you! Play Vantrel!", "", 2592000, IDLE_CHANNEL);
  add("Free Chest is ready to collect!", "", 28800, CHEST_CHANNEL);
  // A chest ready to open takes precedence over one waiting to be started, so at most one of these
  // pairs is added, after 10 minutes and 22 hours.
  if (open_pending) {
    add("Oops! You forgot to open a chest!", "", 600, CHEST_CHANNEL);
    add("Forgot to open a chest? Here is a reminder!", "", 79200, CHEST_CHANNEL);
  } else if (unlock_pending) {
    add("Oops! You forgot to unlock a chest!", "", 600, CHEST_CHANNEL);
    add("Forgot to unlock a chest? Here is a reminder!", "", 79200, CHEST_CHANNEL);
  }
  // Independent of the pair above. With 3600 seconds left the notices fall at now + 3600 and now +
  // 82800.
  if (unlocking) {
    add(chest_name + " is unlocked!", "", unlock_left, CHEST_CHANNEL);
    add(chest_name + " is unlocked! collect your prizes now!", "", unlock_left + 79200,
        CHEST_CHANNEL);
  }
  return out;
}

}  // namespace vantrel
