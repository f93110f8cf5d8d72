#pragma once

#include <string>

namespace vantrel::testing {

struct CommandResult {
  int code = -1;       // the exit code; -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command and collects what it prints.
CommandResult RunCommand(const std::string& command);

// The path of one of our programs in the build folder.
std::string ProgramPath(const char* name);

}  // namespace vantrel::testing
