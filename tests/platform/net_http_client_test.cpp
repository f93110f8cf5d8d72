/*
 * Sends real requests from HttpClient to local servers and checks the answers, the kinds of
 * failure, cancelling and teardown. Client::Send starts a request and then drains the queue in a
 * loop until the completion has stored the response in a shared PendingHttp. Completions run only
 * where the queue is drained, so a test that does not drain can leave an answer posted but
 * undelivered, which the last test relies on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/main_thread_queue.h"
#include "platform/net/http_client.h"
#include "support/local_http_server.h"

namespace vantrel::testing {
namespace {

using Outcome = HttpResponse::Outcome;

// A client whose completions are drained here, as the game's loop drains them each frame.
struct Client {
  // Must be declared before http: the client is constructed with this queue, and members are
  // destroyed in reverse order, so the queue outlives it.
  MainThreadQueue queue;
  // Held by pointer so that a test can destroy the client while its queue lives on.
  std::unique_ptr<HttpClient> http = std::make_unique<HttpClient>(queue);

  // Sends and drains until the answer is in (or 10 s pass).
  HttpResponse Send(HttpRequest request, CancellationToken cancel = {},
                    const std::function<void()>& while_waiting = {}) {
    // Shared between this function and the completion, which keeps its own reference to it.
    auto pending = std::make_shared<PendingHttp>();
    std::thread::id answered_on;
    http->Send(
        std::move(request),
        [pending, &answered_on](HttpResponse r) {
          answered_on = std::this_thread::get_id();
          HttpClient::Fill(pending)(std::move(r));
        },
        std::move(cancel));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The hook runs before each drain, so a test can act while the request is still under way, for
    // instance to raise a cancel token at a chosen moment.
    while (!pending->done && std::chrono::steady_clock::now() < deadline) {
      if (while_waiting) while_waiting();
      queue.Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(pending->done) << "no answer";
    EXPECT_EQ(answered_on, std::this_thread::get_id()) << "completions run where the queue drains";
    return pending->response;
  }
};

TEST(NetHttpClient, MethodsCarryTheirBodiesAndHeadersAndAnswersKeepTheirStatus) {
  LocalHttpServer server([](const LocalHttpServer::Request& r) {
    LocalHttpServer::Reply reply;
    reply.status = r.target == "/missing" ? 404 : 200;
    // Echoes everything that arrived, so one comparison of the body proves that method, target,
    // body and header all got through.
    reply.body = r.method + " " + r.target + " [" + r.body + "] " + r.authorization;
    return reply;
  });
  Client c;
  struct Case {
    std::string method, target, body, expected;
    long status;
  };
  const Case cases[] = {
      {"GET", "/a?x=%22y%22", "", "GET /a?x=%22y%22 [] Bearer t", 200},
      {"PUT", "/b.json", R"({"k":1})", R"(PUT /b.json [{"k":1}] Bearer t)", 200},
      {"POST", "/c", std::string(5000, 'z'), "POST /c [" + std::string(5000, 'z') + "] Bearer t",
       200},
      {"PATCH", "/d", "{}", "PATCH /d [{}] Bearer t", 200},
      {"DELETE", "/e", "", "DELETE /e [] Bearer t", 200},
      {"GET", "/missing", "", "GET /missing [] Bearer t", 404},
  };
  for (const Case& k : cases) {
    HttpRequest request;
    request.method = k.method;
    request.url = server.url() + k.target;
    request.body = k.body;
    request.headers = {"Authorization: Bearer t"};
    HttpResponse r = c.Send(request);
    EXPECT_TRUE(r.answered()) << k.method;
    EXPECT_EQ(r.status, k.status) << k.method;
    EXPECT_EQ(r.body, k.expected) << k.method;
    EXPECT_EQ(r.ok(), k.status == 200);
    // A 404 still counts as answered and keeps its body; only ok() and the error text mark it as a
    // failure.
    EXPECT_EQ(r.error, k.status == 200 ? "" : "HTTP 404");
  }
}

TEST(NetHttpClient, FailuresAreReportedAsTheirKind) {
  LocalHttpServer server([](const LocalHttpServer::Request& r) {
    LocalHttpServer::Reply reply;
    reply.hold = r.target == "/hold";
    reply.body = std::string(1000, 'x');
    return reply;
  });
  LocalHttpServer closed([](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{}; });
  // The address is taken while the server runs and used after it has stopped, which gives a URL
  // where nobody listens.
  std::string refused_url = closed.url();
  closed.Stop();
  Client c;
  struct Case {
    std::string name, url;
    double timeout;
    std::size_t max_bytes;
    Outcome outcome;
  };
  // The /big answer is 1000 bytes long: a cap of 100 makes it TooLarge, while a cap of exactly
  // 1000 lets it through, so the limit is inclusive. The held answer outlasts its timeout of 0.2 s
  // and ends as a network error.
  const Case cases[] = {
      {"an answer that never comes", server.url() + "/hold", 0.2, 1 << 20, Outcome::NetworkError},
      {"too long an answer", server.url() + "/big", 5, 100, Outcome::TooLarge},
      {"nobody listening", refused_url + "/x", 5, 1 << 20, Outcome::NetworkError},
      {"another scheme", "file:///etc/passwd", 5, 1 << 20, Outcome::NetworkError},
      {"an answer that fits", server.url() + "/big", 5, 1000, Outcome::Answered},
  };
  for (const Case& k : cases) {
    HttpRequest request;
    request.url = k.url;
    request.timeout_seconds = k.timeout;
    request.max_response_bytes = k.max_bytes;
    HttpResponse r = c.Send(request);
    EXPECT_EQ(r.outcome, k.outcome) << k.name << ": " << r.error;
    EXPECT_EQ(r.ok(), k.outcome == Outcome::Answered) << k.name;
    EXPECT_EQ(r.error.empty(), k.outcome == Outcome::Answered) << k.name;
  }
  server.ReleaseHeld();
}

TEST(NetHttpClient, ARaisedTokenEndsTheRequestAsCancelled) {
  LocalHttpServer server([](const LocalHttpServer::Request&) {
    LocalHttpServer::Reply reply;
    reply.hold = true;
    return reply;
  });
  Client c;
  CancellationSource cancel;
  HttpRequest request;
  request.url = server.url() + "/slow";
  // Longer than the 10 seconds Send waits, so if the token had no effect the test would fail with
  // no answer instead of ending in a timeout.
  request.timeout_seconds = 30;
  HttpResponse r = c.Send(request, cancel.Token(), [&] {
    // Waits until the server is holding the request, so the token is raised in the middle of the
    // exchange and not before it was sent.
    if (server.held() > 0) cancel.Cancel();
  });
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_TRUE(r.cancelled());
  EXPECT_EQ(c.http->in_flight(), 0u);
}

TEST(NetHttpClient, NoCompletionRunsOnceTheClientIsGone) {
  LocalHttpServer server([](const LocalHttpServer::Request& r) {
    LocalHttpServer::Reply reply;
    reply.hold = r.target == "/hold";
    return reply;
  });
  Client c;
  int calls = 0;
  HttpRequest quick;
  quick.url = server.url() + "/quick";
  c.http->Send(quick, [&](HttpResponse) { ++calls; });
  HttpRequest held = quick;
  held.url = server.url() + "/hold";
  c.http->Send(held, [&](HttpResponse) { ++calls; });
  // The quick answer is posted but not run yet; the held one is still under way.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Only watches the queue and never drains it, so the quick completion stays posted while the
  // other request is held by the server.
  while ((c.queue.pending() == 0 || server.held() == 0) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(c.queue.pending(), 1u);
  // Destroys the client with one completion queued and one request unfinished. The queued task is
  // still in the queue when it is drained, but it must no longer call back.
  c.http.reset();
  c.queue.Drain();
  EXPECT_EQ(calls, 0);
  server.ReleaseHeld();
}

}  // namespace
}  // namespace vantrel::testing
