#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/http_message.h"

namespace vantrel::server {

// The server's HTTP/1.1 side: an event-driven listener (Boost.Asio/Beast) on a fixed pool of
// threads. Connections cost no thread while they wait, so idle and slow clients cannot starve
// the others: each connection has a deadline for a request's header, one for its body, one for
// the wait between keep-alive requests and one for writing an answer, and is closed when one
// passes. Requests on one connection (pipelined ones too) are answered in order.
class HttpFront {
 public:
  // Runs on a pool thread and may block (the database waits for its disk).
  using Handler = std::function<void(HttpRequest&, HttpResponse&)>;
  // Called for requests the front end refuses itself (too large, malformed), for metrics.
  using Refusal = std::function<void(const std::string& method, int status)>;

  struct Settings {
    std::string bind_address = "127.0.0.1";
    int port = 0;
    int threads = 4;
    std::size_t max_body_bytes = 10 * 1024 * 1024;
    std::size_t max_header_bytes = 128 * 1024;
    std::chrono::milliseconds header_timeout{10000};
    std::chrono::milliseconds body_timeout{60000};
    std::chrono::milliseconds idle_timeout{30000};
    std::chrono::milliseconds write_timeout{60000};
  };

  HttpFront(Settings settings, Handler handler, Refusal refusal);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds and starts serving; the bound port, or -1 with error.
  int Start(std::string& error);
  // Stops accepting, closes idle connections, lets requests under way finish and be answered,
  // then joins the threads.
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace vantrel::server
