#!/usr/bin/env bash
# A real desktop for the notifier's test: a private session bus, a display and dunst as the
# notification service; runs the notifier once on DATA and prints dunst's history as JSON.
#   TOOL=... DATA=... DISPLAY_NUMBER=... tests/app/desktop_notifications.sh
set -euo pipefail
eval "$(dbus-launch --sh-syntax)"
export DBUS_SESSION_BUS_ADDRESS
Xvfb ":$DISPLAY_NUMBER" -screen 0 320x240x24 >/dev/null 2>&1 &
xvfb=$!
dunst=""
trap 'kill $dunst $xvfb $DBUS_SESSION_BUS_PID 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break
  sleep 0.1
done
DISPLAY=":$DISPLAY_NUMBER" dunst -config /dev/null >/dev/null 2>&1 &
dunst=$!
for _ in $(seq 50); do
  dunstctl count >/dev/null 2>&1 && break
  sleep 0.1
done
"$TOOL" notifications run --once --data-dir "$DATA"
# What was shown goes to the history once closed.
dunstctl close-all
sleep 0.3
dunstctl history
