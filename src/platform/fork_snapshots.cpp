/*
 * Forks the running process into paused copies and talks to each over its own stream socket.
 * Branch forks directly when it starts from ROOT and otherwise sends a message that makes the
 * waiting copy fork; either way the new copy enters RunCopy, connects back to the controller's
 * listening socket, sends its id and pid, and then its answer. _nodes maps ids to those
 * connections, and a waiting copy exits once its connection closes. Peek stands apart: it uses a
 * pipe and a child that ends after one result.
 */
#include "platform/fork_snapshots.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vantrel {

namespace {

// Numbers the trees of one process so that their socket names differ; the pid in the name
// separates processes.
std::atomic<int> g_tree_count{0};

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Waits until fd has something to read or the deadline passes.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // The cast truncates, so with less than a millisecond left this is 0 and poll still gets one
    // look without blocking.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30)));
    if (r < 0 && errno == EINTR) continue;
    // A closed connection counts as readable too; the read that follows then returns 0, so a dead
    // copy is noticed at once and not at the deadline.
    return r > 0;
  }
}

bool ReadAll(int fd, void* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (!WaitReadable(fd, deadline)) return false;
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A message: its length (4 bytes) and its bytes.
bool Send(int fd, const std::string& message) {
  // The length goes out in host byte order, which is enough because both ends are forks of one
  // program.
  auto size = static_cast<std::uint32_t>(message.size());
  return WriteAll(fd, &size, sizeof size) && WriteAll(fd, message.data(), message.size());
}

std::optional<std::string> Receive(int fd, std::chrono::steady_clock::time_point deadline) {
  std::uint32_t size = 0;
  if (!ReadAll(fd, &size, sizeof size, deadline)) return std::nullopt;
  std::string message(size, '\0');
  if (!ReadAll(fd, message.data(), size, deadline)) return std::nullopt;
  return message;
}

constexpr auto FOREVER = std::chrono::steady_clock::time_point::max();

sockaddr_un Address(const std::string& name) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // An abstract socket (leading NUL): nothing to clean up in the file system.
  std::memcpy(a.sun_path + 1, name.data(), std::min(name.size(), sizeof a.sun_path - 2));
  return a;
}

// The length of an abstract name is part of its identity, so bind and connect must both use this
// exact value and the same truncation as Address. A 19-character name gives 2 + 1 + 19 = 22.
socklen_t AddressLength(const std::string& name) {
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                std::min(name.size(), sizeof(sockaddr_un::sun_path) - 2));
}

// Copies print nothing: a try's messages would bury the controller's.
void SilenceOutput() {
  int null = ::open("/dev/null", O_WRONLY);
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

}  // namespace

