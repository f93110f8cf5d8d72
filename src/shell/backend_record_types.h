#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace vantrel {

// The records of the backend database tree. Each is a plain class whose public fields are its
// JSON keys, written in declaration order ({"name":"Zebo","skin":10,"league":1,"trophies":0}).
// Fields() lists them for RecordToJson and RecordFromJson (backend_records.h). Reading is strict
// about types, since records come from other players: a missing key keeps the field's default, a
// key of the wrong type (or an integer out of range) makes the whole record unreadable.

template <class R, class T>
struct RecordField {
  const char* name;
  T R::*member;
};
template <class R, class T>
constexpr RecordField<R, T> F(const char* name, T R::*member) {
  return {name, member};
}

// "users"/uid/"user_data": the public profile.
struct UserData {
  std::string name;
  int skin = 0;
  int league = 0;
  int trophies = 0;
  static constexpr auto Fields() {
    return std::make_tuple(F("name", &UserData::name), F("skin", &UserData::skin),
                           F("league", &UserData::league), F("trophies", &UserData::trophies));
  }
};

// "users_stats"/uid: statistics for the operators.
struct Stats {
  int games_played = 0;
  int seconds_played = 0;
  int last_time_played = 0;  // server time
  int coins = 0;
  int gems = 0;
  static constexpr auto Fields() {
    return std::make_tuple(F("games_played", &Stats::games_played),
                           F("seconds_played", &Stats::seconds_played),
                           F("last_time_played", &Stats::last_time_played),
                           F("coins", &Stats::coins), F("gems", &Stats::gems));
  }
};

// "users"/uid/"friends"/friend uid.
struct FriendDB {
  int time = 0;  // Unix seconds of the device
  static constexpr auto Fields() { return std::make_tuple(F("time", &FriendDB::time)); }
};

// "users"/uid/"daily_challenge_"N or "weekly_challenge_"N.
struct ChallengeData {
  float seconds = 0.0f;
  std::string replay_id;
  static constexpr auto Fields() {
    return std::make_tuple(F("seconds", &ChallengeData::seconds),
                           F("replay_id", &ChallengeData::replay_id));
  }
};

// "teams"/team id/"members"/uid.
struct TeamMemberData {
  bool is_co_leader = false;
  static constexpr auto Fields() {
    return std::make_tuple(F("is_co_leader", &TeamMemberData::is_co_leader));
  }
};

// "teams"/team id. battle_id is absent while the team has no battle.
struct TeamData {
  std::string team_name;
  std::string team_description;
  std::string team_leader;  // uid
  int trophies = 0;
  std::optional<std::string> battle_id;
  std::map<std::string, TeamMemberData> members;
  static constexpr auto Fields() {
    return std::make_tuple(
        F("team_name", &TeamData::team_name), F("team_description", &TeamData::team_description),
        F("team_leader", &TeamData::team_leader), F("trophies", &TeamData::trophies),
        F("battle_id", &TeamData::battle_id), F("members", &TeamData::members));
  }
};

// "team_battles"/"waiting_list"/team id.
struct TeamWaitingListData {
  int trophies = 0;
  int time = 0;  // server time
  static constexpr auto Fields() {
    return std::make_tuple(F("trophies", &TeamWaitingListData::trophies),
                           F("time", &TeamWaitingListData::time));
  }
};

// "team_battles"/"battles"/battle id; its children "scores" and "replays" are read on their own.
struct BattleData {
  std::string team_id1;
  std::string team_id2;
  int team_trophies1 = 0;
  int team_trophies2 = 0;
  int finish_time = 0;  // server time
  int battle_type = 0;
  std::string battle_type_arg;
  static constexpr auto Fields() {
    return std::make_tuple(
        F("team_id1", &BattleData::team_id1), F("team_id2", &BattleData::team_id2),
        F("team_trophies1", &BattleData::team_trophies1),
        F("team_trophies2", &BattleData::team_trophies2),
        F("finish_time", &BattleData::finish_time), F("battle_type", &BattleData::battle_type),
        F("battle_type_arg", &BattleData::battle_type_arg));
  }
};

// .../battle id/"scores"/uid.
struct UserBattleScore {
  int score = 0;
  std::string team_id;
  static constexpr auto Fields() {
    return std::make_tuple(F("score", &UserBattleScore::score),
                           F("team_id", &UserBattleScore::team_id));
  }
};

// .../battle id/"replays"/"level"L/team id/uid.
struct TeamBattleReplay {
  float seconds = 0.0f;
  std::string replay_id;
  static constexpr auto Fields() {
    return std::make_tuple(F("seconds", &TeamBattleReplay::seconds),
                           F("replay_id", &TeamBattleReplay::replay_id));
  }
};

// "server_data": the operators' settings.
struct ServerDataDB {
  std::string challenge_levels;  // level numbers separated by commas
  int battle_version = 0;
  int aggressive_ads_time = 0;  // Unix time
  static constexpr auto Fields() {
    return std::make_tuple(F("challenge_levels", &ServerDataDB::challenge_levels),
                           F("battle_version", &ServerDataDB::battle_version),
                           F("aggressive_ads_time", &ServerDataDB::aggressive_ads_time));
  }
};

// "rewards"/inviter id/device id.
struct RewardDB {
  int time = 0;
  static constexpr auto Fields() { return std::make_tuple(F("time", &RewardDB::time)); }
};

// "feedback"/"feedback"N.
struct FeedbackDB {
  std::string text;
  int time = 0;  // Unix seconds of the device
  static constexpr auto Fields() {
    return std::make_tuple(F("text", &FeedbackDB::text), F("time", &FeedbackDB::time));
  }
};

// "replays"/"level"L/file name: one uploaded rated run.
struct ReplayDB {
  std::string player_name;
  int level = 0;
  int rating = 0;
  std::string file_name;  // "R_" and 10 random characters; also the record's key
  int skin_number = 0;
  int rope_number = 0;
  int number_of_frames = 0;
  int time = 0;  // upload time, Unix seconds
  int elo_rating = 0;
  // The signed-in player who raced it; the server refuses a record naming anybody else.
  std::string uid;
  static constexpr auto Fields() {
    return std::make_tuple(
        F("player_name", &ReplayDB::player_name), F("level", &ReplayDB::level),
        F("rating", &ReplayDB::rating), F("file_name", &ReplayDB::file_name),
        F("skin_number", &ReplayDB::skin_number), F("rope_number", &ReplayDB::rope_number),
        F("number_of_frames", &ReplayDB::number_of_frames), F("time", &ReplayDB::time),
        F("elo_rating", &ReplayDB::elo_rating), F("uid", &ReplayDB::uid));
  }
};

}  // namespace vantrel
