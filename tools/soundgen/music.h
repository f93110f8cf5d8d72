#pragma once

#include "synth.h"

namespace vantrel::soundgen {

// The music loops, each 8 bars that repeat without a seam: 1 to 3 for races, 4 for the menu.
Buffer MusicTrack(int number);

}  // namespace vantrel::soundgen
