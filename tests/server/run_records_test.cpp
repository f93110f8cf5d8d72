// The server believes a run's record only when the run behind it can have been raced as the
// record says: tampered runs are refused with 422 and a reason, and never listed.
#include <functional>
#include <string>
#include <vector>

#include "replays/run_check.h"
#include "replays/seed_runs.h"
#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

// Uploads runs and then their records, and checks which records the server takes. Publish starts
// from a seed run of level 2: tamper changes the run before it is encoded, and claim changes the
// record built from it, so a case can bend either side. The file goes first, because the server
// compares the record with the stored run. The challenge and battle checks start from
// StoreHonestRun, whose returned record is accepted unchanged.
class RunRecordsTest : public BackendTest {
 protected:
  // A seed run of level 2 changed by tamper, stored by who as name; its record as the game
  // writes it, changed by claim.
  Reply Publish(const std::string& name, const Player& who,
                const std::function<void(ReplayData&)>& tamper,
                const std::function<void(nlohmann::json&)>& claim,
                const std::string& level_key = "level2") {
    std::unique_ptr<ReplayData> run = LoadSeedRun(2);
    EXPECT_TRUE(run);
    tamper(*run);
    // The upload of a tampered run is expected to succeed; the refusal comes with the record.
    EXPECT_EQ(Call("PUT", "/files/replays/" + name, EncodeRun(*run), who.token).status, 200);
    // Built from the run after tamper, so file and record agree unless claim parts them.
    nlohmann::json record = {
        {"player_name", run->_player_name},           {"level", 2},         {"file_name", name},
        {"number_of_frames", run->_number_of_frames}, {"elo_rating", 1500}, {"uid", who.uid}};
    claim(record);
    return Put("/db/replays/" + level_key + "/" + name + ".json", record, who);
  }
};

ReplayFrame& At(ReplayData& run, int i) {
  return run._replay_frames[static_cast<std::size_t>(i)];
}

