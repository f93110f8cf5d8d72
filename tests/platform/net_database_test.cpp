/*
 * Checks how database references and queries become request targets, which keys and names are
 * refused, and how reads, writes and file transfers end. The first tests need no server, one uses
 * a scripted server that returns whatever JSON it is given, and the rest share a fixture with a
 * TestBackend and a signed-in client. Bad keys, names and limits throw at the call itself, while
 * failures of a request arrive in the result passed to its completion. NetClient's Await bridges
 * the two by draining the queue until that completion has run.
 */
#include <gtest/gtest.h>

#include "platform/net/database.h"
#include "platform/net/file_storage.h"
#include "platform/net/url.h"
#include "platform/net_backend.h"
#include "support/local_http_server.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

TEST(NetDatabase, TheRatingQueryKeepsTheProtocolsPathAndParametersEscaped) {
  DatabaseReference root;
  DatabaseQuery q = root.Child("replays")
                        .Child("level7")
                        .OrderByChild("elo_rating")
                        .LimitToFirst(20)
                        .StartAt(1400)
                        .EndAt(1600);
  // The order key is sent as a quoted string, hence the %22 on both sides, while the numeric
  // bounds go bare.
  EXPECT_EQ(q.RestTarget(),
            "/db/replays/level7.json?orderBy=%22elo_rating%22&limitToFirst=20&startAt=1400&"
            "endAt=1600");
  // Extra parameters are appended after the query's own, leaving those as they were.
  EXPECT_EQ(q.RestTarget({{"level", "7"}}),
            "/db/replays/level7.json?orderBy=%22elo_rating%22&limitToFirst=20&startAt=1400&"
            "endAt=1600&level=7");
  // Slashes given to Child separate keys and stay, but a space, %, ? or & inside a key is escaped.
  // A bare ? would end the path and turn the rest into parameters.
  EXPECT_EQ(root.Child("users/A b/name%?&").RestTarget(), "/db/users/A%20b/name%25%3F%26.json");
  // A text bound is quoted like the order key, so that it is not taken for a number; the $ of $key
  // is escaped as well.
  EXPECT_EQ(root.Child("teams").OrderByKey().StartAt("b c").RestTarget(),
            "/db/teams.json?orderBy=%22%24key%22&startAt=%22b%20c%22");
  EXPECT_EQ(root.RestTarget(), "/db/.json");
  EXPECT_EQ(root.Child("users/A/user_data").Path(), "users/A/user_data");
  EXPECT_EQ(root.Child("users/A/user_data").Parent().Key(), "A");
}

TEST(NetDatabase, KeysThatCouldLeaveTheirNodeAreRefused) {
  DatabaseReference root;
  // The empty key, reserved characters, control characters including DEL, bytes that are not
  // UTF-8, and a key one byte over the limit of 768. The pair c0 af is an overlong encoding of a
  // slash, which a lax decoder would turn into a path separator.
  const std::string refused[] = {"",
                                 "a.b",
                                 "a$",
                                 "#x",
                                 "[0]",
                                 "a]",
                                 "a\n",
                                 "\x7f",
                                 "\xff\xfe",
                                 "\xc0\xaf",
                                 std::string(769, 'k')};
  for (const std::string& key : refused) {
    EXPECT_FALSE(DatabaseReference::IsValidKey(key)) << key;
    EXPECT_THROW(root.ChildKey(key), std::invalid_argument) << key;
    // The same key in the middle of a path must be refused too; the empty one makes this users//x.
    EXPECT_THROW(root.Child("users/" + key + "/x"), std::invalid_argument) << key;
  }
  // A key from outside is one key: its slashes do not make a path.
  EXPECT_THROW(root.ChildKey("B/friends"), std::invalid_argument);
  EXPECT_THROW(root.Child("a//b"), std::invalid_argument);
  // Exactly 768 bytes still passes, so the limit is inclusive.
  EXPECT_NO_THROW(root.ChildKey(std::string(768, 'k')));
  EXPECT_NO_THROW(root.ChildKey("Zoë 7 ünïcode"));
  EXPECT_THROW(root.LimitToFirst(0), std::invalid_argument);
  EXPECT_THROW(root.Child("server_data").GetValueAsync([](DatabaseReadResult) {}), std::logic_error)
      << "a reference of no backend cannot read";
}

