// The game-wide state's online operations: start-up of the backend, the server clock, the
// league push, the file store folders, feedback.
#include "online/backend_records.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/random.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {
// A feedback node already taken is refused (records there are create-only); another number is
// tried, a few times at most.
constexpr int FEEDBACK_ATTEMPTS = 5;
}  // namespace

void GameData::StartBackend() {
  Log::Line("StartBackend");
  // Links wait until the backend's dependencies are available, then come here.
  if (!_server_data->_dynamic_link_handler) {
    _server_data->_dynamic_link_handler = [this](const std::string& link) { OnDynamicLink(link); };
  }
  _server_data->StartBackend();
}

std::int32_t GameData::ServerTime() const {
  return _server_data ? _server_data->ServerTime() : 0;
}

void GameData::UpdateLeague() {
  PreferenceStore& prefs = app().prefs();
  if (!UpdateLeague(prefs)) return;
  _server_data->UpdateUserData();
  if (_level != 1) {
    AnalyticsEvent(AnalyticsType::Complete, "NewLeague",
                   std::to_string(prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE)),
                   prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0));
  }
}

std::string GameData::StorageFolder(GameMode game_mode) {
  switch (game_mode) {
    case GameMode::Multiplayer:
      return "replays";
    case GameMode::SharedRun:
      return "shares";
    case GameMode::TeamBattle:
      return "replays_team_battles";
    default:
      return "challenge_friends";
  }
}

void GameData::SendFeedback(std::string feedback_text) {
  if (feedback_text.empty()) return;
  StartRoutine(SendFeedbackRoutine(std::move(feedback_text)), "SendFeedbackRoutine");
}

Routine GameData::SendFeedbackRoutine(std::string feedback_text) {
  Log::Line("Sending feedback: " + feedback_text);
  FeedbackDB feedback{feedback_text, static_cast<int>(DeviceTime())};
  std::shared_ptr<PendingHttp> put;
  for (int attempt = 0; attempt < FEEDBACK_ATTEMPTS; ++attempt) {
    int k = Random::Range(10000, 100000);
    DatabaseReference node = _server_data->_database_reference.Child("feedback")
                                 .ChildKey("feedback" + std::to_string(k));
    put = _server_data->RestPut(node, RecordToJsonText(feedback));
    co_await WaitUntilTrue(put->done);
    bool taken = put->response.answered() && put->response.status == 403;
    if (!taken) break;
    Log::Line("feedback" + std::to_string(k) + " is taken, trying another number");
  }
  const HttpResponse& r = put->response;
  if (!r.ok()) {
    Log::Line("feedback DB upload Error=" + r.error + ", text=" + r.body);
  } else {
    Log::Line("feedback Database updated");
  }
  Log::Line("feedback Uploading done");
}

}  // namespace vantrel
