// The HTTP side under the shapes of request real clients send and under the two attacks that
// used to block everybody: many slow connections, and one very large PATCH.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A bare TCP connection, for what an HTTP library would not send.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(_fd);
      _fd = -1;
    }
  }
  ~RawConnection() {
    if (_fd >= 0) ::close(_fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool ok() const { return _fd >= 0; }
  bool Send(const std::string& bytes) {
    return ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // True when the server has closed the connection (reads end), without waiting.
  bool Closed() {
    pollfd p{_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    ssize_t n = ::recv(_fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
    return n <= 0;
  }
  // Everything the server sends until it closes the connection or the time is up.
  std::string Received(int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
      pollfd p{_fd, POLLIN, 50};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[65536];
      ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      _in.append(buffer, static_cast<std::size_t>(n));
    }
    return _in;
  }
  // Reads until `count` whole answers arrived (they carry Content-Length) or the time is up.
  std::vector<std::pair<int, std::string>> Answers(int count, int timeout_ms = 5000) {
    std::vector<std::pair<int, std::string>> out;
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (static_cast<int>(out.size()) < count && Clock::now() < end) {
      auto head_end = _in.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::string head = _in.substr(0, head_end);
        std::size_t length = 0;
        auto at = head.find("Content-Length: ");
        if (at == std::string::npos) at = head.find("content-length: ");
        if (at != std::string::npos) length = std::stoul(head.substr(at + 16));
        if (_in.size() >= head_end + 4 + length) {
          int status = std::stoi(head.substr(9, 3));
          std::string body = _in.substr(head_end + 4, length);
          _in.erase(0, head_end + 4 + length);
          // An interim "100 Continue" is no answer.
          if (status != 100) out.emplace_back(status, body);
          continue;
        }
      }
      pollfd p{_fd, POLLIN, 50};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buffer[65536];
      ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      _in.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int _fd = -1;
  std::string _in;
};

class HttpFrontTest : public BackendTest {};

TEST_F(HttpFrontTest, RequestsOfEveryShapeClientsSend) {
  Player a = SignIn();
  std::string auth = "Authorization: Bearer " + a.token + "\r\n";

  // A POST without a body and without Content-Length is a complete request.
  {
    RawConnection c(_port);
    ASSERT_TRUE(c.ok());
    c.Send("POST /auth/anonymous HTTP/1.1\r\nHost: x\r\n\r\n");
    auto answers = c.Answers(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 200) << answers[0].second;
    EXPECT_TRUE(json::parse(answers[0].second).contains("token"));
  }
  // An upload sent with a form's content type is stored as the bytes it is.
  {
    std::string bytes(100 * 1024, 'x');
    for (std::size_t i = 0; i < bytes.size(); i += 7)
      bytes[i] = static_cast<char>(i % 251);
    RawConnection c(_port);
    c.Send("PUT /files/replays/R_form HTTP/1.1\r\nHost: x\r\n" + auth +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(bytes.size()) + "\r\n\r\n" + bytes);
    auto answers = c.Answers(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, 200) << answers[0].second;
    EXPECT_EQ(Call("GET", "/files/replays/R_form", {}, a.token).body, bytes);
  }
  // Pipelined requests are answered in order on one connection; a chunked body is read whole;
  // "Expect: 100-continue" is honoured.
  {
    RawConnection c(_port);
    std::string mine = "/db/users/" + a.uid;
    c.Send("PUT " + mine + "/p.json HTTP/1.1\r\nHost: x\r\n" + auth +
           "Transfer-Encoding: chunked\r\n\r\n3\r\n{\"a\r\n5\r\n\":12}\r\n0\r\n\r\n" + "GET " +
           mine + "/p/a.json HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n" + "GET /time HTTP/1.1\r\n" +
           "Host: x\r\n\r\n");
    auto answers = c.Answers(3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], std::make_pair(200, std::string(R"({"a":12})")));
    EXPECT_EQ(answers[1], std::make_pair(200, std::string("12")));
    EXPECT_EQ(answers[2].first, 200);
    c.Send("PUT " + mine + "/q.json HTTP/1.1\r\nHost: x\r\n" + auth +
           "Expect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    auto interim = c.Answers(1, 300);
    EXPECT_TRUE(interim.empty());  // only "100 Continue" so far
    c.Send("true");
    answers = c.Answers(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(200, std::string("true")));
  }
  // What cannot be read as HTTP answers 400 in JSON and closes; too large a declared body 413
  // before it is sent.
  struct Case {
    std::string request;
    int status;
  };
  const std::vector<Case> refused = {
      {"NONSENSE\r\n\r\n", 400},
      {"GET /health HTTP/1.1\r\nContent-Length: x\r\n\r\n", 400},
      {"PUT /files/replays/R_huge HTTP/1.1\r\n" + auth + "Content-Length: 99999999\r\n\r\n", 413},
      {"GET /health HTTP/1.1\r\nX: " + std::string(200 * 1024, 'h') + "\r\n\r\n", 431},
  };
  for (const auto& c : refused) {
    RawConnection conn(_port);
    conn.Send(c.request);
    auto answers = conn.Answers(1);
    ASSERT_EQ(answers.size(), 1u) << c.request.substr(0, 40);
    EXPECT_EQ(answers[0].first, c.status) << c.request.substr(0, 40);
    EXPECT_TRUE(json::parse(answers[0].second, nullptr, false).contains("error"));
  }
  EXPECT_EQ(Call("GET", "/files/replays/R_huge", {}, a.token).status, 404);
}

// HTTP/1.0 clients close after each answer unless they ask to keep the connection, HTTP/1.1
// clients keep it unless they ask to close; the answer says which, and every answer carries its
// length, so the next answer on the connection starts where the client expects it.
TEST_F(HttpFrontTest, AnswersKeepOrCloseTheConnectionAsTheClientAsks) {
  struct Case {
    std::string request;
    std::string head;  // the answer's status line and fields
    bool kept;
  };
  const std::string health = "Content-Type: text/plain; charset=utf-8\r\n";
  const std::vector<Case> cases = {
      {"GET /health HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n" + health + "Content-Length: 2\r\n",
       false},
      {"GET /health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
       "HTTP/1.0 200 OK\r\n" + health + "Connection: keep-alive\r\nContent-Length: 2\r\n", true},
      {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 200 OK\r\n" + health + "Content-Length: 2\r\n", true},
      {"GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 OK\r\n" + health + "Connection: close\r\nContent-Length: 2\r\n", false},
  };
  for (const auto& c : cases) {
    RawConnection conn(_port);
    ASSERT_TRUE(conn.ok());
    conn.Send(c.request);
    std::string got = conn.Received(c.kept ? 400 : 3000);
    EXPECT_EQ(got, c.head + "\r\nok") << c.request;
    EXPECT_EQ(conn.Closed(), !c.kept) << c.request;
    if (c.kept) {
      conn.Send(c.request);
      EXPECT_EQ(conn.Received(400), c.head + "\r\nok" + c.head + "\r\nok") << c.request;
    }
  }
  // An answer without a body (print=silent) says so, and the pipelined request after it is
  // answered next on the same connection.
  Player a = SignIn();
  RawConnection conn(_port);
  conn.Send("PUT /db/users/" + a.uid + "/s.json?print=silent HTTP/1.1\r\nAuthorization: Bearer " +
            a.token + "\r\nContent-Length: 1\r\n\r\n5GET /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(conn.Received(400),
            "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"
            "HTTP/1.1 200 OK\r\n" +
                health + "Content-Length: 2\r\n\r\nok");
  EXPECT_EQ(Stored("users/" + a.uid + "/s"), 5);
}

TEST_F(HttpFrontTest, SlowAndIdleConnectionsDoNotHoldUpOtherPlayers) {
  _options.threads = 2;
  _options.limits.header_timeout = std::chrono::milliseconds(1500);
  _options.limits.idle_timeout = std::chrono::milliseconds(2500);
  Restart();
  Player a = SignIn();

  // Far more connections than threads: half send their header a byte at a time, half are
  // opened and left silent.
  constexpr int kSlow = 300, kIdle = 300;
  std::vector<std::unique_ptr<RawConnection>> slow, idle;
  for (int i = 0; i < kSlow; ++i)
    slow.push_back(std::make_unique<RawConnection>(_port));
  for (int i = 0; i < kIdle; ++i)
    idle.push_back(std::make_unique<RawConnection>(_port));
  const std::string header =
      "GET /health HTTP/1.1\r\nHost: example\r\nX-Padding: " + std::string(400, 'p') + "\r\n\r\n";
  std::atomic<bool> dripping = true;
  std::thread drip([&] {
    for (std::size_t at = 0; dripping && at < header.size(); ++at) {
      for (auto& c : slow)
        c->Send(header.substr(at, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  // Meanwhile a player reads and writes as usual: every answer comes at once.
  std::string mine = "/db/users/" + a.uid;
  double slowest = 0;
  for (int i = 0; i < 20; ++i) {
    auto start = Clock::now();
    ASSERT_EQ(Put(mine + "/n.json", i, a).status, 200);
    ASSERT_EQ(Get(mine + "/n.json", a).body, std::to_string(i));
    slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  EXPECT_LT(slowest, 1.0);

  // The header deadline closes the slow connections, the idle deadline the silent ones; the
  // threads were never theirs.
  auto all_closed = [](std::vector<std::unique_ptr<RawConnection>>& group, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      bool all = true;
      for (auto& c : group)
        all = all && c->Closed();
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(all_closed(slow, 5.0));
  dripping = false;
  drip.join();
  EXPECT_TRUE(all_closed(idle, 5.0));
  EXPECT_EQ(Call("GET", "/health").body, "ok");
}

TEST_F(HttpFrontTest, AHugePatchDoesNotStallOtherPlayersWrites) {
  _options.limits.max_body_bytes = 8 * 1024 * 1024;
  Restart();
  Player a = SignIn(), b = SignIn();

  // 60,000 new feedback records in one PATCH, each checked against the create-only rule.
  constexpr int kRecords = 60000;
  json body = json::object();
  for (int i = 0; i < kRecords; ++i) {
    body["feedback" + std::to_string(i)] = {{"time", 1000 + i % 977}, {"text", a.uid}};
  }
  std::string text = body.dump();
  std::atomic<bool> patched = false;
  int patch_status = 0;
  auto start = Clock::now();
  double patch_seconds = 0;
  std::thread big([&] {
    httplib::Client client("127.0.0.1", _port);
    client.set_read_timeout(120, 0);
    auto r = client.Patch("/db/feedback.json", {{"Authorization", "Bearer " + a.token}}, text,
                          "application/json");
    patch_status = r ? r->status : -1;
    patch_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    patched = true;
  });

  // Another player keeps writing his own node while the PATCH is checked and stored. On a busy
  // machine everything is slower, the PATCH too: its own write holding the others up is
  // expected, its checks doing so are not.
  int during = 0;
  double longest = 0;
  std::string mine = "/db/users/" + b.uid + "/n.json";
  httplib::Client other("127.0.0.1", _port);
  other.set_read_timeout(120, 0);
  httplib::Headers auth = {{"Authorization", "Bearer " + b.token}};
  while (!patched) {
    auto put_start = Clock::now();
    auto r = other.Put(mine.c_str(), auth, std::to_string(during), "application/json");
    ASSERT_TRUE(r && r->status == 200);
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - put_start).count());
    ++during;
  }
  big.join();
  ASSERT_EQ(patch_status, 200);
  EXPECT_GE(during, 10) << "writes of others waited for the whole PATCH";
  EXPECT_LT(longest, 0.9 * patch_seconds)
      << "a write of another player waited " << longest << " s of the PATCH's " << patch_seconds;
  auto count = Call("GET", "/db/feedback.json?shallow=true", {}, kOperatorToken).Json();
  EXPECT_EQ(count.size(), static_cast<std::size_t>(kRecords));

  // The same PATCH again is refused whole (every record exists), and overlapping paths are
  // found among many.
  body["feedback_new"] = {{"time", 1}};
  EXPECT_EQ(Call("PATCH", "/db/feedback.json", body.dump(), a.token).status, 403);
  EXPECT_TRUE(Stored("feedback/feedback_new").is_null());
  json overlapping = json::object();
  for (int i = 0; i < kRecords; ++i)
    overlapping["x/" + std::to_string(i)] = i;
  overlapping["x/777/deeper"] = 1;
  EXPECT_EQ(Call("PATCH", "/db/users/" + a.uid + ".json", overlapping.dump(), a.token).status, 400);
}

}  // namespace
}  // namespace vantrel::testing