// A hostile server nests a record far deeper than any database holds: copying the answer walked
// it recursively and overflowed the stack. It is refused as an error; 32 levels still read.
TEST(NetDatabase, AnswersNestedDeeperThanTheDatabaseAreRefused) {
  // Wraps the number 1 in that many arrays: nested(3) is [[[1]]].
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  // The server's handler captures this by reference, so assigning to it changes what the next read
  // is answered with.
  std::string answer;
  LocalHttpServer server(LocalHttpServer::Backend([&](const LocalHttpServer::Request&) {
    return LocalHttpServer::Reply{200, answer};
  }));
  NetClient c(server.url());
  ASSERT_TRUE(c.SignIn().ok);
  auto read = [&] {
    DatabaseQuery q = DatabaseReference(c.client).Child("replays");
    return c.Await<DatabaseReadResult>([&](auto done) { q.GetValueAsync(done); });
  };
  // All are over 32 levels: far over, one over, an object around 32 arrays (33), and an array
  // around 33 more (34). The last also has a closing bracket inside a string, which does not end a
  // level.
  for (const std::string& deep :
       {nested(100000), nested(33), "{\"a\":" + nested(32) + "}", "[\"]\"," + nested(33) + "]"}) {
    answer = deep;
    DatabaseReadResult r = read();
    EXPECT_FALSE(r.ok) << deep.substr(0, 40);
    EXPECT_NE(r.error.find("deeper than 32"), std::string::npos) << r.error;
  }
  // The first sits exactly on the limit. The second has a long run of brackets inside a string,
  // which are text and must not count as levels.
  for (const std::string& fine :
       {nested(32), std::string("{\"a\":\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"}")}) {
    answer = fine;
    DatabaseReadResult r = read();
    EXPECT_TRUE(r.ok) << fine.substr(0, 40) << " " << r.error;
    // The expected text is parsed and dumped again so that spacing cannot matter, and ordered_json
    // keeps the members in the order they were sent.
    EXPECT_EQ(r.snapshot.GetRawJsonValue(), nlohmann::ordered_json::parse(fine).dump());
  }
}

class NetBackend : public ::testing::Test {
 protected:
  // Has to be declared before net: the client is built from this server's address, and in the
  // reverse order of destruction it shuts down while the server still exists.
  TestBackend backend;
  NetClient net{backend.url()};
  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on there
  // being a current user.
  void SetUp() override { ASSERT_TRUE(net.SignIn().ok); }
  DatabaseReference Root() { return DatabaseReference(net.client); }
  DatabaseReadResult Read(const DatabaseQuery& q) {
    return net.Await<DatabaseReadResult>([&](auto done) { q.GetValueAsync(done); });
  }
  HttpResponse Write(const DatabaseReference& node, const std::string& json) {
    return net.Await<HttpResponse>([&](auto done) { node.SetRawJsonValueAsync(json, done); });
  }
};

TEST_F(NetBackend, RangeQueriesAnswerTheChildrenInOrderWithTheirKeys) {
  // Stored out of rating order, so a sorted answer cannot come from the order of insertion.
  for (auto [file, elo] : {std::pair{"R_a", 1390},
                           {"R_b", 1600},
                           {"R_c", 1450},
                           {"R_d", 1401},
                           {"R_e", 1700},
                           {"R_f", 1550}}) {
    ASSERT_EQ(backend.Put("replays/level7/" + std::string(file),
                          {{"file_name", file}, {"elo_rating", elo}}),
              200);
  }
  DatabaseReference level = Root().Child("replays").Child("level7");
  // Four ratings lie in 1400 to 1600: 1401, 1450, 1550 and 1600. The limit of 3 applies after
  // sorting, so R_b with 1600 is cut off; 1390 and 1700 fall outside the range.
  DatabaseReadResult r =
      Read(level.OrderByChild("elo_rating").LimitToFirst(3).StartAt(1400).EndAt(1600));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.snapshot.Key(), "level7");
  std::vector<std::string> keys;
  for (const DataSnapshot& child : r.snapshot.Children())
    keys.push_back(child.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"R_d", "R_c", "R_f"}));
  EXPECT_EQ(r.snapshot.Child("R_c").Value()["elo_rating"], 1450);
  EXPECT_EQ(r.snapshot.ChildrenCount(), 3u);

  // Finding nothing is not a failure: both an empty range and a missing node read as ok. They are
  // told apart by the snapshot, which has no children in one case and does not exist in the other.
  DatabaseReadResult none = Read(level.OrderByChild("elo_rating").StartAt(5000));
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.snapshot.ChildrenCount(), 0u);
  DatabaseReadResult absent = Read(Root().Child("replays/level99"));
  ASSERT_TRUE(absent.ok);
  EXPECT_FALSE(absent.snapshot.Exists());
  EXPECT_EQ(absent.snapshot.GetRawJsonValue(), "");
}

