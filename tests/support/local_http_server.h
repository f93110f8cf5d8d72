#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::testing {

// A small HTTP server of a test on a free loopback port, for the failures a real backend shows
// now and then: answers that never come, errors, a server that goes away in the middle of a
// request. Each request gets its own connection, answered (or dropped) and closed.
class LocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;  // path and query as sent
    std::string body;
    std::string authorization;
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    // Keep the request unanswered until ReleaseHeld or Stop, then close the connection without
    // an answer, as a server does that stops in the middle of a request.
    bool hold = false;
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return _port; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  // Requests held now or before.
  int held() const;
  // Every held request ends, unanswered.
  void ReleaseHeld();
  // Stops listening; held requests end unanswered.
  void Stop();
  // Requests seen whose target starts with the prefix.
  int Count(std::string_view target_prefix) const;

  // A handler for a backend that signs players in and answers /health and /time, and hands
  // every other request to `rest`.
  static Handler Backend(Handler rest);

 private:
  void AcceptLoop();
  void Serve(int fd);

  Handler _handler;
  int _listen_fd = -1;
  int _port = 0;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  bool _stopping = false;
  int _release_generation = 0;
  int _held = 0;
  std::vector<Request> _seen;
  std::vector<std::thread> _connections;
  std::thread _acceptor;
};

}  // namespace vantrel::testing
