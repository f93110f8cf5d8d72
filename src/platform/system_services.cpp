#include "platform/system_services.h"

namespace vantrel {

bool SystemServices::Vibrate(std::int64_t milliseconds) {
  ++_vibration_requests;
  return _vibrator && _vibrator(milliseconds);
}

}  // namespace vantrel
