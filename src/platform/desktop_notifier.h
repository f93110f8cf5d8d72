#pragma once

#include <string>

namespace vantrel {

// Shows a notification through the desktop's notification service (libnotify over D-Bus). For
// the notifier process only: a call can wait on D-Bus, which the game itself must never do.
class DesktopNotifier {
 public:
  explicit DesktopNotifier(const std::string& app_name);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // False with the reason when there is no notification service (no session bus, no server).
  bool Show(const std::string& title, const std::string& text, const std::string& icon,
            std::string* error);

 private:
  bool _initialised = false;
};

}  // namespace vantrel
