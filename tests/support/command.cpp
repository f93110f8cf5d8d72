/*
 * Runs a shell command through popen, reads its output to the end and then turns the wait status
 * into an exit code.
 */
#include "support/command.h"
#include "build_paths.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace vantrel::testing {

CommandResult RunCommand(const std::string& command) {
  // popen passes on standard output only, so the shell joins standard error into the same pipe.
  std::string full = command + " 2>&1";
  FILE* pipe = ::popen(full.c_str(), "r");
  if (!pipe) return {};
  CommandResult r;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    r.output.append(buffer.data(), n);
  }
  int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string ProgramPath(const char* name) {
  return std::string(VANTREL_BIN_DIR) + "/" + name;
}

}  // namespace vantrel::testing