TEST_F(RunRecordsTest, ATamperedRunIsRefusedWithItsReasonAndNeverListed) {
  Player a = SignIn();
  auto same = [](ReplayData&) {};
  auto as_raced = [](nlohmann::json&) {};
  struct Case {
    const char* what;
    std::function<void(ReplayData&)> tamper;
    std::function<void(nlohmann::json&)> claim;
    std::string level_key;
    int status;
    const char* reason;
  };
  // A changed level comes with a changed key where the run or the level itself must give it away,
  // and without one where the record contradicts its path.
  const std::vector<Case> cases = {
      {"the run as raced", same, as_raced, "level2", 200, ""},
      {"a teleport half way",
       [](ReplayData& r) { At(r, r._number_of_frames / 2)._player_position_x += 25.0f; }, as_raced,
       "level2", 422, "faster than any rope"},
      {"a straight line through every wall",
       [](ReplayData& r) {
         Vec2 from = At(r, 0).position(), to = At(r, r._number_of_frames - 1).position();
         // The first and last frames stay and the frames between are spread evenly, so the motion
         // has no jump: with 101 frames, frame 50 lands at 50 / 100 = 0.5 of the way. The cast
         // keeps the division from being an integer one, which would give 0.
         for (int i = 1; i + 1 < r._number_of_frames; ++i) {
           Vec2 p = Vec2::Lerp(from, to, static_cast<float>(i) / (r._number_of_frames - 1));
           At(r, i)._player_position_x = p.x;
           At(r, i)._player_position_y = p.y;
         }
       },
       as_raced, "level2", 422, "passes through a wall"},
      {"a time of one second", [](ReplayData& r) { r._replay_time = 1.0f; }, as_raced, "level2",
       422, "frames, not"},
      {"a record with other frames than the file", same,
       [](nlohmann::json& j) { j["number_of_frames"] = 20; }, "level2", 422, "the file holds"},
      {"a record under another runner's name", same,
       [](nlohmann::json& j) { j["player_name"] = "Champion"; }, "level2", 422, "player name"},
      {"a run of level 2 listed for level 3", same, [](nlohmann::json& j) { j["level"] = 3; },
       "level3", 422, "does not start at"},
      {"a level the server does not have", same, [](nlohmann::json& j) { j["level"] = 999; },
       "level999", 422, "has no level 999"},
      {"a record whose level is not its key", same, [](nlohmann::json& j) { j["level"] = 3; },
       "level2", 422, "level is not its key"},
      {"a record naming another file", same, [](nlohmann::json& j) { j["file_name"] = "R_never"; },
       "level2", 422, "file_name is not its key"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new name for each case, because the server refuses other bytes from a player under a
    // stored name.
    std::string name = "R_case" + std::to_string(n++);
    Reply r = Publish(name, a, c.tamper, c.claim, c.level_key);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    if (c.status == 200) continue;
    // A reply without an error field gives an empty text here, which fails the search instead of
    // throwing.
    EXPECT_NE(r.Json().value("error", "").find(c.reason), std::string::npos)
        << c.what << ": " << r.body;
    EXPECT_TRUE(Stored("replays/" + c.level_key + "/" + name).is_null()) << c.what;
  }

  // A record may only follow its file, stored by the same player.
  nlohmann::json early = {{"player_name", "a"},
                          {"level", 2},
                          {"file_name", "R_early"},
                          {"number_of_frames", 100},
                          {"uid", a.uid}};
  // No file was uploaded under R_early, so there is no run to check the record against.
  Reply r = Put("/db/replays/level2/R_early.json", early, a);
  EXPECT_EQ(r.status, 422) << r.body;
  EXPECT_NE(r.body.find("not stored"), std::string::npos) << r.body;
}

TEST_F(RunRecordsTest, ChallengeTimesAndBattleScoresAreBoundByTheirRuns) {
  Player a = SignIn();
  nlohmann::json challenge = StoreHonestRun("challenge_friends", "R_ch", a);
  const std::string mine = "/db/users/" + a.uid + "/daily_challenge_9.json";
  nlohmann::json faster = challenge;
  // Just the time differs, 5 seconds less than in the accepted record, so the refusal rests on the
  // run behind it.
  faster["seconds"] = challenge["seconds"].get<float>() - 5.0f;
  Reply r = Put(mine, faster, a);
  EXPECT_EQ(r.status, 422) << r.body;
  EXPECT_NE(r.body.find("raced on none of the levels"), std::string::npos) << r.body;
  // A time without a file names no run to check it by.
  nlohmann::json unnamed = {{"seconds", 12.0}};
  EXPECT_EQ(Put(mine, unnamed, a).status, 422);
  EXPECT_EQ(Put(mine, challenge, a).status, 200);

  // A battle of three levels gives at most three times the best level score.
  nlohmann::json world = {
      {"teams",
       {{"T1",
         {{"team_name", "one"},
          {"team_leader", a.uid},
          {"members", {{a.uid, {{"is_co_leader", true}}}}}}}}},
      {"team_battles",
       {{"battles",
         {{"X1", {{"team_id1", "T1"}, {"team_id2", "T2"}, {"battle_type_arg", "2,3,4"}}}}}}}};
  ASSERT_EQ(Call("PATCH", "/db/.json", world.dump(), kOperatorToken).status, 200);
  const std::string score = "/db/team_battles/battles/X1/scores/" + a.uid + ".json";
  // The bound is 3 * 5500 = 16500: that score passes and one point more does not. 3000 comes after
  // 16500, so a score may also go down.
  for (auto [value, status] : {std::pair{16500, 200}, {16501, 422}, {-1, 422}, {3000, 200}}) {
    EXPECT_EQ(Put(score, {{"score", value}, {"team_id", "T1"}}, a).status, status) << value;
  }
  nlohmann::json battle_run = StoreHonestRun("replays_team_battles", "R_tb", a, 3);
  const std::string run = "/db/team_battles/battles/X1/replays/level3/T1/" + a.uid + ".json";
  // Level 2 is one of the battle's levels, so the refusal comes from a level 3 run being filed
  // under it; the same record passes under level3.
  EXPECT_EQ(
      Put("/db/team_battles/battles/X1/replays/level2/T1/" + a.uid + ".json", battle_run, a).status,
      422);
  EXPECT_EQ(Put(run, battle_run, a).status, 200);
}

}  // namespace
}  // namespace vantrel::testing
