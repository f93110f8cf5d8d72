/*
 * Passes requests for vibration, clipboard and browser to the desktop and queues files handed to
 * the game. Failures come back as false or an empty optional.
 */
#include "platform/system_services.h"

#include <SDL.h>

#include "platform/log.h"

namespace vantrel {

bool SystemServices::Vibrate(std::int64_t milliseconds) {
  // Counted even when no vibrator is installed.
  ++_vibration_requests;
  // The test comes first because calling an empty std::function throws.
  return _vibrator && _vibrator(milliseconds);
}

bool SystemServices::CopyToClipboard(const std::string& text) {
  // Kept before SDL is asked, so clipboard() holds the text even when this returns false.
  _clipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    Log::Info("The clipboard cannot be reached: {}", SDL_GetError());
    return false;
  }
  return true;
}

std::optional<std::filesystem::path> SystemServices::TakeHandedOverFile() {
  if (_handed_over.empty()) return std::nullopt;
  std::filesystem::path p = std::move(_handed_over.front());
  _handed_over.pop_front();
  return p;
}

bool SystemServices::OpenURL(const std::string& url) {
  // Only web addresses: a setting must not be able to launch a program.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warn("Cannot open {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace vantrel