TEST_F(NetBackend, WritesStoreWhatIsReadBackAndRemovesTakeItAway) {
  // Writes go below the signed-in player's own uid; the same kind of write under another user's
  // node is answered with 403 at the end of this test.
  std::string uid = net.client->current_user()->uid;
  DatabaseReference profile = Root().Child("users").ChildKey(uid).Child("user_data");
  HttpResponse w = Write(profile, R"({"name":"Zoë \"Z\"\n","skin":10})");
  ASSERT_TRUE(w.ok()) << w.error;
  DatabaseReadResult r = Read(profile);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.snapshot.Value()["name"], "Zoë \"Z\"\n");
  // Looks into the server's data directly, so a client that merely returned its own copy would not
  // pass.
  EXPECT_EQ(backend.Get("users/" + uid + "/user_data")["skin"], 10);

  // Keys travel escaped and arrive whole.
  DatabaseReference odd = Root().Child("users").ChildKey(uid).ChildKey("Zoë's 100% & more?");
  ASSERT_TRUE(Write(odd, "7").ok());
  EXPECT_EQ(backend.Get("users/" + uid)["Zoë's 100% & more?"], 7);

  HttpResponse removed =
      net.Await<HttpResponse>([&](auto done) { profile.RemoveValueAsync(done); });
  ASSERT_TRUE(removed.ok());
  EXPECT_FALSE(Read(profile).snapshot.Exists());

  // The server's refusal comes back with its reason.
  HttpResponse refused = Write(Root().Child("users/someone_else/user_data"), "{}");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status, 403);
  // Finding the text at position 0 is a starts-with test, which leaves the wording of the reason
  // after the status free.
  EXPECT_EQ(BackendErrorText(refused).rfind("HTTP 403: ", 0), 0u) << BackendErrorText(refused);
}

TEST_F(NetBackend, ACancelledReadReportsCancelled) {
  CancellationSource cancel;
  // Cancelled before the read is even made. The completion must still run, or Await would wait out
  // its 10 seconds and fail.
  cancel.Cancel();
  DatabaseReadResult r = net.Await<DatabaseReadResult>(
      [&](auto done) { Root().Child("server_data").GetValueAsync(done, cancel.Token()); });
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.cancelled);
}

TEST_F(NetBackend, FilesGoUpAndComeDownWithinTheirSizeCap) {
  StorageReference file = StorageReference(net.client).Child("replays").Child("R_file1");
  std::string bytes(3000, '\0');
  // Steps of 7 wrap around the byte range and, since 7 and 256 share no factor, reach all 256
  // values, zero bytes included. Code that treated the content as text would damage it.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7);
  StorageResult up = net.Await<StorageResult>([&](auto done) { file.PutBytesAsync(bytes, done); });
  ASSERT_TRUE(up.ok) << up.error;
  StorageResult down =
      net.Await<StorageResult>([&](auto done) { file.GetBytesAsync(10485760, done); });
  ASSERT_TRUE(down.ok) << down.error;
  EXPECT_EQ(down.bytes, bytes);
  // The stored file has 3000 bytes, so a cap of 100 must fail the download as a whole and hand
  // over no partial bytes.
  StorageResult capped =
      net.Await<StorageResult>([&](auto done) { file.GetBytesAsync(100, done); });
  EXPECT_FALSE(capped.ok);
  EXPECT_TRUE(capped.bytes.empty());
  StorageResult missing = net.Await<StorageResult>([&](auto done) {
    StorageReference(net.client).Child("shares").Child("R_none").GetBytesAsync(1000, done);
  });
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "HTTP 404: no such file");

  StorageReference root(net.client);
  // Refused names are empty, start with a dot, contain two dots in a row, or hold a slash, a space
  // or a letter outside ASCII.
  for (const char* bad : {"", ".hidden", "a..b", "a/b", "a b", "ü"})
    EXPECT_THROW(root.Child("replays").Child(bad), std::invalid_argument) << bad;
  // A file reference is one folder and one name, so a third level throws, and so does an upload to
  // the folder alone.
  EXPECT_THROW(root.Child("replays").Child("a").Child("b"), std::invalid_argument);
  EXPECT_THROW(root.Child("replays").PutBytesAsync("x", {}), std::logic_error)
      << "a folder is not a file";
}

}  // namespace
}  // namespace vantrel::testing
