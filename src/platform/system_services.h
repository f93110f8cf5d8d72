#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vantrel {

// The phone-system services the game asks for, in their desktop form.
class SystemServices {
 public:
  // Buzzes for the given time through the vibrator, if one is connected (on desktop, a gamepad's
  // rumble, installed by the input system). Returns whether anything vibrated.
  bool Vibrate(std::int64_t milliseconds);
  void set_vibrator(std::function<bool(std::int64_t)> vibrator) { _vibrator = std::move(vibrator); }
  std::int64_t vibration_requests() const { return _vibration_requests; }

  // Files another program handed to the game (on desktop: named on the command line or dropped on
  // the window), oldest first; a phone's share and open intents arrive the same way.
  void HandOverFile(std::filesystem::path path) { _handed_over.push_back(std::move(path)); }
  bool has_handed_over_file() const { return !_handed_over.empty(); }
  std::optional<std::filesystem::path> TakeHandedOverFile();

  // Opens an address in the system's browser; false when nothing could.
  bool OpenURL(const std::string& url);
  // Puts a text on the system clipboard (the last one is kept for tests and headless runs);
  // false when there is no clipboard to reach.
  bool CopyToClipboard(const std::string& text);
  const std::string& clipboard() const { return _clipboard; }

  // The volume of the music stream, 0 to 1; desktops have no separate stream, so 1.
  float MusicStreamVolume() const { return _music_stream_volume; }
  void set_music_stream_volume(float v) { _music_stream_volume = v; }

 private:
  std::function<bool(std::int64_t)> _vibrator;
  std::string _clipboard;
  std::deque<std::filesystem::path> _handed_over;
  std::int64_t _vibration_requests = 0;
  float _music_stream_volume = 1.0f;
};

}  // namespace vantrel
