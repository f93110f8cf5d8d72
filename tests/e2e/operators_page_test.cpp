// The operators' page in a real browser (Debian's chromium, headless) and the same figures
// through vantrel-tool, from events players sent to a real server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "support/command.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

// A player signs in and sends what the game sends after a tutorial and a few races.
std::string Play(TestBackend& backend, const nlohmann::json& events) {
  httplib::Client client("127.0.0.1", backend.port());
  auto signed_in = client.Post("/auth/anonymous", "{}", "application/json");
  EXPECT_TRUE(signed_in && signed_in->status == 200);
  if (!signed_in) return {};
  std::string token = nlohmann::json::parse(signed_in->body)["token"];
  auto sent = client.Post("/analytics", {{"Authorization", "Bearer " + token}}, events.dump(),
                          "application/json");
  EXPECT_TRUE(sent && sent->status == 200) << (sent ? sent->body : "no answer");
  return token;
}

std::string Browser(const TempDir& profile, const std::string& url) {
  return RunCommand("chromium --headless --no-sandbox --disable-gpu --user-data-dir=" +
                    profile.path().string() + " --virtual-time-budget=10000 --dump-dom '" + url +
                    "' 2>/dev/null")
      .output;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

class OperatorsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("command -v chromium").code != 0) GTEST_SKIP() << "chromium is not installed";
    nlohmann::json tutorial = nlohmann::json::array();
    for (const char* step : {"Step1", "Step21", "Step22", "Step3", "Step4", "Step5"})
      tutorial.push_back({{"name", "TutorialStages"}, {"parameter", step}, {"value", 4200}});
    tutorial.push_back({{"name", "TutorialFinished"}});
    tutorial.push_back({{"name", "Multiplayer"}, {"parameter", "2"}, {"value", 23650}});
    _player = Play(backend, tutorial);
    // A second player who stopped after two steps and raced time trials on level 3.
    Play(backend, {{{"name", "TutorialStages"}, {"parameter", "Step1"}, {"value", 3900}},
                   {{"name", "TutorialStages"}, {"parameter", "Step21"}, {"value", 8100}},
                   {{"name", "TimeTrial"}, {"parameter", "3"}, {"value", 31000}},
                   {{"name", "TimeTrial"}, {"parameter", "3"}, {"value", 29500}}});
  }
  TestBackend backend;
  TempDir profile;
  std::string _player;
};

TEST_F(OperatorsPage, ChartsTheFiguresForTheOperatorsToken) {
  std::string dom = Browser(profile, backend.url() + "/admin#token=" + TestBackend::OPERATOR_TOKEN);
  ASSERT_NE(dom.find("2 players"), std::string::npos) << dom;
  // Bars: 30 days of players, three retention days, seven funnel steps, two race rows.
  EXPECT_EQ(Count(dom, "class=\"bar\""), 30 + 3 + 7 + 2) << dom;
  // The funnel: both players began, one finished.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(dom, m, std::regex("<svg id=\"funnel\"[^]*?</svg>")));
  std::string funnel = m.str();
  EXPECT_NE(funnel.find("data-value=\"2\""), std::string::npos) << funnel;
  EXPECT_NE(funnel.find(">Finished<"), std::string::npos) << funnel;
  ASSERT_TRUE(std::regex_search(dom, m, std::regex("<svg id=\"races\"[^]*?</svg>")));
  EXPECT_NE(m.str().find(">TT3<"), std::string::npos) << m.str();
  EXPECT_NE(m.str().find(">M2<"), std::string::npos) << m.str();
  // The request table names the routes the players used.
  EXPECT_NE(dom.find("<td>analytics</td>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td>auth</td>"), std::string::npos) << dom;
}

TEST_F(OperatorsPage, RefusesWithoutTheToken) {
  std::string bare = Browser(profile, backend.url() + "/admin");
  EXPECT_NE(bare.find("Operators only"), std::string::npos) << bare;
  EXPECT_EQ(Count(bare, "class=\"bar\""), 0);
  std::string wrong = Browser(profile, backend.url() + "/admin#token=" + _player);
  EXPECT_NE(wrong.find("Refused"), std::string::npos) << wrong;
  EXPECT_EQ(wrong.find("2 players"), std::string::npos) << wrong;
  // And the figures themselves: none without a token, none for a player.
  httplib::Client client("127.0.0.1", backend.port());
  auto none = client.Get("/admin/report");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 401);
  auto player = client.Get("/admin/report", {{"Authorization", "Bearer " + _player}});
  ASSERT_TRUE(player);
  EXPECT_EQ(player->status, 403);
}

TEST_F(OperatorsPage, TheToolPrintsTheSameFigures) {
  CommandResult r =
      RunCommand(std::string("VANTREL_OPERATOR_TOKEN=") + TestBackend::OPERATOR_TOKEN + " " +
                 ProgramPath("vantrel-tool") + " analytics report --server " + backend.url());
  ASSERT_EQ(r.code, 0) << r.output;
  nlohmann::json report = nlohmann::json::parse(r.output, nullptr, false);
  ASSERT_TRUE(report.is_object()) << r.output;
  EXPECT_EQ(report["players_total"], 2);
  EXPECT_EQ(report["players_per_day"].back()["players"], 2);
  EXPECT_EQ(report["tutorial_funnel"][0]["players"], 2);
  EXPECT_EQ(report["tutorial_funnel"][2]["players"], 1);  // Step22: one went on
  EXPECT_EQ(report["races"][1]["mode"], "TimeTrial");
  EXPECT_EQ(report["races"][1]["races"], 2);
  EXPECT_EQ(report["retention"][0]["cohort"], 0) << "nobody is a day old yet";
  CommandResult refused =
      RunCommand("VANTREL_OPERATOR_TOKEN=" + _player + " " + ProgramPath("vantrel-tool") +
                 " analytics report --server " + backend.url());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.output.find("403"), std::string::npos) << refused.output;
}

}  // namespace
}  // namespace vantrel::testing
