#include "online/friends_data.h"

#include <algorithm>
#include <numeric>

namespace vantrel {

UserData DefaultFriendProfile() {
  UserData user;
  user.name = "Friend";
  user.skin = 10;
  user.league = 1;
  user.trophies = 0;
  return user;
}

std::vector<std::size_t> ChallengeBoardOrder(const std::vector<ChallengeData>& records) {
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), 0);
  // Times 0, 12.5 and 9 give the order 2, 1, 0; equal times and untimed players keep their order
  // in records.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    float x = records[a].seconds;
    float y = records[b].seconds;
    bool timed_x = x > 0.0f;
    bool timed_y = y > 0.0f;
    if (timed_x != timed_y) return timed_x;
    return timed_x && x < y;
  });
  return order;
}

}  // namespace vantrel
