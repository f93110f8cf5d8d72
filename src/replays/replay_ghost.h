#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

// What the local store needs of the playback component that each ghost slot carries: loading
// a run into the ghost, and the ghost's remaining distance along the race route for the live
// place. Ghost playback implements it.
class ReplayGhost : public Component {
 public:
  // A routine over several frames; the slot's ghost plays the run in file_path once it ends.
  virtual Routine LoadFile(std::string file_path, bool looped_replay) = 0;
  // Remaining distance to the finish along the route (smaller is nearer); 0 without a route.
  virtual float GetDistance() = 0;
};

}  // namespace vantrel
