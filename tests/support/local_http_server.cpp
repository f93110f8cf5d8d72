/*
 * Serves canned HTTP answers to a test over loopback sockets. One thread accepts connections and
 * gives each a thread of its own, which reads a single request, records it, asks the handler for a
 * reply and sends it or holds the connection open. The mutex guards the stop flag, the counters
 * and the recorded requests, and the condition variable wakes held requests on a release or a
 * stop. Stopping sets the flag first and then joins the threads, which look at it between short
 * waits.
 */
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace vantrel::testing {

namespace {

// Finds a header's value without regard to the case sent; `name` itself must be lower-case. The
// search starts after the first line break, which skips the request line, and `head` must keep the
// break after its last header. A missing header gives an empty string.
std::string Header(const std::string& head, const std::string& name) {
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    std::size_t colon = head.find(':', at);
    std::size_t end = head.find("\r\n", at);
    // A line without a colon would find one in a later line, so a colon past this line's end does
    // not count.
    if (colon == std::string::npos || colon > end) continue;
    std::string key = head.substr(at, colon - at);
    for (char& c : key)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key != name) continue;
    std::size_t from = head.find_first_not_of(' ', colon + 1);
    return head.substr(from, end - from);
  }
  return {};
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : _handler(std::move(handler)) {
  _listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (_listen_fd < 0 || ::bind(_listen_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(_listen_fd, 64) != 0 ||
      ::getsockname(_listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the local HTTP server cannot listen");
  }
  _port = ntohs(address.sin_port);
  // Started last, when the socket is listening and the port is known.
  _acceptor = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  Stop();
}

void LocalHttpServer::Stop() {
  {
    std::lock_guard lock(_mutex);
    // A second call does nothing, so the destructor may follow an explicit Stop.
    if (_stopping) return;
    _stopping = true;
  }
  _wake.notify_all();
  // The acceptor is the only thread that adds connections, so once it has ended the list can be
  // walked without the lock. Holding the lock here would block the threads being joined, which
  // take it too.
  _acceptor.join();
  for (std::thread& t : _connections)
    t.join();
  ::close(_listen_fd);
}

int LocalHttpServer::held() const {
  std::lock_guard lock(_mutex);
  return _held;
}

void LocalHttpServer::ReleaseHeld() {
  {
    std::lock_guard lock(_mutex);
    // A new generation ends the requests waiting now, while one held later waits for the next
    // release.
    ++_release_generation;
  }
  _wake.notify_all();
}

int LocalHttpServer::Count(std::string_view target_prefix) const {
  std::lock_guard lock(_mutex);
  int n = 0;
  for (const Request& r : _seen) {
    if (std::string_view(r.target).starts_with(target_prefix)) ++n;
  }
  return n;
}

void LocalHttpServer::AcceptLoop() {
  for (;;) {
    {
      std::lock_guard lock(_mutex);
      if (_stopping) return;
    }
    pollfd p{_listen_fd, POLLIN, 0};
    // The wait is 20 ms at most, so a stop is noticed even when no client connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept4(_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(_mutex);
    _connections.emplace_back([this, fd] { Serve(fd); });
  }
}

void LocalHttpServer::Serve(int fd) {
  std::string data;
  std::size_t head_end = std::string::npos;
  std::size_t wanted = 0;
  auto stopping = [this] {
    std::lock_guard lock(_mutex);
    return _stopping;
  };
  // Read the head, then the body its Content-Length announces.
  for (;;) {
    if (head_end == std::string::npos) {
      head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::string length = Header(data.substr(0, head_end + 2), "content-length");
        // The total size of the request: with the blank line's break found at 50 and a length of
        // 10, it is 50 + 4 + 10 = 64 bytes. Without a Content-Length the body is empty.
        wanted = head_end + 4 + (length.empty() ? 0 : std::stoul(length));
      }
    }
    if (head_end != std::string::npos && data.size() >= wanted) break;
    if (stopping()) {
      ::close(fd);
      return;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buffer[16384];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::string head = data.substr(0, head_end + 2);
  Request request;
  std::size_t space1 = head.find(' ');
  std::size_t space2 = head.find(' ', space1 + 1);
  request.method = head.substr(0, space1);
  request.target = head.substr(space1 + 1, space2 - space1 - 1);
  request.body = data.substr(head_end + 4, wanted - head_end - 4);
  request.authorization = Header(head, "authorization");
  {
    std::lock_guard lock(_mutex);
    // Recorded before the handler runs, so Count includes requests that are held or still being
    // answered.
    _seen.push_back(request);
  }
  // Called without the lock on the connection's own thread, so a handler can run for several
  // requests at once and must guard what it shares.
  Reply reply = _handler(request);
  if (reply.hold) {
    std::unique_lock lock(_mutex);
    ++_held;
    int generation = _release_generation;
    _wake.wait(lock, [&] { return _stopping || _release_generation != generation; });
    lock.unlock();
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    return;
  }
  std::string answer = "HTTP/1.1 " + std::to_string(reply.status) +
                       " X\r\nContent-Type: " + reply.content_type +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + reply.body;
  std::size_t sent = 0;
  while (sent < answer.size()) {
    // MSG_NOSIGNAL turns a client that has gone away into an error return instead of a SIGPIPE
    // that would end the test program.
    ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

LocalHttpServer::Handler LocalHttpServer::Backend(Handler rest) {
  return [rest = std::move(rest)](const Request& r) -> Reply {
    if (r.target == "/health") return {200, "ok", "text/plain"};
    if (r.target == "/time") return {200, std::to_string(std::time(nullptr)), "text/plain"};
    if (r.target == "/auth/anonymous") return {200, R"({"uid":"U1","token":"T1"})"};
    if (r.target.starts_with("/db/users/U1/user_data.json?shallow")) return {200, "null"};
    return rest(r);
  };
}

}  // namespace vantrel::testing
