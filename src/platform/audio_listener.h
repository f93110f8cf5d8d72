#pragma once

namespace vantrel {

// The master volume every sound is heard at (0 silent, 1 full).
struct AudioListener {
  float volume = 1.0f;
};

}  // namespace vantrel
