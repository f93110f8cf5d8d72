/*
 * Exposes VANTREL_VERSION as a function, so callers need not include version.h.
 */
#include "version.h"

namespace vantrel::server {

const char* ServerVersion() {
  return VANTREL_VERSION;
}

}  // namespace vantrel::server