ForkSnapshots::ForkSnapshots(Work work, std::chrono::milliseconds timeout)
    : _work(std::move(work)), _timeout(timeout) {
  _nodes.push_back(Node{});  // ROOT: this process
  _socket_path = "vantrel-fork-" + std::to_string(::getpid()) + "-" +
                 std::to_string(g_tree_count.fetch_add(1));
  _listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = Address(_socket_path);
  if (_listen_fd >= 0 && (::bind(_listen_fd, reinterpret_cast<sockaddr*>(&address),
                                 AddressLength(_socket_path)) != 0 ||
                          ::listen(_listen_fd, 64) != 0)) {
    ::close(_listen_fd);
    // With no listening socket the object still exists, but each Branch fails at its first check.
    _listen_fd = -1;
  }
  // Copies whose parent copy has ended come to this process, which reaps them.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

ForkSnapshots::~ForkSnapshots() {
  for (std::size_t i = 1; i < _nodes.size(); ++i)
    Release(static_cast<int>(i));
  // Release only signals and polls, so the blocking wait comes once, after the whole tree has been
  // told to end.
  ReapReleased(true);
  if (_listen_fd >= 0) ::close(_listen_fd);
}

std::size_t ForkSnapshots::live_nodes() const {
  std::size_t n = 0;
  for (std::size_t i = 1; i < _nodes.size(); ++i)
    n += _nodes[i].fd >= 0;
  return n;
}

// ROOT, unknown ids and nodes already released are ignored. Copies branched from this node live
// on, since each has its own connection to the controller.
void ForkSnapshots::Release(int node) {
  if (node <= ROOT || node >= static_cast<int>(_nodes.size())) return;
  Node& n = _nodes[static_cast<std::size_t>(node)];
  if (n.fd < 0) return;
  ::close(n.fd);
  n.fd = -1;
  // The pid is -1 until the copy has announced itself, and kill(-1) would signal every process
  // this user may signal.
  if (n.pid > 0) {
    ::kill(n.pid, SIGKILL);
    _released.push_back(n.pid);
  }
  ReapReleased(false);
}

// Without wait, a killed process that has not ended yet stays in the list and is tried again on a
// later call.
void ForkSnapshots::ReapReleased(bool wait) {
  std::erase_if(_released, [wait](pid_t pid) {
    pid_t r = ::waitpid(pid, nullptr, wait ? 0 : WNOHANG);
    // Gone: reaped here, or by its parent copy (which ignores its children's ends).
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

std::optional<ForkSnapshots::Branched> ForkSnapshots::Branch(int node, const std::string& command,
                                                             std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<Branched> {
    if (error) *error = what;
    return std::nullopt;
  };
  if (_listen_fd < 0) return fail("no socket for the copies");
  if (node < ROOT || node >= static_cast<int>(_nodes.size()) ||
      (node != ROOT && _nodes[static_cast<std::size_t>(node)].fd < 0)) {
    return fail("no node " + std::to_string(node));
  }
  // Ids are indices and are not reused: a failed Branch leaves its entry behind with fd -1, which
  // later calls reject.
  int id = static_cast<int>(_nodes.size());
  _nodes.push_back(Node{});
  if (node == ROOT) {
    pid_t pid = ::fork();
    if (pid < 0) return fail(std::string("fork: ") + std::strerror(errno));
    // RunCopy does not return, so the child never reaches the controller's code below.
    if (pid == 0) RunCopy(id, command);
  } else {
    // Layout: 'B', the new id, the command. "go" makes 1 + 4 + 2 = 7 bytes, after the length that
    // Send puts in front.
    std::string message = "B";
    message.append(reinterpret_cast<const char*>(&id), sizeof id);
    message += command;
    if (!Send(_nodes[static_cast<std::size_t>(node)].fd, message)) {
      Release(node);
      return fail("node " + std::to_string(node) + " is gone");
    }
  }
  // One deadline covers the connection, the hello and the work: a copy that needs 20 of 60 seconds
  // to connect has 40 left to answer.
  auto deadline = std::chrono::steady_clock::now() + _timeout;
  if (!WaitReadable(_listen_fd, deadline)) return fail("the copy did not start");
  int fd = ::accept4(_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return fail(std::string("accept: ") + std::strerror(errno));
  Node& made = _nodes[static_cast<std::size_t>(id)];
  // Stored before anything is received, so that Release(id) can clean up after each failure below.
  made.fd = fd;
  std::optional<std::string> hello = Receive(fd, deadline);
  if (!hello || hello->size() != sizeof(int) + sizeof(pid_t)) {
    Release(id);
    return fail("the copy did not announce itself");
  }
  int hello_id = 0;
  std::memcpy(&hello_id, hello->data(), sizeof hello_id);
  std::memcpy(&made.pid, hello->data() + sizeof hello_id, sizeof made.pid);
  // A copy that connected after its own Branch had given up can still be in the listen queue. The
  // pid it sent is already in made.pid, so Release ends that copy.
  if (hello_id != id) {
    Release(id);
    return fail("a copy answered out of turn");
  }
  std::optional<std::string> answer = Receive(fd, deadline);
  if (!answer) {
    Release(id);
    return fail("the copy was lost before it answered");
  }
  return Branched{id, std::move(*answer)};
}

void ForkSnapshots::RunCopy(int id, const std::string& command) {
  // What the controller (or the parent copy) held is not this copy's.
  for (Node& n : _nodes) {
    // If this copy kept the inherited ends open, the other copies would not see end of file when
    // the controller closes theirs.
    if (n.fd >= 0) ::close(n.fd);
  }
  _nodes.clear();
  _released.clear();
  if (_listen_fd >= 0) ::close(_listen_fd);
  _listen_fd = -1;
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ::signal(SIGCHLD, SIG_IGN);  // this copy's own copies need no reaping
  SilenceOutput();
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Uses the inherited name; one built from getpid() here would name a socket nobody listens on.
  sockaddr_un address = Address(_socket_path);
  if (fd < 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), AddressLength(_socket_path)) != 0) {
    ::_exit(1);
  }
  std::string hello(reinterpret_cast<const char*>(&id), sizeof id);
  pid_t pid = ::getpid();
  hello.append(reinterpret_cast<const char*>(&pid), sizeof pid);
  if (!Send(fd, hello)) ::_exit(1);
  if (!Send(fd, _work(command))) ::_exit(1);
  for (;;) {
    std::optional<std::string> message = Receive(fd, FOREVER);
    // Receive gives nothing once the controller has closed the connection or ended, and that is
    // how an idle copy stops.
    if (!message || message->size() < 1 + sizeof(int) || (*message)[0] != 'B') ::_exit(0);
    int next = 0;
    std::memcpy(&next, message->data() + 1, sizeof next);
    // The child starts from this copy's exact state, while this copy goes back to waiting
    // unchanged, so one node can be branched many times.
    pid_t child = ::fork();
    if (child == 0) {
      ::close(fd);
      RunCopy(next, message->substr(1 + sizeof next));
    }
    // A failed fork shows as a copy that never announces itself.
  }
}

std::optional<std::string> ForkSnapshots::Peek(const std::function<std::string()>& f) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(pipe_fds[0]);
    SilenceOutput();
    ::_exit(Send(pipe_fds[1], f()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  // Read before waiting: a result larger than the pipe's buffer blocks the child until it is
  // drained here. Our write end is closed by now, so a child that dies early gives end of file and
  // an empty result.
  std::optional<std::string> result = Receive(pipe_fds[0], FOREVER);
  ::close(pipe_fds[0]);
  // In a copy that ignores its children's ends the kernel reaps it; ECHILD then.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace vantrel
