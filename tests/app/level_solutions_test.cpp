// Every catalogue level can be finished: the autopilot's run of each, stored in
// assets/levels/solutions/ by `vantrel-tool level check N --out ...`, still finishes it, at the
// time its file says. A level changed without a new proof fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/autopilot.h"
#include "race/race_fixture.h"

namespace vantrel::testing {
namespace {

TEST(LevelSolutions, EveryCatalogueLevelIsFinishedByItsStoredRun) {
  for (int level : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
    SCOPED_TRACE(level);
    std::string file = SourcePath("assets/levels/solutions/level" + std::to_string(level) + ".txt");
    std::string error;
    std::optional<InputScript> script = InputScript::Load(file, &error);
    ASSERT_TRUE(script) << error;
    std::ifstream in(file);
    std::string header;
    std::getline(in, header);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(header, m, std::regex("finished in ([0-9.]+) s"))) << header;
    AutopilotOptions o;
    o.level = level;
    ScriptReplay run = ReplayScript(o, *script);
    ASSERT_TRUE(run.raced) << run.error;
    EXPECT_TRUE(run.finished);
    EXPECT_NEAR(run.race_time, std::stof(m[1].str()), 1e-3f);
  }
}

}  // namespace
}  // namespace vantrel::testing
