/*
 * Checks the services built on the backend client: anonymous sign-in with its kept session, short
 * and received links, and analytics batches. A session travels through a file: one client signs
 * in, the store keeps uid and token under the backend's id, and a later client with the same file
 * and id picks them up. Some tests use a TestBackend, others a scripted server that refuses tokens
 * or goes away. Results arrive through the queue that NetClient drains, so anything that happens
 * after a call returns is waited for with Until.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>

#include "platform/files.h"
#include "platform/net/backend_analytics.h"
#include "platform/net/backend_session.h"
#include "platform/net/database.h"
#include "platform/net/dynamic_links.h"
#include "platform/net_backend.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

TEST(NetSignIn, TheKeptSessionIsReusedAndRenewedWhenTheServerForgetsIt) {
  TempDir dir;
  std::filesystem::path session = dir / "backend_session.json";
  std::string first_uid;
  {
    // Lives only in this block, so the server and its users are gone before the second one starts,
    // while the session file stays.
    TestBackend backend;
    {
      NetClient a(backend.url(), session, "shared");
      auto r = a.SignIn();
      ASSERT_TRUE(r.ok) << r.error;
      first_uid = r.user.uid;
    }
    // The file is the owner's alone.
    struct stat st {};
    ASSERT_EQ(::stat(session.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    NetClient b(backend.url(), session, "shared");
    auto again = b.SignIn();
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.user.uid, first_uid) << "the next start signs in as the same player";
    // Same file but another backend id, so the kept session does not apply and a new user is made.
    NetClient other(backend.url(), session, "another-backend");
    EXPECT_NE(other.SignIn().user.uid, first_uid) << "sessions are kept per backend";
  }
  // A new server with empty data does not know the kept token.
  TestBackend wiped;
  NetClient c(wiped.url(), session, "shared");
  // Has to exist before the sign-in below, whose messages it is meant to catch.
  LogCapture log;
  auto renewed = c.SignIn();
  ASSERT_TRUE(renewed.ok) << renewed.error;
  EXPECT_NE(renewed.user.uid, first_uid);
  EXPECT_TRUE(log.Contains("Kept sign-in refused by the server"));
  // The new user has replaced the refused one in the file under the same id, so the next start
  // does not run into the same refusal.
  EXPECT_EQ(BackendSessionStore(session).Load("shared")->uid, renewed.user.uid);
  EXPECT_FALSE(log.Contains(renewed.user.token)) << "a token is never logged";
}

TEST(NetSignIn, ARefusalDuringTheSessionRenewsItAndReportsTheNewUser) {
  // A server that forgets the first player after his sign-in, as one whose data was reset.
  std::atomic<int> signups{0};
  // Sign-ups hand out U1 with T1, then U2 with T2, and other requests are accepted only with T2.
  // The first player therefore signs in without trouble and is refused at his first write.
  LocalHttpServer server([&](const LocalHttpServer::Request& r) -> LocalHttpServer::Reply {
    if (r.target == "/auth/anonymous") {
      int n = ++signups;
      return {200,
              "{\"uid\":\"U" + std::to_string(n) + "\",\"token\":\"T" + std::to_string(n) + "\"}"};
    }
    if (r.authorization != "Bearer T2") return {401, R"({"error":"invalid token"})"};
    return {200, "null"};
  });
  TempDir dir;
  NetClient c(server.url(), dir / "s.json");
  ASSERT_EQ(c.SignIn().user.uid, "U1");
  std::string changed;
  // Set after the first sign-in, so what it records can only come from the renewal.
  c.client->on_user_changed = [&](const std::string& uid) { changed = uid; };
  HttpResponse refused = c.Await<HttpResponse>([&](auto done) {
    DatabaseReference(c.client).Child("server_data").SetRawJsonValueAsync("{}", done);
  });
  // The refused write is not repeated behind the caller's back: it reports its 401, and the
  // renewal goes on separately, which is why the next line has to wait for it.
  EXPECT_EQ(refused.status, 401);
  ASSERT_TRUE(c.Until([&] { return !changed.empty(); }));
  EXPECT_EQ(changed, "U2");
  EXPECT_EQ(c.client->current_user()->uid, "U2");
  // The id test is the one NetClient uses when none is given.
  EXPECT_EQ(BackendSessionStore(dir / "s.json").Load("test")->token, "T2");
  HttpResponse again = c.Await<HttpResponse>([&](auto done) {
    DatabaseReference(c.client).Child("server_data").SetRawJsonValueAsync("{}", done);
  });
  EXPECT_TRUE(again.ok()) << "the renewed token signs the next request";
}

TEST(NetSignIn, OnlyWellFormedIdsAndTokensAreKept) {
  EXPECT_TRUE(BackendSessionStore::IsValidUid("aZ09_-"));
  EXPECT_TRUE(BackendSessionStore::IsValidToken("abc.DEF~+/="));
  // Uids become keys in database paths, where a slash would add a level and a dot is not allowed.
  for (const char* bad : {"", "a/b", "a b", "a.b", "ü"})
    EXPECT_FALSE(BackendSessionStore::IsValidUid(bad)) << bad;
  // Tokens are sent in the Authorization header, where a line break would start a header of its
  // own.
  for (const char* bad : {"", "a b", "a\r\nX-Evil: 1", "\"q\""})
    EXPECT_FALSE(BackendSessionStore::IsValidToken(bad)) << bad;
  TempDir dir;
  // Valid JSON of the right shape whose uid has a slash, so only the check on the loaded values
  // can reject it. The second file is not JSON at all, and it too gives an empty result instead of
  // an exception.
  Files::WriteAllBytes(dir / "s.json", R"({"sessions":{"x":{"uid":"a/b","token":"t"}}})");
  EXPECT_FALSE(BackendSessionStore(dir / "s.json").Load("x")) << "a tampered file is ignored";
  Files::WriteAllBytes(dir / "t.json", "not json");
  EXPECT_FALSE(BackendSessionStore(dir / "t.json").Load("x"));
}

TEST(NetLinks, ShortLinksOpenTheLandingPageAndMayStartWithTheLinkDomain) {
  TestBackend backend;
  NetClient c(backend.url());
  ASSERT_TRUE(c.SignIn().ok);
  ShortLinks links(c.client);
  std::string long_link = "https://vantrel.example/index.html?replay=R_x&level=7";
  ShortLinkResult r = c.Await<ShortLinkResult>(
      [&](auto done) { links.GetShortLinkAsync(long_link, ShortLinkOptions{}, done); });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.short_link.rfind(backend.url() + "/l/", 0), 0u) << r.short_link;

  ShortLinkOptions options;
  // The prefix takes the place of the server's address in front of /l/, and its trailing slash is
  // not doubled.
  options.domain_uri_prefix = "https://go.vantrel.example/";
  ShortLinkResult prefixed = c.Await<ShortLinkResult>(
      [&](auto done) { links.GetShortLinkAsync(long_link, options, done); });
  ASSERT_TRUE(prefixed.ok);
  EXPECT_EQ(prefixed.short_link.rfind("https://go.vantrel.example/l/", 0), 0u);
  // Longer than the bare prefix, so a code does follow it.
  EXPECT_GT(prefixed.short_link.size(), std::string("https://go.vantrel.example/l/").size());

  ShortLinkResult refused = c.Await<ShortLinkResult>(
      [&](auto done) { links.GetShortLinkAsync("javascript:alert(1)", {}, done); });
  EXPECT_FALSE(refused.ok);
}

TEST(NetLinks, ReceivedLinksWaitForTheHandlerAndArriveInOrder) {
  ReceivedLinks links;
  EXPECT_TRUE(links.Receive("vantrel://vantrel.example/index.html?user_id=A"));
  EXPECT_TRUE(links.Receive("https://vantrel.example/index.html?replay=R_x&level=7"));
  // Links with line breaks, over the size limit or empty are turned away with false and not held,
  // which leaves the count at 2.
  EXPECT_FALSE(links.Receive("https://x/\r\nevil"));
  EXPECT_FALSE(links.Receive(std::string(ReceivedLinks::MAX_LINK_BYTES + 1, 'a')));
  EXPECT_FALSE(links.Receive(""));
  EXPECT_EQ(links.held(), 2u);
  std::vector<std::string> got;
  // Setting the handler hands over the two held links, oldest first. The one received afterwards
  // goes straight to it, so nothing is held at the end.
  links.SetHandler([&](const std::string& link) { got.push_back(link); });
  links.Receive("vantrel://later");
  EXPECT_EQ(got, (std::vector<std::string>{"vantrel://vantrel.example/index.html?user_id=A",
                                           "https://vantrel.example/index.html?replay=R_x&level=7",
                                           "vantrel://later"}));
  EXPECT_EQ(links.held(), 0u);
}

TEST(NetAnalytics, EventsGoInFullBatchesAndEventsTheServerWouldRefuseAreLeftOut) {
  TestBackend backend;
  NetClient c(backend.url());
  ASSERT_TRUE(c.SignIn().ok);
  BackendAnalyticsService::Options options;
  options.batch_size = 3;
  BackendAnalyticsService analytics(
      c.client, [] { return std::int64_t{1790000000}; }, options);
  analytics.LogEvent("TutorialFinished");
  // The space in the parameter name makes it invalid. The event is counted as dropped at once and
  // takes no place in the batch, so two are pending after three calls.
  analytics.LogEvent("Level7", "time ms", 41234);  // a parameter the service refuses
  analytics.LogEvent("NewLeague", "3", 1200);      // a league number names the parameter
  EXPECT_EQ(analytics.pending(), 2u);
  EXPECT_EQ(analytics.dropped(), 1u);
  analytics.LogEvent("D1Retention");  // the third fills the batch
  // Pending falls to 0 as soon as the batch is handed over, but sent rises only once the server
  // has answered, so that is waited for.
  EXPECT_EQ(analytics.pending(), 0u);
  ASSERT_TRUE(c.Until([&] { return analytics.sent() == 3; }));
}

TEST(NetAnalytics, ABatchThatCannotBeDeliveredIsDroppedNotKept) {
  LocalHttpServer server(LocalHttpServer::Backend(
      [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{}; }));
  NetClient c(server.url());
  ASSERT_TRUE(c.SignIn().ok);
  BackendAnalyticsService analytics(c.client, [] { return std::int64_t{1790000000}; });
  // Stopped only after the sign-in, so the client has a user and just the delivery of the events
  // can fail.
  server.Stop();  // the network goes away
  analytics.LogEvent("ShareGif");
  analytics.LogEvent("RatedApp");
  // Sends what is pending without waiting for a full batch.
  analytics.Flush();
  ASSERT_TRUE(c.Until([&] { return analytics.dropped() == 2; }));
  EXPECT_EQ(analytics.pending(), 0u);
  EXPECT_EQ(analytics.sent(), 0u);
  analytics.Flush();  // nothing left to send again
  // Still 2: the lost events are neither tried again nor counted twice.
  EXPECT_EQ(analytics.dropped(), 2u);
}

}  // namespace
}  // namespace vantrel::testing
