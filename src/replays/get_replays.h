#pragma once

namespace vantrel {

// Opponent selection and download for the next race. It is owned by the game-wide state and
// runs its work as routines there, so a download survives the change into the race scene.
class GetReplays {
 public:
  GetReplays() = default;
};

}  // namespace vantrel
