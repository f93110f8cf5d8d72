/*
 * Judges a write to the shared tree one record at a time. Touched turns the written paths and
 * values into the set of records they reach, whether a write lands above, on or below a record,
 * and Check picks the rule for one such path by its shape. The rules keep no state: they compare
 * what the two readers return for before and after the write, and answer with a refusal or
 * nothing. Each rule covers its own record and leans on the others for the rest, so a write is
 * covered only when every touched path goes through Check.
 */
#include "server/team_records.h"

#include <algorithm>
#include <set>

#include "shell/battle_levels.h"
#include "shell/elo_rating.h"
#include "shell/team_text_rules.h"

namespace vantrel::server {

namespace {

using Json = nlohmann::json;

enum class Kind { Profile, Friend, Team, Member, Waiting, Battle };

struct Pattern {
  Kind kind;
  std::vector<std::string> keys;  // "*": any key
};

// No two patterns match the same full path, as they differ in length or in a fixed key. A deep
// write can still touch two records: teams/t1/members/u1/is_co_leader lies below both the team t1
// and the membership u1.
const Pattern kPatterns[] = {
    {Kind::Profile, {"users", "*", "user_data"}},
    {Kind::Friend, {"users", "*", "friends", "*"}},
    {Kind::Team, {"teams", "*"}},
    {Kind::Member, {"teams", "*", "members", "*"}},
    {Kind::Waiting, {"team_battles", "waiting_list", "*"}},
    {Kind::Battle, {"team_battles", "battles", "*"}},
};

// The battle record's own fields; its scores and runs below are other records.
const std::set<std::string> kBattleFields = {"team_id1",       "team_id2",    "team_trophies1",
                                             "team_trophies2", "finish_time", "battle_type",
                                             "battle_type_arg"};
// "members" is listed because reading a team returns its whole subtree; without it, OnlyKeys would
// refuse every team that has members.
const std::set<std::string> kTeamFields = {"team_name", "team_description", "team_leader",
                                           "trophies",  "battle_id",        "members"};
// Level 6 is not in the set while 16 is, so a battle on "6,7,8" is refused.
const std::set<int> kChallengeLevels = {2, 3, 4, 5, 16, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Compares only the first n keys and does no bounds check, so n must not exceed the length of
// either the pattern or the path.
bool Fits(const Pattern& p, const DbPath& path, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (p.keys[i] != "*" && p.keys[i] != path[i]) return false;
  }
  return true;
}

// Finds the records inside a value written above them. Writing {"members": {"u1": {...}}} at
// teams/t1 starts the member pattern at depth 2, steps through "members" and "u1", and adds
// teams/t1/members/u1 at depth 4. A null or plain value above the pattern's depth has no children
// and adds nothing, so deleting teams/t1 lists the team but not its members.
void Collect(const Pattern& p, const Json& value, DbPath& path, std::set<DbPath>& out) {
  if (path.size() == p.keys.size()) {
    out.insert(path);
    return;
  }
  if (!value.is_object()) return;
  for (const auto& [key, child] : value.items()) {
    if (p.keys[path.size()] != "*" && p.keys[path.size()] != key) continue;
    // path is one shared buffer: each key pushed here must be popped after the call, or the next
    // sibling would be recorded below this one.
    path.push_back(key);
    Collect(p, child, path, out);
    path.pop_back();
  }
}

// A missing key, a non-object and a value of another type all give nothing, and a number stored as
// 5.0 is not whole. Callers that must tell a missing field from a bad one also ask contains().
std::optional<long long> Whole(const Json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(key);
  if (it == record.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<long long>();
}

std::optional<std::string> Text(const Json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool OnlyKeys(const Json& record, const std::set<std::string>& keys) {
  return std::all_of(record.items().begin(), record.items().end(),
                     [&](const auto& item) { return keys.contains(item.key()); });
}

TeamRecords::Refusal Bad(std::string reason) {
  return {422, std::move(reason)};
}

// "7,12,3": three different challenge levels.
bool BattleLevels(const std::string& text) {
  std::optional<std::vector<int>> levels = ParseBattleLevels(text);
  if (!levels || levels->size() != static_cast<std::size_t>(TeamRecords::BATTLE_LEVELS)) {
    return false;
  }
  std::set<int> seen;
  for (int level : *levels) {
    // insert reports false for a level already seen, so "7,12,7" fails at its third entry.
    if (!kChallengeLevels.contains(level) || !seen.insert(level).second) return false;
  }
  return true;
}

// The sums of a battle's scores by side, as the closing leader adds them.
std::pair<long long, long long> ScoreSums(const Json& scores, const std::string& own_team) {
  long long own = 0, other = 0;
  if (!scores.is_object()) return {0, 0};
  for (const auto& [uid, record] : scores.items()) {
    std::optional<long long> score = Whole(record, "score");
    std::optional<std::string> team = Text(record, "team_id");
    if (!score || !team) continue;
    (*team == own_team ? own : other) += *score;
  }
  return {own, other};
}

std::optional<TeamRecords::Refusal> CheckProfile(const Json& after) {
  if (!after.is_object()) return Bad("a profile is an object");
  if (!OnlyKeys(after, {"name", "skin", "league", "trophies"})) {
    return Bad("a profile holds only name, skin, league and trophies");
  }
  auto name = after.find("name");
  // The limit counts bytes, not letters: 64 bytes pass and 65 do not. The name itself may be
  // absent.
  if (name != after.end() && (!name->is_string() || name->get<std::string>().size() >
                                                        TeamRecords::MAX_PLAYER_NAME_BYTES)) {
    return Bad("a profile's name is a short text");
  }
  for (const char* key : {"skin", "league", "trophies"}) {
    if (after.contains(key) && !Whole(after, key))
      return Bad(std::string("a profile's ") + key + " is a whole number");
  }
  return std::nullopt;
}

std::optional<TeamRecords::Refusal> CheckFriend(const DbPath& path, const Identity& who,
                                                const TeamRecords::Reader& after,
                                                const Json& record) {
  // The path is users/owner/friends/other_side, so keys 1 and 3 are the two players.
  const std::string& owner = path[1];
  const std::string& other_side = path[3];
  if (owner == other_side) return Bad("a player is not his own friend");
  if (!record.is_object() || record.size() != 1 || !Whole(record, "time")) {
    return Bad("a friendship entry is {\"time\": seconds}");
  }
  // The player on the other side of the writer must exist.
  const std::string& other = who.uid == owner ? other_side : owner;
  // Reading the state after the write lets a profile created in the same write count. When the
  // writer is not the owner, it is the owner's profile that is looked up.
  if (after({"users", other, "user_data"}).is_null()) return Bad("no such player");
  return std::nullopt;
}

// Checks run from shape to history: first the team as the write leaves it must be well formed,
// then creation is settled on its own, and only then are battle and trophy moves compared with the
// old record. The later steps rely on the earlier ones, such as battle_id being either absent or a
// text.
std::optional<TeamRecords::Refusal> CheckTeam(const DbPath& path, const Identity& who,
                                              const TeamRecords::Reader& before,
                                              const TeamRecords::Reader& after,
                                              const TeamRecords::NameFinder& teams_named,
                                              std::int64_t now) {
  const std::string& team = path[1];
  Json old = before(path);
  Json now_team = after(path);
  if (now_team.is_null()) return std::nullopt;  // deleted by its leader (the rules say who)
  if (!now_team.is_object() || !OnlyKeys(now_team, kTeamFields)) {
    return Bad("a team holds only its name, description, leader, trophies, battle and members");
  }
  std::optional<std::string> name = Text(now_team, "team_name");
  if (!name) return Bad("a team needs its name");
  if (auto problem = TeamTextRules::NameProblem(*name)) return Bad(*problem);
  std::optional<std::string> description = Text(now_team, "team_description");
  if (now_team.contains("team_description") && !description) {
    return Bad("a team's description is a text");
  }
  if (description && !description->empty()) {
    if (auto problem = TeamTextRules::DescriptionProblem(*description)) return Bad(*problem);
  }
  std::optional<std::string> leader = Text(now_team, "team_leader");
  // The conditional yields a temporary copy, which the const reference keeps alive until the
  // function returns. A missing members key becomes null and fails the is_object test below.
  const Json& members = now_team.contains("members") ? now_team["members"] : Json();
  // Leader and members are both read after the write, so leadership can pass to a player in the
  // same write that changes the members, but a leader cannot leave without a successor.
  if (!leader || !members.is_object() || !members.contains(*leader)) {
    return Bad("a team's leader is one of its members");
  }
  if (members.size() > static_cast<std::size_t>(TeamTextRules::MAX_MEMBERS)) {
    return Bad("This team is full!");
  }
  if (now_team.contains("trophies") &&
      (!Whole(now_team, "trophies") || *Whole(now_team, "trophies") < 0)) {
    return Bad("a team's trophies are a whole number, never below 0");
  }
  std::optional<std::string> battle = Text(now_team, "battle_id");
  if (now_team.contains("battle_id") && (!battle || battle->size() > TeamRecords::MAX_ID_BYTES)) {
    return Bad("a team's battle is a battle's id");
  }
  bool created = old.is_null();
  std::optional<std::string> old_name = Text(old, "team_name");
  // The lookup runs only for a new or changed name, so an edit of the description alone does not
  // search for namesakes.
  if (created || old_name != name) {
    for (const std::string& id : teams_named(*name)) {
      if (id != team) return Bad("There is already a team called " + *name);
    }
  }
  // A missing count reads as 0, so dropping the trophies field from a team with 40 is judged as a
  // move from 40 to 0.
  long long trophies = Whole(now_team, "trophies").value_or(0);
  long long old_trophies = Whole(old, "trophies").value_or(0);
  std::optional<std::string> old_battle = Text(old, "battle_id");
  if (created) {
    if (trophies != 0 || battle) return Bad("a new team starts with 0 trophies and no battle");
    // The size test also keeps a founder from enrolling others while creating the team.
    if (*leader != who.uid || members.size() != 1) {
      return Bad("a new team has its founder as leader and only member");
    }
    return std::nullopt;
  }
  // A battle is taken only as it is created for this team, never again once closed.
  if (battle && battle != old_battle) {
    // Setting battle_id to an empty text on a team in a battle lands here too and is refused: a
    // battle is closed by removing the field, not by blanking it.
    if (old_battle && !old_battle->empty()) {
      return Bad("This team is in a battle already; it must be closed first");
    }
    DbPath record = {"team_battles", "battles", *battle};
    Json made = after(record);
    // Absent before and an object after means the battle is created by this very write.
    // CheckBattle, run for the battle's own path, then judges what it holds.
    bool fresh = before(record).is_null() && made.is_object();
    if (!fresh || (Text(made, "team_id1") != team && Text(made, "team_id2") != team)) {
      return Bad("a team takes only a battle being created for it");
    }
  }
  // True when this write closes the battle, that is, when the field held an id and is now gone.
  bool detached = old_battle && !old_battle->empty() && !battle;
  // The old record is read from before the write, so a write that closes the team's battle and
  // also deletes the battle record is still judged by its finish time and result.
  Json old_record = detached ? before({"team_battles", "battles", *old_battle}) : Json();
  if (detached && old_record.is_object()) {
    std::optional<long long> finish = Whole(old_record, "finish_time");
    // A finish time equal to now already counts as ended.
    if (finish && *finish > now) return Bad("The team battle has not ended yet");
  }
  if (trophies != old_trophies) {
    // Trophies move once per battle: as its leader closes it, by the battle's result.
    if (!detached || !old_record.is_object()) {
      return Bad("a team's trophies move only as it closes an ended battle");
    }
    // Finds which side of the record this team is, so that own and other below pick the matching
    // trophy fields.
    bool first = Text(old_record, "team_id1") == team;
    if (!first && Text(old_record, "team_id2") != team) {
      return Bad("the team was not in that battle");
    }
    // The result is worked out from the trophies noted in the battle when it was paired.
    // CheckBattle keeps those fields from changing afterwards, so both teams close with the same
    // starting figures.
    long long own = Whole(old_record, first ? "team_trophies1" : "team_trophies2").value_or(0);
    long long other = Whole(old_record, first ? "team_trophies2" : "team_trophies1").value_or(0);
    // Scores are taken from before the write, so any the closing write adds or changes do not
    // count towards its own result.
    auto [own_sum, other_sum] =
        ScoreSums(before({"team_battles", "battles", *old_battle, "scores"}), team);
    int expected =
        TeamBattleTrophies(static_cast<int>(own), static_cast<int>(other), own_sum, other_sum);
    // expected is the team's new total, not the change: it is compared with the whole stored
    // count.
    if (trophies != expected) {
      return Bad("the battle's result gives " + std::to_string(expected) + " trophies");
    }
  }
  return std::nullopt;
}

std::optional<TeamRecords::Refusal> CheckMember(const DbPath& path, const Identity& who,
                                                const TeamRecords::Reader& before,
                                                const TeamRecords::Reader& after,
                                                const Json& record) {
  const std::string& team = path[1];
  const std::string& uid = path[3];
  if (!record.is_object() || record.size() != 1 || !record.contains("is_co_leader") ||
      !record["is_co_leader"].is_boolean()) {
    return Bad("a membership is {\"is_co_leader\": true or false}");
  }
  // The leader is read after the write, so a new leader may receive the flag in the write that
  // promotes him. A team without a leader gives null, which equals no uid.
  Json leader = after({"teams", team, "team_leader"});
  if (record["is_co_leader"].get<bool>() && leader != uid) {
    return Bad("only the team's leader makes co-leaders");
  }
  // An existing member is held only to the shape and co-leader rules above; what follows concerns
  // joining.
  if (!before(path).is_null()) return std::nullopt;
  // Joining.
  if (uid != who.uid) return Bad("a player joins a team himself");
  // Size and battle need no check for a new team, since CheckTeam demands that it start with its
  // founder alone and without a battle.
  if (before({"teams", team}).is_null()) return std::nullopt;  // the team is being created
  Json members = after({"teams", team, "members"});
  // The count already includes the player joining, so reaching MAX_MEMBERS exactly is allowed and
  // one more is refused.
  if (members.is_object() &&
      members.size() > static_cast<std::size_t>(TeamTextRules::MAX_MEMBERS)) {
    return Bad("This team is full!");
  }
  // This looks at the state before the write, so closing a battle and joining the team must be two
  // separate writes.
  Json battle = before({"teams", team, "battle_id"});
  if (battle.is_string() && !battle.get<std::string>().empty()) {
    return Bad("A team in a battle takes no new members until the battle is closed");
  }
  return std::nullopt;
}

std::optional<TeamRecords::Refusal> CheckWaiting(const DbPath& path,
                                                 const TeamRecords::Reader& before,
                                                 const TeamRecords::Reader& after,
                                                 const Json& record, std::int64_t now) {
  const std::string& team = path[2];
  if (!record.is_object() || !OnlyKeys(record, {"trophies", "time"})) {
    return Bad("a waiting team is {\"trophies\": n, \"time\": seconds}");
  }
  std::optional<long long> trophies = Whole(record, "trophies");
  std::optional<long long> time = Whole(record, "time");
  Json team_record = after({"teams", team});
  if (!team_record.is_object()) return Bad("no such team");
  // A team that stores no trophies must still write "trophies": 0 here, because a missing number
  // is refused before the comparison.
  if (!trophies || *trophies != Whole(team_record, "trophies").value_or(0)) {
    return Bad("a waiting team names its own trophies");
  }
  // With now at 1000000, times from 996400 to 1003600 pass, both ends included.
  if (!time || *time < now - TeamRecords::CLOCK_SLACK_SECONDS ||
      *time > now + TeamRecords::CLOCK_SLACK_SECONDS) {
    return Bad("a waiting team names the time it started waiting");
  }
  // Read before the write, so a team cannot close its battle and start waiting again in one write.
  Json battle = before({"teams", team, "battle_id"});
  if (battle.is_string() && !battle.get<std::string>().empty()) {
    return Bad("This team is in a battle already; it must be closed first");
  }
  return std::nullopt;
}

std::optional<TeamRecords::Refusal> CheckBattle(const DbPath& path,
                                                const TeamRecords::Reader& before,
                                                const TeamRecords::Reader& after,
                                                std::int64_t now) {
  Json record = after(path);
  if (record.is_null()) return std::nullopt;
  Json old = before(path);
  // The record's own fields are written once; scores and runs below are written later.
  Json fields = Json::object(), old_fields = Json::object();
  // Copying just the fixed fields into two objects lets one comparison catch a changed, added or
  // removed field, while differences in scores and runs go unseen.
  for (const std::string& key : kBattleFields) {
    if (record.is_object() && record.contains(key)) fields[key] = record[key];
    if (old.is_object() && old.contains(key)) old_fields[key] = old[key];
  }
  if (!old.is_null()) {
    if (fields != old_fields) return Bad("a battle is never rewritten");
    return std::nullopt;
  }
  std::optional<std::string> t1 = Text(record, "team_id1");
  std::optional<std::string> t2 = Text(record, "team_id2");
  if (!t1 || !t2 || *t1 == *t2) return Bad("a battle is between two different teams");
  const std::string& battle = path[2];
  // Both teams must have been waiting before the write, and after it both must be off the list and
  // hold this battle's id. This is the counterpart of CheckTeam, which accepts a battle only if
  // its record names the team: together they keep the link the same from both ends.
  for (const std::string* team : {&*t1, &*t2}) {
    Json waiting = before({"team_battles", "waiting_list", *team});
    if (waiting.is_null()) return Bad("a battle pairs two teams on the waiting list");
    if (!after({"team_battles", "waiting_list", *team}).is_null() ||
        after({"teams", *team, "battle_id"}) != battle) {
      return Bad("pairing takes both teams off the list and gives both the battle, in one write");
    }
  }
  for (int side = 1; side <= 2; ++side) {
    const std::string& team = side == 1 ? *t1 : *t2;
    Json stored = before({"teams", team, "trophies"});
    long long trophies = stored.is_number_integer() ? stored.get<long long>() : 0;
    // An absent field never equals a number, so the battle must write 0 for a team without stored
    // trophies rather than leave the field out.
    if (Whole(record, side == 1 ? "team_trophies1" : "team_trophies2") != trophies) {
      return Bad("a battle names both teams' trophies");
    }
  }
  std::optional<long long> finish = Whole(record, "finish_time");
  // The slack applies to both ends: with now at 1000000, a finish time from 1169200 to 1176400 is
  // accepted.
  if (!finish || *finish < now + TeamRecords::BATTLE_SECONDS - TeamRecords::CLOCK_SLACK_SECONDS ||
      *finish > now + TeamRecords::BATTLE_SECONDS + TeamRecords::CLOCK_SLACK_SECONDS) {
    return Bad("a battle lasts 48 hours from its creation");
  }
  std::optional<std::string> levels = Text(record, "battle_type_arg");
  if (Whole(record, "battle_type") != 1 || !levels || !BattleLevels(*levels)) {
    return Bad("a battle is of type 1 on three different challenge levels");
  }
  return std::nullopt;
}

}  // namespace

// Gathering into a set makes a record reached by several writes appear once, and returns the paths
// in sorted order.
std::vector<DbPath> TeamRecords::Touched(const std::vector<std::pair<DbPath, Json>>& writes) {
  std::set<DbPath> out;
  for (const auto& [path, value] : writes) {
    for (const Pattern& p : kPatterns) {
      std::size_t n = p.keys.size();
      // A write at or below a record is cut back to the record's own path, so teams/t1/trophies
      // becomes teams/t1 and the whole team is judged again.
      if (path.size() >= n) {
        if (!Fits(p, path, n)) continue;
        // A battle's scores and runs are not its record.
        if (p.kind == Kind::Battle && path.size() > n && !kBattleFields.contains(path[n])) continue;
        out.insert(DbPath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n)));
      } else if (Fits(p, path, path.size())) {
        // Collect extends and shortens its path argument, so it works on a copy of the written
        // one.
        DbPath at = path;
        Collect(p, value, at, out);
      }
    }
  }
  return {out.begin(), out.end()};
}

std::optional<TeamRecords::Refusal> TeamRecords::Check(const DbPath& path, const Identity& who,
                                                       const Reader& before, const Reader& after,
                                                       const NameFinder& teams_named,
                                                       std::int64_t now) {
  for (const Pattern& p : kPatterns) {
    // Only a full record path matches, as Touched returns them; a path of any other shape falls
    // through the loop and is not refused.
    if (path.size() != p.keys.size() || !Fits(p, path, path.size())) continue;
    if (p.kind == Kind::Team) return CheckTeam(path, who, before, after, teams_named, now);
    if (p.kind == Kind::Battle) return CheckBattle(path, before, after, now);
    Json record = after(path);
    if (record.is_null()) return std::nullopt;  // removals are the rules' business
    switch (p.kind) {
      case Kind::Profile:
        return CheckProfile(record);
      case Kind::Friend:
        return CheckFriend(path, who, after, record);
      case Kind::Member:
        return CheckMember(path, who, before, after, record);
      case Kind::Waiting:
        return CheckWaiting(path, before, after, record, now);
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace vantrel::server
