#pragma once

// Internal invariants: what our own code guarantees, never what a file, a peer or a player
// hands us (that is validated and refused with an error). A broken invariant is a fault in the
// program, so it stops at once, naming the place, rather than run on with bad state. Checked in
// every build: the tests run the optimised one.
#define VANTREL_ASSERT(condition, why) \
  ((condition) ? static_cast<void>(0)  \
               : ::vantrel::detail::InvariantBroken(#condition, why, __FILE__, __LINE__))

namespace vantrel::detail {

[[noreturn]] void InvariantBroken(const char* condition, const char* why, const char* file,
                                  int line);

}  // namespace vantrel::detail
