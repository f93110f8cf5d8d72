/*
 * Starts the whole game headless against each kind of backend, none, embedded or a server by
 * address, and follows what sign-in opens up. The tests wait on the game's backend state, then act
 * through the server data or the game-wide state and read the outcome from the log or directly
 * from the test server's database. Profile pushes go out only after sign-in, so order matters in
 * them. Each game must be destroyed before the next is built, which is why several tests put
 * theirs in inner scopes.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>

#include "online/embedded_backend.h"
#include "online/get_replays.h"
#include "online/online_game.h"
#include "platform/files.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

using State = GameData::BackendState;
using Gate = GameData::DB_QUERY_STATUS;

TEST(BackendStart, OfflineEveryOnlineFeatureShowsItsErrorOrLoadingStateAndNothingHangs) {
  LogCapture log;
  OnlineGame o("offline");
  o.game.Frames(30);
  GameData& g = o.g();
  EXPECT_EQ(g._backend_state, State::Error);
  // A find anchored at 0 checks only how the text begins, leaving the detail after it free.
  EXPECT_EQ(g._backend_error_string.rfind("Connection dependency error", 0), 0u);
  EXPECT_EQ(g._db_query_status, Gate::Error) << "the gate never opens";
  EXPECT_EQ(g.UserID(), "");
  EXPECT_EQ(g.ServerTime(), 0);
  EXPECT_EQ(o.server().ChallengeLevel(3), 0);
  EXPECT_EQ(o.server().AgressiveAdsTime(), 0);
  // A panel polling the manager stays in its loading state.
  std::optional<UserData> profile;
  DatabaseQuery query = o.server()._database_reference.Child("users/U/user_data");
  // False means no answer yet, which is what keeps a panel loading; a true with an empty profile
  // would look like a missing record.
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(o.server().GetQueryFromDatabase(query, profile));
    o.game.Frames(1);
  }
  o.server().UpdateUserData();
  EXPECT_FALSE(log.Contains("Updating User Data")) << "nothing is pushed before sign-in";
  g.SendFeedback("hello");
  // The upload reports done on failure as well, so the error line next to it is what tells the two
  // apart.
  ASSERT_TRUE(o.Until([&] { return log.Contains("feedback Uploading done"); }));
  EXPECT_TRUE(log.Contains("feedback DB upload Error=there is no backend"));
  // The opponent search tries to start the backend, waits its few seconds and gives up.
  g._level = 3;
  // Ten seconds is the outer limit: the search has to reach its error state by itself, without a
  // backend ever coming up.
  g._get_replays->StartGetReplays(GameData::GameMode::Multiplayer);
  ASSERT_TRUE(
      o.Until([&] { return g._get_replays->_state == GetReplays::GetReplaysState::Error; }, 10.0));
  EXPECT_FALSE(std::filesystem::exists(o.game.data_dir() / "backend"));
}

// Whether anything answers on the port.
bool Answers(int port) {
  // Any HTTP response counts, whatever its status, because the result is true once a response has
  // arrived. The one-second limit keeps a dead port from holding up the test.
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  return static_cast<bool>(client.Get("/health"));
}

// Three starts share one data folder, which outlives them all. The uid and port are copied out of
// the first scope because they are compared after its game is gone.
TEST(BackendStart, TheEmbeddedBackendKeepsItsPlayerAcrossStartsAndStopsWithTheGame) {
  TempDir dir;
  std::string first_uid;
  int port = 0;
  {
    OnlineGame o("embedded", {}, 1.0 / 60.0, dir.path(), OnlineGame::QUIET_SCENE);
    ASSERT_TRUE(o.SignedIn()) << o.g()._backend_error_string;
    first_uid = o.g().UserID();
    EXPECT_EQ(o.g()._db_query_status, Gate::Ready);
    std::string base = o.server().DatabaseBaseAddress();
    // The port follows the last colon, and stoi stops at the first character that is no digit:
    // from an address ending in :5000/db/ it reads 5000.
    port = std::stoi(base.substr(base.rfind(':') + 1));
    EXPECT_TRUE(Answers(port));
    EXPECT_TRUE(std::filesystem::exists(dir / "backend" / "vantrel.sqlite"));
  }
  EXPECT_FALSE(Answers(port)) << "the embedded server stops when the game quits";

  {
    LogCapture log;
    OnlineGame o("embedded", {}, 1.0 / 60.0, dir.path());
    ASSERT_TRUE(o.SignedIn());
    EXPECT_EQ(o.g().UserID(), first_uid) << "the next start is the same player";
    EXPECT_TRUE(log.Contains("Anonymous sign in successful! " + first_uid));
  }

  // The backend's data went; the kept sign-in is refused and a new player is made.
  std::filesystem::remove_all(dir / "backend");
  // Only the backend folder was removed, with no game running. The sign-in kept elsewhere in the
  // data folder now names a player the new database does not know.
  OnlineGame o("embedded", {}, 1.0 / 60.0, dir.path());
  ASSERT_TRUE(o.SignedIn());
  EXPECT_NE(o.g().UserID(), first_uid);
  EXPECT_FALSE(o.g().UserID().empty());
}

// One game at a time: the game-wide state is a single instance.
TEST(BackendStart, ASharedServerIsUsedByAddressAndABadAddressIsAnError) {
  {
    // The server is declared before the game, so it is destroyed after it and is there for as long
    // as the game runs.
    TestBackend backend;
    OnlineGame o(backend.url());
    ASSERT_TRUE(o.SignedIn());
    EXPECT_EQ(o.server().DatabaseBaseAddress(), backend.url() + "/db/");
    EXPECT_FALSE(std::filesystem::exists(o.game.data_dir() / "backend"));
  }
  {
    OnlineGame bad("ftp://example.com");
    // A wrong scheme is refused without any connection, so three frames are enough; the unanswered
    // address further down needs a timed wait.
    bad.game.Frames(3);
    EXPECT_EQ(bad.g()._backend_state, State::Error);
    EXPECT_NE(bad.g()._backend_error_string.find("not an http:// or https:// address"),
              std::string::npos);
  }
  // Nobody answers at the address.
  OnlineGame gone("http://127.0.0.1:1");
  ASSERT_TRUE(gone.Until([&] { return gone.g()._backend_state == State::Error; }));
  EXPECT_EQ(gone.g()._backend_error_string.rfind("Connection dependency error", 0), 0u);
}

// The same call is made before and after sign-in, and only the second may reach the log and the
// database.
TEST(BackendStart, TheProfileIsPushedAfterSignInOnly) {
  TestBackend backend;
  LogCapture log;
  OnlineGame o(backend.url());
  PreferenceStore& prefs = o.game.app().prefs();
  o.server().UpdateUserData();
  EXPECT_FALSE(log.Contains("Updating User Data"));
  ASSERT_TRUE(o.SignedIn());
  // The accented letter and the quotes have to come through the JSON encoding and back unchanged.
  prefs.SetString(PrefKeys::PLAYER_NAME, "Zoë \"Z\"");
  prefs.SetInt(PrefKeys::CURRENT_SKIN, 4);
  prefs.SetInt(PrefKeys::LEAGUE, 3);
  prefs.SetInt(PrefKeys::RATING, 260);
  prefs.SetInt(PrefKeys::MULTIPLAYER_GAMES_FINISHED, 12);
  prefs.SetInt(PrefKeys::SECONDS_PLAYED, 999);
  prefs.SetInt(PrefKeys::MONEY, 1234);
  prefs.SetInt(PrefKeys::GEMS, 56);
  o.server().UpdateUserData();
  std::string uid = o.g().UserID();
  EXPECT_TRUE(log.Contains("Updating User Data " + uid));
  // Two writes, answered in either order, after the push of the sign-in itself.
  ASSERT_TRUE(o.Until([&] {
    // Records may already exist from the push at sign-in, so the wait looks for the new values 12
    // and 4 and not just for an object. The is_object checks come first because value() throws on
    // the null of a missing record.
    nlohmann::json stats = backend.Get("users_stats/" + uid);
    nlohmann::json user = backend.Get("users/" + uid + "/user_data");
    return stats.is_object() && stats.value("games_played", 0) == 12 && user.is_object() &&
           user.value("skin", 0) == 4;
  }));
  // The whole object is compared, so an extra field in the profile fails as well. The stats are
  // checked field by field, since their time differs on each run.
  EXPECT_EQ(backend.Get("users/" + uid + "/user_data"),
            nlohmann::json({{"name", "Zoë \"Z\""}, {"skin", 4}, {"league", 3}, {"trophies", 260}}));
  nlohmann::json stats = backend.Get("users_stats/" + uid);
  EXPECT_EQ(stats["games_played"], 12);
  EXPECT_EQ(stats["seconds_played"], 999);
  EXPECT_EQ(stats["coins"], 1234);
  EXPECT_EQ(stats["gems"], 56);
  EXPECT_TRUE(stats["last_time_played"].is_number_integer());
}

TEST(BackendStart, FeedbackIsStoredAsTypedAndATakenNumberIsRetriedWithAnother) {
  TestBackend backend;
  LogCapture log;
  OnlineGame o(backend.url());
  ASSERT_TRUE(o.SignedIn());
  o.g().SendFeedback("");
  o.game.Frames(5);
  EXPECT_FALSE(log.Contains("Sending feedback")) << "an empty text sends nothing";

  // The number the next feedback draws is taken already.
  Random::Seed(77);
  // Draws the number once, then seeds again so that the game's own draw repeats it. Nothing else
  // may draw between the second seeding and SendFeedback, or the numbers part and no clash
  // happens.
  int first = Random::Range(10000, 100000);
  Random::Seed(77);
  ASSERT_EQ(backend.Put("feedback/feedback" + std::to_string(first), {{"text", "older"}}), 200);
  // A line break, quotes and a backslash: the characters JSON has to escape.
  std::string text = "Line one\nhe said \"great\" \\o/";
  o.g().SendFeedback(text);
  ASSERT_TRUE(o.Until([&] { return log.Contains("feedback Uploading done"); }));
  EXPECT_TRUE(log.Contains("feedback Database updated"));
  EXPECT_TRUE(log.Contains("feedback" + std::to_string(first) + " is taken"));
  nlohmann::json all = backend.Get("feedback");
  EXPECT_EQ(all["feedback" + std::to_string(first)]["text"], "older") << "the earlier one stays";
  int found = 0;
  // The key drawn on the retry is not known here, so the entry is found by its text. Counting to
  // exactly one shows that the retry stored the feedback, and only once.
  for (auto& [key, value] : all.items()) {
    if (value["text"] == text) {
      ++found;
      EXPECT_TRUE(value["time"].is_number_integer());
    }
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace vantrel::testing
