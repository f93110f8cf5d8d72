#pragma once

#include "economy/ropes_data.h"

namespace vantrel {

// The five stat rows of the rope screens, by object name, in the order they are shown.
struct RopeStatRow {
  const char* name;
  RopesData::Stat stat;
};
inline constexpr RopeStatRow ROPE_STAT_ROWS[] = {{"SwingStat", RopesData::Swing},
                                                 {"PushPullStat", RopesData::PushPull},
                                                 {"LengthStat", RopesData::Length},
                                                 {"KickStat", RopesData::WallKick},
                                                 {"ThrowSpeedStat", RopesData::ThrowSpeed}};

}  // namespace vantrel
