#include "platform/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel::detail {

void InvariantBroken(const char* condition, const char* why, const char* file, int line) {
  // Straight to stderr: the log may be switched off, and nothing else is safe to run now.
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, condition, why);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vantrel::detail
