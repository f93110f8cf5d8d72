#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend_record_types.h"

namespace vantrel {

// The friends and their challenge records, as the friends panel shows them. All arrays are
// parallel: index 0 is the player himself, then his friends in the order the database lists the
// keys under his "friends" node.
struct FriendsData {
  std::vector<std::string> _friends_ids;
  std::vector<UserData> _friends_user_data;
  std::vector<ChallengeData> _challenge_data_day;
  std::optional<std::vector<ChallengeData>> _challenge_data_day_previous;
  std::vector<ChallengeData> _challenge_data_week;
  std::optional<std::vector<ChallengeData>> _challenge_data_week_previous;
  // The periods it was read for.
  int _day = 0;
  int _week = 0;
};

// Challenge periods count from the Unix epoch of the server clock.
struct ChallengePeriods {
  static constexpr std::int32_t DAY_SECONDS = 86400;
  static constexpr std::int32_t WEEK_SECONDS = 604800;
  static int Day(std::int32_t server_time) { return server_time / DAY_SECONDS; }
  static int Week(std::int32_t server_time) { return server_time / WEEK_SECONDS; }
  // The node of a player's record for a period: "daily_challenge_" or "weekly_challenge_" and
  // the period's number.
  static std::string DailyName(int day) { return "daily_challenge_" + std::to_string(day); }
  static std::string WeeklyName(int week) { return "weekly_challenge_" + std::to_string(week); }
  // Seconds left in the period that holds server_time.
  static std::int32_t SecondsLeft(std::int32_t server_time, std::int32_t period) {
    return period - server_time % period;
  }
};

// The profile of a friend whose own cannot be read.
UserData DefaultFriendProfile();

// The order of a board's rows: players with a time first, shorter times first; players without
// a time (seconds 0) after them. Returns indices into records.
std::vector<std::size_t> ChallengeBoardOrder(const std::vector<ChallengeData>& records);

}  // namespace vantrel
