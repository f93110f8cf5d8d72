/*
 * Ties the start and stop of libnotify to one object's lifetime. Show creates, sends and releases
 * a notification within a single call, and passes a failure text to callers that give it somewhere
 * to go.
 */
#include "platform/desktop_notifier.h"

#include <libnotify/notify.h>

namespace vantrel {

DesktopNotifier::DesktopNotifier(const std::string& app_name) {
  _initialised = notify_init(app_name.c_str());
}

DesktopNotifier::~DesktopNotifier() {
  if (_initialised) notify_uninit();
}

bool DesktopNotifier::Show(const std::string& title, const std::string& text,
                           const std::string& icon, std::string* error) {
  if (!_initialised) {
    if (error) *error = "the notification library did not start";
    return false;
  }
  // The game's icon name is its own resource; the desktop knows the themed game icon.
  const char* themed = icon.empty() || icon == "icon0" ? "applications-games" : icon.c_str();
  NotifyNotification* n =
      notify_notification_new(title.c_str(), text.empty() ? nullptr : text.c_str(), themed);
  if (!n) {
    if (error) *error = "cannot make a notification";
    return false;
  }
  notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
  GError* g_error = nullptr;
  gboolean shown = notify_notification_show(n, &g_error);
  // The message is copied before the GError that owns it is freed.
  if (!shown && error) *error = g_error ? g_error->message : "the notification was not shown";
  if (g_error) g_error_free(g_error);
  // This drops only the local reference; the notification stays on screen, since the desktop's
  // service displays it.
  g_object_unref(G_OBJECT(n));
  return shown;
}

}  // namespace vantrel
