// Sign-in, the file store, the clock, short links, analytics, health, metrics and floods.
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;

// Calls the server's smaller endpoints over HTTP and checks the status, the body and what is left
// on disk or in the tables. Settings are changed in _options and followed by Restart, because a
// running server keeps the ones it started with. Restart also serves to show that tokens and files
// are kept. Where raw bytes matter, ReadAll loads the store's files and the test searches them.
class ServicesTest : public BackendTest {
 protected:
  // Reads in binary mode so that no byte is translated; a file that cannot be opened gives an
  // empty string.
  std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(ServicesTest, SignInGivesEachPlayerATokenStoredOnlyAsItsHash) {
  Player a = SignIn();
  Player b = SignIn();
  EXPECT_NE(a.uid, b.uid);
  EXPECT_EQ(a.uid.size(), 28u);
  EXPECT_EQ(a.token.size(), 64u);
  ASSERT_EQ(Put("/db/users/" + a.uid + "/user_data.json", {{"name", "a"}}, a).status, 200);

  // Header or query parameter; a wrong token is refused; tokens outlive a restart.
  EXPECT_EQ(Call("GET", "/db/users/" + a.uid + ".json?auth=" + a.token).status, 200);
  // The right token with one character added: a comparison that stopped after 64 characters would
  // let it in.
  EXPECT_EQ(Call("GET", "/db/users/" + a.uid + ".json", {}, a.token + "0").status, 401);
  EXPECT_EQ(Call("GET", "/db/users/" + a.uid + ".json?auth=nope").status, 401);
  Restart();
  EXPECT_EQ(Get("/db/users/" + a.uid + "/user_data.json", a).Json(), json({{"name", "a"}}));

  // Stopped first, so that the store's files do not change while they are read.
  _server->Stop();
  std::string files;
  for (const auto& file : StoreFiles())
    files += ReadAll(file);
  EXPECT_EQ(files.find(a.token), std::string::npos) << "a token is stored in the clear";
  EXPECT_EQ(files.find(kOperatorToken), std::string::npos);
  _server->Start();
}

TEST_F(ServicesTest, SignUpsAndFloodsFromOneAddressAreLimited) {
  // Three sign-ups pass at once, and the next would have to wait a minute for its turn, far longer
  // than the test runs.
  _options.limits.signup_burst = 3;
  _options.limits.signups_per_minute = 1;
  Restart();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Call("POST", "/auth/anonymous").status, 200);
  auto r = Call("POST", "/auth/anonymous");
  EXPECT_EQ(r.status, 429);
  EXPECT_TRUE(r.Json().contains("error"));

  _options.limits.request_burst = 5;
  _options.limits.requests_per_second = 0.001;  // no refill while the test runs
  Restart();
  // Each 429 adds one. At 0.001 per second a new request is earned after 1000 seconds, so the
  // burst of 5 is all there is: 8 - 5 = 3 are refused.
  int refused = 0;
  for (int i = 0; i < 8; ++i)
    refused += Call("GET", "/time").status == 429;
  EXPECT_EQ(refused, 3);
  // The health check draws on the same allowance, which is used up by now.
  EXPECT_EQ(Call("GET", "/health").status, 429);

  _options.limits.requests_per_second = 0;  // 0 switches the limit off
  Restart();
  // request_burst is still 5, so twenty answers in a row show that the limit is off.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(Call("GET", "/health").status, 200);
}

