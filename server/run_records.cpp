/*
 * Decides whether a database write may store a run or a score. Touched matches the written paths
 * and values with kPatterns and turns them into record paths. Check takes one record path, reads
 * the record as it would stand after the write and picks the test by the pattern's kind. Runs go
 * on to CheckRun, which loads the stored file and hands it to the RunCheck of a level, while
 * scores are only bounded by the battle's number of levels. Level checks are built on first use
 * and shared under _mutex.
 */
#include "server/run_records.h"

#include <algorithm>
#include <charconv>
#include <regex>

#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "replays/run_check.h"
#include "server/file_store.h"

namespace vantrel::server {

namespace {

enum class Kind { Replay, Challenge, BattleRun, BattleScore };

struct Pattern {
  Kind kind;
  std::vector<std::string> keys;  // "*": any key
};

// Patterns of equal length differ in a fixed key, so a path fits at most one and PatternOf can
// return the first it finds.
const Pattern kPatterns[] = {
    {Kind::Replay, {"replays", "*", "*"}},
    {Kind::Challenge, {"users", "*", "*"}},
    {Kind::BattleRun, {"team_battles", "battles", "*", "replays", "*", "*", "*"}},
    {Kind::BattleScore, {"team_battles", "battles", "*", "scores", "*"}},
};

// The caller keeps i below p.keys.size(); it is not tested here.
bool KeyFits(const Pattern& p, std::size_t i, const std::string& key) {
  if (p.keys[i] != "*") return p.keys[i] == key;
  // Of a player's own node only the challenge times are runs.
  if (p.kind == Kind::Challenge && i == 2) {
    return key.starts_with("daily_challenge_") || key.starts_with("weekly_challenge_");
  }
  return true;
}

// The pattern a record path fits, if any.
const Pattern* PatternOf(const DbPath& path) {
  for (const Pattern& p : kPatterns) {
    // Lengths must agree, so a path leading inside a record has no pattern here; Touched cuts such
    // paths back to the record.
    if (path.size() != p.keys.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; i < path.size() && fits; ++i)
      fits = KeyFits(p, i, path[i]);
    if (fits) return &p;
  }
  return nullptr;
}

// Walks down a written value with path as the shared stack of keys: a child's key is pushed before
// the call and popped after it, so path is unchanged on return. Writing {"level3": {"a": {}}} at
// replays yields replays/level3/a.
void Collect(const Pattern& p, const nlohmann::json& value, DbPath& path,
             std::vector<DbPath>& out) {
  if (path.size() == p.keys.size()) {
    if (!value.is_null()) out.push_back(path);
    return;
  }
  if (!value.is_object()) return;
  for (const auto& [key, child] : value.items()) {
    if (!KeyFits(p, path.size(), key)) continue;
    path.push_back(key);
    Collect(p, child, path, out);
    path.pop_back();
  }
}

// "level12" -> 12.
std::optional<int> LevelOfKey(const std::string& key) {
  if (!key.starts_with("level")) return std::nullopt;
  int level = 0;
  const char* begin = key.data() + 5;
  const char* end = key.data() + key.size();
  auto [at, ec] = std::from_chars(begin, end, level);
  // Testing at against end refuses trailing characters, so "level12x" names no level; a number too
  // large for int is reported through ec.
  if (ec != std::errc() || at != end || begin == end || level <= 0) return std::nullopt;
  return level;
}

std::optional<std::string> Text(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Only JSON integers count: 3.0 is parsed as a decimal and gives nothing.
std::optional<long long> Whole(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_number_integer()) return std::nullopt;
  // Larger unsigned values are refused so that the conversion to long long cannot overflow.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > 1ull << 62) return std::nullopt;
  return it->get<long long>();
}

std::optional<float> Seconds(const nlohmann::json& record) {
  auto it = record.find("seconds");
  if (it == record.end() || !it->is_number()) return std::nullopt;
  double s = it->get<double>();
  // Written as a negation so that NaN, which fails every ordering comparison, is refused as well.
  if (!(s > 0.0) || s > 1e6) return std::nullopt;
  return static_cast<float>(s);
}

RunRecords::Refusal Unbelieved(std::string reason) {
  return {422, "the run cannot be believed: " + std::move(reason)};
}

}  // namespace

RunRecords::RunRecords(FileStore& files, std::vector<std::filesystem::path> asset_roots)
    : _files(files), _asset_roots(std::move(asset_roots)) {
  // At most six digits and no leading zero, so std::stoi cannot overflow and "level007.tmj" is
  // passed over.
  static const std::regex level_file(R"(level([1-9][0-9]{0,5})\.tmj)");
  for (const auto& root : _asset_roots) {
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty range instead of an exception,
    // and that root adds no levels.
    for (const auto& entry : std::filesystem::directory_iterator(root / "levels", ec)) {
      std::smatch m;
      std::string name = entry.path().filename().string();
      if (std::regex_match(name, m, level_file)) _levels.push_back(std::stoi(m[1]));
    }
  }
  std::sort(_levels.begin(), _levels.end());
  // unique drops only equal neighbours, which is why the sort comes first; a level found under two
  // roots is then listed once.
  _levels.erase(std::unique(_levels.begin(), _levels.end()), _levels.end());
}

RunRecords::~RunRecords() = default;

std::vector<DbPath> RunRecords::Touched(
    const std::vector<std::pair<DbPath, nlohmann::json>>& writes) {
  std::vector<DbPath> out;
  for (const auto& [path, value] : writes) {
    for (const Pattern& p : kPatterns) {
      // Only the keys both sides have are compared. A write at team_battles shares one key with
      // both battle patterns, so its value is searched for records of both kinds.
      std::size_t shared = std::min(path.size(), p.keys.size());
      bool fits = true;
      for (std::size_t i = 0; i < shared && fits; ++i)
        fits = KeyFits(p, i, path[i]);
      if (!fits) continue;
      if (path.size() >= p.keys.size()) {
        // A write inside a record changes that record.
        out.emplace_back(path.begin(), path.begin() + static_cast<long>(p.keys.size()));
      } else {
        DbPath at = path;
        Collect(p, value, at, out);
      }
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Holds _mutex while loading, so two threads asking for the same level never build its check
// twice, though the second waits. A failed load is kept as a null pointer and not tried again.
std::shared_ptr<const RunCheck> RunRecords::LevelCheck(int level) {
  std::lock_guard lock(_mutex);
  auto it = _checks.find(level);
  if (it != _checks.end()) return it->second;
  std::string error;
  std::shared_ptr<const RunCheck> check = RunCheck::ForLevel(_asset_roots, level, &error);
  // A level file that does not read is no level: its runs are refused like those of a level
  // this server does not have.
  _checks.emplace(level, check);
  return check;
}

// Returns nothing when the run passes. Values the record does not state, such as the frames of a
// challenge, go into the claim as empty optionals.
std::optional<RunRecords::Refusal> RunRecords::CheckRun(
    const std::string& folder, const std::string& name, const Identity& who,
    std::optional<int> level, std::optional<int> frames, std::optional<float> seconds,
    std::optional<std::string> player_name) {
  if (!FileStore::IsValidName(name)) return Unbelieved("the record names no valid file");
  std::optional<std::string> owner = _files.Owner(folder, name);
  // Bytes are fetched only when there is an owner, so once bytes is known to be set, owner can be
  // dereferenced too.
  std::optional<std::string> bytes = owner ? _files.Get(folder, name) : std::nullopt;
  if (!bytes) return Unbelieved("the run's file is not stored");
  if (*owner != who.uid) return Refusal{403, "the run's file belongs to another player"};
  std::string error;
  std::unique_ptr<ReplayData> run = ReplayFileReader::ReadAllBytes(*bytes, &error);
  if (!run) return Unbelieved("the replay file cannot be read: " + error);
  RunClaim claim{frames, seconds, std::move(player_name)};
  if (level) {
    std::shared_ptr<const RunCheck> check = LevelCheck(*level);
    if (!check) return Unbelieved("this server has no level " + std::to_string(*level));
    std::string reason = check->Check(*run, claim);
    if (!reason.empty()) return Unbelieved(reason);
    return std::nullopt;
  }
  // No level named: the run must have been raced on one of them.
  std::string first_reason;
  // The first level that accepts the run ends the search. Only the first failure is kept, so a
  // refusal quotes the lowest level whose check loaded, not the one the run came closest to
  // passing.
  for (int known : _levels) {
    std::shared_ptr<const RunCheck> check = LevelCheck(known);
    if (!check) continue;
    std::string reason = check->Check(*run, claim);
    if (reason.empty()) return std::nullopt;
    if (first_reason.empty()) first_reason = "level " + std::to_string(known) + ": " + reason;
  }
  if (first_reason.empty()) return Unbelieved("this server has no levels");
  return Unbelieved("it was raced on none of the levels (" + first_reason + ")");
}

std::optional<RunRecords::Refusal> RunRecords::Check(const DbPath& path, const Identity& who,
                                                     const Reader& after) {
  const Pattern* pattern = PatternOf(path);
  if (!pattern) return std::nullopt;
  nlohmann::json record = after(path);
  if (record.is_null()) return std::nullopt;
  if (!record.is_object()) return Unbelieved("its record is not an object");
  switch (pattern->kind) {
    case Kind::Replay: {
      std::optional<int> level = LevelOfKey(path[1]);
      if (!level) return Unbelieved("\"" + path[1] + "\" names no level");
      // An empty optional differs from any value, so a missing or non-string uid is refused by
      // this same test; file_name and level below work alike.
      if (Text(record, "uid") != who.uid) return Refusal{403, "the record names another player"};
      if (Text(record, "file_name") != path[2]) {
        return Unbelieved("the record's file_name is not its key");
      }
      if (Whole(record, "level") != *level) return Unbelieved("the record's level is not its key");
      std::optional<long long> frames = Whole(record, "number_of_frames");
      std::optional<std::string> name = Text(record, "player_name");
      // The range is tested on the long long, before the cast to int below.
      if (!frames || *frames <= 0 || *frames > RunCheck::MAX_FRAMES || !name) {
        return Unbelieved("the record needs its player_name and number_of_frames");
      }
      return CheckRun("replays", path[2], who, level, static_cast<int>(*frames), std::nullopt,
                      std::move(name));
    }
    case Kind::Challenge:
    case Kind::BattleRun: {
      std::optional<float> seconds = Seconds(record);
      std::optional<std::string> file = Text(record, "replay_id");
      if (!seconds || !file) return Unbelieved("the record needs its seconds and replay_id");
      if (pattern->kind == Kind::Challenge) {
        return CheckRun("challenge_friends", *file, who, std::nullopt, std::nullopt, seconds,
                        std::nullopt);
      }
      std::optional<int> level = LevelOfKey(path[4]);
      if (!level) return Unbelieved("\"" + path[4] + "\" names no level");
      return CheckRun("replays_team_battles", *file, who, level, std::nullopt, seconds,
                      std::nullopt);
    }
    case Kind::BattleScore: {
      // A total of the battle's levels, each worth at most MAX_LEVEL_SCORE.
      nlohmann::json levels = after({"team_battles", "battles", path[2], "battle_type_arg"});
      long long count = 0;
      if (levels.is_string()) {
        const std::string text = levels.get<std::string>();
        // Levels are counted by their commas: "3,7,12" has two, so three levels and a score of up
        // to 3 * 5500 = 16500. Without such a text the count stays 0 and only a score of 0 passes.
        count = text.empty() ? 0 : 1 + std::count(text.begin(), text.end(), ',');
      }
      std::optional<long long> score = Whole(record, "score");
      if (!score || *score < 0 || *score > count * MAX_LEVEL_SCORE) {
        return Refusal{
            422, "the score is not one the battle's " + std::to_string(count) + " levels can give"};
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace vantrel::server
