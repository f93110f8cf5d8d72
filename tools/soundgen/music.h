#pragma once

#include "synth.h"

namespace vantrel::soundgen {

// The three race music loops, each 8 bars that repeat without a seam.
Buffer MusicTrack(int number);

}  // namespace vantrel::soundgen
