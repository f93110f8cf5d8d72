// The friends and their challenge records, read one node after another behind the gate.
#include <utility>

#include "online/server_data.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

using Gate = GameData::DB_QUERY_STATUS;

// Whether an aggregate answers an ask for these periods.
bool Answers(const FriendsData& data, int day, int week, bool day_previous, bool week_previous) {
  // Day and week must match exactly, but the previous periods count only when asked for, so an
  // aggregate that holds more than the ask still answers it.
  return data._day == day && data._week == week &&
         (!day_previous || data._challenge_data_day_previous) &&
         (!week_previous || data._challenge_data_week_previous);
}

// The friends' ids under the player's "friends" node, after a place for the player's own: none
// when the node is missing; false (logged) when it does not hold ids.
bool ReadFriendIds(const DataSnapshot& snapshot, std::vector<std::string>& ids) {
  // A player without friends may have no such node, which is a normal answer: ids stays empty and
  // the caller makes the first place.
  if (!snapshot.Exists()) return true;
  if (!snapshot.Value().is_object()) {
    Log::Line("DB Error parsing " + snapshot.GetRawJsonValue());
    return false;
  }
  ids.assign(1, std::string());
  for (const DataSnapshot& child : snapshot.Children())
    ids.push_back(child.Key());
  return true;
}

}  // namespace

// Returns the cached aggregate or null and does not wait: a miss starts the refresh, and the
// caller asks again in a later frame. The pointer stays owned by ServerData and ends with the next
// refresh, so it must not be kept. An ask for other periods during a refresh gets null and starts
// nothing; it has to be repeated once that refresh is over.
const FriendsData* ServerData::GetFriendsUserData(int challenge_day, int challenge_week,
                                                  bool challenge_day_previous,
                                                  bool challenge_week_previous) {
  auto now = static_cast<float>(GameTime());
  if (_friends_data && now - _friends_data_received < FRIENDS_KEEP_SECONDS &&
      Answers(*_friends_data, challenge_day, challenge_week, challenge_day_previous,
              challenge_week_previous)) {
    return _friends_data.get();
  }
  if (!_getting_friends_data) {
    _getting_friends_data = true;
    Start(GetFriendsUserDataFromServer(challenge_day, challenge_week, challenge_day_previous,
                                       challenge_week_previous),
          "GetFriendsUserDataFromServer");
  }
  return nullptr;
}

// Reads the ids, then the profiles, then the wanted periods, one after another through
// ReadBehindGate. The result grows in a local aggregate and is published only at the end, so
// callers see a whole one or none; a read without an answer drops what was gathered.
Routine ServerData::GetFriendsUserDataFromServer(int challenge_day, int challenge_week,
                                                 bool challenge_day_previous,
                                                 bool challenge_week_previous) {
  GameData& g = _game_data;
  // Clears the running mark however the refresh ends (its object may go with it).
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{_getting_friends_data};
  _getting_friends_data = true;
  // Counted from the last attempt, not the last success, so failing refreshes are spaced out too.
  while (GameTime() - _friends_data_last_attempt < FRIENDS_RETRY_SECONDS)
    co_await NextFrame();
  _friends_data_last_attempt = static_cast<float>(GameTime());
  while (g._db_query_status != Gate::Ready)
    co_await NextFrame();
  Log::Line("GetFriendsUserDataFromServer Start");
  std::string me = g.UserID();
  if (me.empty() || !connected()) co_return;
  // The old aggregate goes before the reads begin, so askers get null until the new one is
  // complete.
  _friends_data.reset();
  auto data = std::make_shared<FriendsData>();
  data->_day = challenge_day;
  data->_week = challenge_week;
  DatabaseReference users = _database_reference.Child("users");

  auto answer = std::make_shared<std::optional<DataSnapshot>>();
  co_await ReadBehindGate(users.ChildKey(me).Child("friends"), READER_FRIENDS_IDS, answer);
  bool ok = *answer && ReadFriendIds(**answer, data->_friends_ids);
  if (data->_friends_ids.empty()) data->_friends_ids.assign(1, std::string());
  data->_friends_ids[0] = me;
  // Stopping here keeps a failed read from being cached as an empty list of friends.
  if (!ok) co_return;

  Log::Line("GetFriendsUserDataFromServer got unique ids");
  // Each id adds exactly one profile, a default one if need be, so that an index means the same
  // person in the ids, the profiles and the challenge lists.
  for (const std::string& id : data->_friends_ids) {
    DatabaseReference node;
    try {
      node = users.ChildKey(id).Child("user_data");
    } catch (const std::exception&) {
      // A key the database could not hold is nobody's: shown as an unknown friend.
      data->_friends_user_data.push_back(DefaultFriendProfile());
      continue;
    }
    co_await ReadBehindGate(node, READER_FRIENDS_PROFILES, answer);
    if (!*answer) co_return;
    data->_friends_user_data.push_back(
        RecordIn<UserData>(**answer).value_or(DefaultFriendProfile()));
  }

  Log::Line("GetFriendsUserDataFromServer got friends data");
  struct Period {
    std::string key;
    bool wanted;
    std::vector<ChallengeData>* out;
    std::optional<std::vector<ChallengeData>>* optional_out;
  };
  // For day 12 with the previous day wanted, the first two entries read days 12 and 11. An
  // unwanted previous period leaves its optional empty, which is what Answers tests.
  Period periods[] = {
      {ChallengePeriods::DailyName(challenge_day), true, &data->_challenge_data_day, nullptr},
      {ChallengePeriods::DailyName(challenge_day - 1), challenge_day_previous, nullptr,
       &data->_challenge_data_day_previous},
      {ChallengePeriods::WeeklyName(challenge_week), true, &data->_challenge_data_week, nullptr},
      {ChallengePeriods::WeeklyName(challenge_week - 1), challenge_week_previous, nullptr,
       &data->_challenge_data_week_previous},
  };
  for (Period& period : periods) {
    if (!period.wanted) continue;
    auto records = std::make_shared<std::vector<ChallengeData>>();
    for (const std::string& id : data->_friends_ids) {
      DatabaseReference node;
      try {
        node = users.ChildKey(id).ChildKey(period.key);
      } catch (const std::exception&) {
        records->push_back(ChallengeData{});
        continue;
      }
      co_await ReadBehindGate(node, READER_FRIENDS_CHALLENGES, answer);
      if (!*answer) co_return;
      std::optional<ChallengeData> record = RecordIn<ChallengeData>(**answer);
      // A missing node only means no record for this period, so just a node that exists but cannot
      // be read is logged. Both add an empty record.
      if (!record && (*answer)->Exists()) {
        Log::Line("DB Error parsing3 " + (*answer)->GetRawJsonValue());
      }
      records->push_back(record.value_or(ChallengeData{}));
    }
    if (period.out) *period.out = std::move(*records);
    if (period.optional_out) *period.optional_out = std::move(*records);
  }
  Log::Line("GetFriendsUserDataFromServer End");
  _friends_data = std::make_unique<FriendsData>(std::move(*data));
  _friends_data_received = static_cast<float>(GameTime());
}

}  // namespace vantrel
