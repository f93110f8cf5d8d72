// The first play on the server's clock and the returns on day 1, 7 and 30.
#include "platform/app.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

struct RetentionWindow {
  const char* event;
  std::string_view sent_key;
  std::int64_t from;  // seconds after the first play, both ends included
  std::int64_t to;
};

// Each window opens one second after the full day and closes one second before the next, so a
// return exactly 86400 or 172800 seconds after the first play matches none.
constexpr RetentionWindow WINDOWS[] = {
    {"D1Retention", PrefKeys::SENT_EVENT_D1_RETENTION, 86401, 172799},
    {"D7Retention", PrefKeys::SENT_EVENT_D7_RETENTION, 604801, 691199},
    {"D30Retention", PrefKeys::SENT_EVENT_D30_RETENTION, 2592001, 2678399},
};

}  // namespace

const char* GameData::RetentionEvent(std::int64_t seconds) {
  for (const RetentionWindow& w : WINDOWS) {
    if (seconds >= w.from && seconds <= w.to) return w.event;
  }
  return nullptr;
}

void GameData::CheckRetention() {
  std::int32_t s = ServerTime();
  // Zero doubles as "not recorded" in the stored first time, so it must not go any further.
  if (s == 0) return;
  PreferenceStore& prefs = app().prefs();
  int first = prefs.GetInt(PrefKeys::FIRST_TIME_RECORDED, 0);
  if (first == 0) {
    prefs.SetInt(PrefKeys::FIRST_TIME_RECORDED, s);
    return;
  }
  // Widened before the subtraction so it cannot overflow; a clock behind the first play gives a
  // negative age, which no window takes.
  std::int64_t a = static_cast<std::int64_t>(s) - first;
  for (const RetentionWindow& w : WINDOWS) {
    if (a < w.from || a > w.to || prefs.HasKey(w.sent_key)) continue;
    AnalyticsEvent(AnalyticsType::Complete, w.event, "", "");
    // The stored flag keeps later returns in the same window from sending the event again.
    prefs.SetInt(w.sent_key, 1);
  }
}

}  // namespace vantrel
