#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// Exact snapshots of a whole running program, taken with fork(): a search that tries many ways
// on from one moment (the autopilot) keeps each moment as a paused copy of the process and
// branches new copies off it, so every try goes on from exactly where the last one stopped,
// with nothing of the program's state to save or restore by hand.
//
// The process that creates the tree is the controller; it holds the starting moment itself (node
// ROOT). Branch(node, command) makes a copy of that node's process which runs the work function
// on the command, answers with a text, and then waits, paused, as a new node; Release ends one.
// Every copy ends with _exit: nothing of the program is torn down in a copy, and only the thread
// that branched goes on in it, so the work must not wait on other threads of the program.
//
// POSIX (Linux): the controller becomes the reaper of the copies whose parents have gone.
// Main thread only.
class ForkSnapshots {
 public:
  using Work = std::function<std::string(const std::string& command)>;
  static constexpr int ROOT = 0;

  // `work` runs in the copies; a copy that takes longer than `timeout` to answer counts as lost.
  explicit ForkSnapshots(Work work, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  ~ForkSnapshots();  // ends every copy still waiting
  ForkSnapshots(const ForkSnapshots&) = delete;
  ForkSnapshots& operator=(const ForkSnapshots&) = delete;

  struct Branched {
    int node = -1;
    std::string answer;
  };
  // A copy of `node` runs the work on `command`; its answer and its node, or nothing when the
  // copy was lost (it crashed or did not answer) or the node does not exist (error says why).
  std::optional<Branched> Branch(int node, const std::string& command, std::string* error);
  void Release(int node);
  std::size_t live_nodes() const;

  // Runs f in a throwaway copy of this process and returns what it returns; this process is
  // left as it was. Works in the controller and in the copies alike. Nothing on failure.
  static std::optional<std::string> Peek(const std::function<std::string()>& f);

 private:
  struct Node {
    int fd = -1;
    pid_t pid = -1;
  };
  Work _work;
  std::chrono::milliseconds _timeout;
  int _listen_fd = -1;
  std::string _socket_path;
  std::vector<Node> _nodes;  // index = node id; ROOT has no process of its own
  std::vector<pid_t> _released;
  void ReapReleased(bool wait);
  // What a new copy does: connect, announce itself, run the work, answer, then serve commands.
  [[noreturn]] void RunCopy(int id, const std::string& command);
};

}  // namespace vantrel
