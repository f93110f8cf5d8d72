// What the game records of a real race is always believed: the run the race leaves for upload,
// written as the file the server receives, passes the run check on its level, for every level
// with a stored finishing run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "build_paths.h"
#include "race/field_race.h"
#include "race/race_fixture.h"
#include "replays/replay_file_format.h"
#include "replays/replay_recorder.h"
#include "replays/run_check.h"

namespace vantrel::testing {
namespace {

TEST(HonestRuns, EveryFinishedCatalogueRaceIsBelievedByTheRunCheck) {
  for (int level : {2, 3, 4, 9, 13, 16, 17}) {
    SCOPED_TRACE(level);
    std::ifstream in(SourcePath("assets/levels/solutions/level" + std::to_string(level) + ".txt"));
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    RaceRun run(level, script, Mode::TimeTrial);
    run.UntilStarted();
    for (int i = 0; i < 30000 && !run.race()._game_ended; ++i)
      run.Steps(1);
    ASSERT_TRUE(run.race()._game_ended);
    const ReplayData& raced = G()._replay_recorder->_replay_data;

    std::string error;
    std::unique_ptr<RunCheck> check =
        RunCheck::ForLevel({VANTREL_SOURCE_ASSETS_DIR}, level, &error);
    ASSERT_TRUE(check) << error;
    RunClaim claim{raced._number_of_frames, raced._replay_time, raced._player_name};
    EXPECT_EQ(check->Check(raced, claim), "");
    EXPECT_EQ(check->CheckFile(ReplayFileEncoder::Encode(raced), claim), "");
  }
}

}  // namespace
}  // namespace vantrel::testing