TEST_F(ServicesTest, FileStoreKeepsNamedFilesInTheGamesFolders) {
  Player a = SignIn();
  Player b = SignIn();
  // The length is given because the bytes hold a zero, where a plain C string would end; it must
  // match the literal, 6 bytes and 6 letters.
  std::string bytes("\x13\x37\xc0\xde\0\x01replay", 12);
  for (const char* folder : {"replays", "shares", "challenge_friends", "replays_team_battles"}) {
    std::string target = std::string("/files/") + folder + "/R_abcdefghij";
    ASSERT_EQ(Call("PUT", target, bytes, a.token).status, 200) << folder;
    EXPECT_EQ(Call("GET", target, {}, b.token).body, bytes) << folder;
  }

  struct Case {
    std::string name;
    int status;
  };
  // The edges of a name: 128 characters pass and 129 do not; a single dot inside is fine, but a
  // leading dot or two in a row are not. %2F stands for a slash, so that path leads to no file and
  // gives 404, where the other bad names give 400.
  const std::vector<Case> names = {
      {"R_0123456789", 200},
      {"a.b-c_d", 200},
      {std::string(128, 'n'), 200},
      {"..", 400},
      {"a..b", 400},
      {".hidden", 400},
      {"a%20b", 400},
      {"a%2Fb", 404},
      {"caf%C3%A9", 400},
      {std::string(129, 'n'), 400},
  };
  for (const auto& c : names) {
    EXPECT_EQ(Call("PUT", "/files/shares/" + c.name, "x", a.token).status, c.status) << c.name;
  }
  EXPECT_EQ(Call("PUT", "/files/other/R_1", "x", a.token).status, 404);
  EXPECT_EQ(Call("PUT", "/files/replays/R_1", "x").status, 401);
  EXPECT_EQ(Call("GET", "/files/replays/R_missing", {}, a.token).status, 404);

  // Nobody but an operator replaces a stored run (its record was checked against it); its
  // owner may store the same bytes again, as a retried upload does.
  EXPECT_EQ(Call("PUT", "/files/replays/R_abcdefghij", "evil", b.token).status, 403);
  EXPECT_EQ(Call("GET", "/files/replays/R_abcdefghij", {}, a.token).body, bytes);
  EXPECT_EQ(Call("PUT", "/files/replays/R_abcdefghij", "v2", a.token).status, 409);
  EXPECT_EQ(Call("PUT", "/files/replays/R_abcdefghij", bytes, a.token).status, 200);
  EXPECT_EQ(Call("PUT", "/files/replays/R_abcdefghij", "v3", kOperatorToken).status, 200);
  EXPECT_EQ(Call("GET", "/files/replays/R_abcdefghij", {}, b.token).body, "v3");

  // 10 MiB is the most one file holds.
  std::string big(10 * 1024 * 1024, 'b');
  EXPECT_EQ(Call("PUT", "/files/shares/R_big", big, a.token).status, 200);
  EXPECT_EQ(Call("GET", "/files/shares/R_big", {}, a.token).body.size(), big.size());
  auto r = Call("PUT", "/files/shares/R_bigger", big + "b", a.token);
  EXPECT_EQ(r.status, 413);
  // An upload that is too large must leave nothing readable under its name, not even its first
  // part.
  EXPECT_EQ(Call("GET", "/files/shares/R_bigger", {}, a.token).status, 404);

  // Nothing but the stored files is left in the folder, and they outlive a restart.
  Restart();
  EXPECT_EQ(Call("GET", "/files/challenge_friends/R_abcdefghij", {}, a.token).body, bytes);
  // PUT refuses names with a leading dot, so such an entry could not be a player's file and would
  // be a leftover of the server's own.
  for (const auto& entry :
       std::filesystem::directory_iterator(_options.data_dir / "files/shares")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

TEST_F(ServicesTest, ClockHealthAndMetrics) {
  auto r = Call("GET", "/time");
  ASSERT_EQ(r.status, 200);
  // Read after the reply, so the two clocks may differ by a tick; 2 seconds allow for that.
  long long now = static_cast<long long>(std::time(nullptr));
  EXPECT_NEAR(std::stoll(r.body), now, 2);
  // std::stoll stops at the first character that is not a digit, so it would accept trailing text;
  // this check does not.
  EXPECT_EQ(r.body.find_first_not_of("0123456789"), std::string::npos) << r.body;
  EXPECT_EQ(Call("GET", "/health").body, "ok");
  // An unknown path, sent so that the metrics hold a 404 under the route "other".
  Call("GET", "/nowhere");
  std::string metrics = Call("GET", "/metrics").body;
  EXPECT_NE(metrics.find("vantrel_requests_total{route=\"time\",method=\"GET\",status=\"200\"} 1"),
            std::string::npos)
      << metrics;
  EXPECT_NE(metrics.find("vantrel_requests_total{route=\"other\",method=\"GET\",status=\"404\"} 1"),
            std::string::npos);
  // Histogram buckets are cumulative, so the +Inf bucket counts every health request: the one sent
  // above.
  EXPECT_NE(metrics.find("vantrel_request_duration_seconds_bucket{route=\"health\",le=\"+Inf\"} 1"),
            std::string::npos);
  EXPECT_NE(metrics.find("# TYPE vantrel_request_duration_seconds histogram"), std::string::npos);
}

TEST_F(ServicesTest, ShortLinksLeadToALandingPage) {
  // The slash at the end is deliberate input: the expected base has a single slash before l/, so
  // the server may not add a second.
  _options.public_url = "https://play.vantrel.example/";
  Restart();
  Player a = SignIn();
  std::string long_link = "https://vantrel.example/index.html?replay=R_abc&level=7";
  auto r = Call("POST", "/links", json({{"long_link", long_link}}).dump(), a.token);
  ASSERT_EQ(r.status, 200) << r.body;
  std::string short_link = r.Json()["short_link"];
  const std::string base = "https://play.vantrel.example/l/";
  ASSERT_EQ(short_link.rfind(base, 0), 0u) << short_link;

  // The public host is not the test server, so the code is cut off after base and asked for
  // locally. No token is sent: the page opens for people without an account.
  auto page = Call("GET", "/l/" + short_link.substr(base.size()));
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Vantrel"), std::string::npos);
  EXPECT_NE(page.body.find("href=\"https://vantrel.example/index.html?replay=R_abc&amp;level=7\""),
            std::string::npos)
      << page.body;
  EXPECT_NE(
      page.body.find("href=\"vantrel://vantrel.example/index.html?replay=R_abc&amp;level=7\""),
      std::string::npos);

  // Markup in a link is shown as text, never run.
  r = Call("POST", "/links",
           json({{"long_link", "https://x.example/?n=\"><script>1</script>"}}).dump(), a.token);
  ASSERT_EQ(r.status, 200);
  page = Call("GET", "/l/" + r.Json()["short_link"].get<std::string>().substr(base.size()));
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find("&quot;&gt;&lt;script&gt;"), std::string::npos);

  // Refused in turn: two schemes that are not web links, a space in the host, no host, a link that
  // is too long, a missing field, a number instead of text, and a body that is not JSON.
  const std::vector<std::string> bad = {
      json({{"long_link", "javascript:alert(1)"}}).dump(),
      json({{"long_link", "ftp://files.example/x"}}).dump(),
      json({{"long_link", "https://a b.example/"}}).dump(),
      json({{"long_link", "https://"}}).dump(),
      json({{"long_link", "https://x.example/" + std::string(2100, 'q')}}).dump(),
      json({{"link", "https://x.example/"}}).dump(),
      R"({"long_link": 5})",
      "not json",
  };
  for (const auto& body : bad)
    EXPECT_EQ(Call("POST", "/links", body, a.token).status, 400) << body;
  EXPECT_EQ(Call("POST", "/links", json({{"long_link", long_link}}).dump()).status, 401);
  EXPECT_EQ(Call("GET", "/l/NoSuchCode").status, 404);
  EXPECT_EQ(Call("GET", "/l/%3Cscript%3E").status, 404);
}

TEST_F(ServicesTest, AnalyticsBatchesAreStoredWhole) {
  Player a = SignIn();
  auto r = Call("POST", "/analytics",
                R"([
      {"name": "D1Retention", "time": 1700000000},
      {"name": "Level7", "parameter": "time_ms", "value": 41234, "user": ")" +
                    a.uid + R"("},
      {"name": "NewLeague", "parameter": "3", "value": 1200},
      {"name": "MissionRewardPrize"}])",
                a.token);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.Json()["accepted"], 4);
  EXPECT_EQ(CountRows("analytics_event"), 4);

  // Where a batch opens with a sound event, a server that stored events one by one would keep it
  // before meeting the bad one, and the row count at the end would exceed 4. The cases also show
  // that a value needs a parameter and must be whole, and that user must be the sender.
  const std::vector<std::string> bad = {
      R"({"name": "NotABatch"})",
      R"([{"name": "Good"}, {"parameter": "x"}])",
      R"([{"name": "Good"}, {"name": "bad name"}])",
      R"([{"name": "Good"}, {"name": "7Level"}])",
      R"([{"name": "Good"}, {"name": "V", "parameter": "a b", "value": 1}])",
      R"([{"name": "Good"}, {"name": "V", "value": 3}])",
      R"([{"name": "Good"}, {"name": "V", "parameter": "p", "value": 2.5}])",
      R"([{"name": "Good"}, {"name": "V", "time": "today"}])",
      R"([{"name": "Good"}, {"name": "V", "user": "someone-else"}])",
      "[]x",
  };
  for (const auto& body : bad)
    EXPECT_EQ(Call("POST", "/analytics", body, a.token).status, 400) << body;
  // These events are as plain as can be, so it is their number, 101, that gets the batch refused.
  std::string many = "[";
  for (int i = 0; i < 101; ++i)
    many += std::string(i ? "," : "") + R"({"name": "E"})";
  EXPECT_EQ(Call("POST", "/analytics", many + "]", a.token).status, 400);
  EXPECT_EQ(Call("POST", "/analytics", "[]").status, 401);
  EXPECT_EQ(CountRows("analytics_event"), 4);
}

}  // namespace
}  // namespace vantrel::testing
