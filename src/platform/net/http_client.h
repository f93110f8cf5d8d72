#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/cancellation.h"

namespace vantrel {

class MainThreadQueue;

struct HttpRequest {
  std::string method = "GET";        // GET, PUT, POST, PATCH or DELETE
  std::string url;                   // http:// or https:// only
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with PUT, POST and PATCH
  std::string content_type;          // sent as Content-Type when not empty
  double timeout_seconds = 15.0;     // the whole exchange, connection included
  // A longer answer is cut off and reported as TooLarge, so a peer cannot fill the memory.
  std::size_t max_response_bytes = 16u * 1024 * 1024;
};

struct HttpResponse {
  enum class Outcome {
    Answered,      // the server answered, with any status
    NetworkError,  // no answer: refused, reset, timed out, bad address
    Cancelled,     // the caller's token was raised first
    TooLarge,      // the answer passed max_response_bytes
  };
  Outcome outcome = Outcome::NetworkError;
  long status = 0;    // HTTP status when answered
  std::string body;   // the answer's bytes (what arrived, for an error status too)
  std::string error;  // the reason of a failure: the transport's text, or "HTTP 404"
  // No server listens there (the connection was refused or the host is unknown): an answer
  // that came at once, unlike a time-out, which says nothing about later tries.
  bool refused = false;

  bool answered() const { return outcome == Outcome::Answered; }
  // Answered with a 2xx status.
  bool ok() const { return answered() && status >= 200 && status < 300; }
  bool cancelled() const { return outcome == Outcome::Cancelled; }

  static HttpResponse Failure(Outcome outcome, std::string error);
};

// What a routine polls while a request runs: filled on the main thread by Fill's completion.
struct PendingHttp {
  bool done = false;
  HttpResponse response;
};

// HTTP on libcurl. One worker thread runs every transfer at once (libcurl's multi interface),
// with the request's time-out and the caller's cancellation; each completion is posted to the
// main-thread queue, so it runs on the main thread, in the frame after the answer, and never
// from the worker. Connections to a host are reused and at most max_host_connections are open
// at once (an embedded server has few workers; a kept-open connection holds one of them).
//
// Destroying the client aborts what is under way; completions not yet run are dropped, so a
// completion never runs after its client is gone. Redirects are not followed and only http and
// https are spoken.
class HttpClient {
 public:
  struct Options {
    int max_host_connections = 4;
    double connect_timeout_seconds = 10.0;
    std::string user_agent = "Vantrel";
  };
  using Completion = std::function<void(HttpResponse)>;

  explicit HttpClient(MainThreadQueue& main_thread);
  HttpClient(MainThreadQueue& main_thread, Options options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Main thread. Starts the request; `done` runs exactly once, on the main thread. A raised
  // token ends the request with Outcome::Cancelled within a few milliseconds.
  void Send(HttpRequest request, Completion done, CancellationToken cancel = {});

  // Posts `done` with a ready response (a request refused before it was sent), dropped like any
  // completion when the client goes. Main thread.
  void Complete(Completion done, HttpResponse response);

  // Requests started whose completion has not been posted yet.
  std::size_t in_flight() const { return _in_flight.load(); }

  MainThreadQueue& main_thread() { return _main_thread; }

  // A completion that stores the answer into a PendingHttp for a routine to poll.
  static Completion Fill(std::shared_ptr<PendingHttp> pending);

 private:
  struct Transfer;
  void Run();
  void Finish(std::unique_ptr<Transfer> transfer, HttpResponse response);

  MainThreadQueue& _main_thread;
  Options _options;
  std::shared_ptr<bool> _alive;  // read and written on the main thread only
  std::atomic<std::size_t> _in_flight{0};
  std::mutex _mutex;
  std::vector<std::unique_ptr<Transfer>> _incoming;  // guarded by _mutex
  bool _stop = false;                                // guarded by _mutex
  void* _multi = nullptr;                            // CURLM*, the worker's alone after start
  std::thread _worker;
};

}  // namespace vantrel
