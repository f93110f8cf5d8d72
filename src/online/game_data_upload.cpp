// Publishing the player's run: the file to the file store, then its record to the database, or
// for a shared run a short link to it.
#include <filesystem>

#include "online/backend_records.h"
#include "online/get_replays.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/net/url.h"
#include "replays/replay_recorder.h"
#include "replays/replays.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {
using Mode = GameData::GameMode;
using Upload = GameData::UploadState;
using FileStatus = GameData::GetFileStatus;
}  // namespace

// Collects the run's facts, saves the run to a temporary file, then starts the upload and leaves
// the rest to FinishedUploadingFile. Nothing is sent for level 1, without a ready backend or
// recorder, or while another upload is marked as running.
Routine GameData::UploadReplay(GameMode game_mode, std::shared_ptr<ReplayRecorder> recorder) {
  if (_uploading_state == Upload::Uploading || _level == 1 ||
      _backend_state != BackendState::Ready || !recorder) {
    co_return;
  }
  // The run's facts as they are now.
  PreferenceStore& prefs = app().prefs();
  ReplayDB record;
  record.file_name = "R_" + RandomString(10);
  record.skin_number = prefs.GetInt(PrefKeys::CURRENT_SKIN, 0);
  record.rope_number = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  record.elo_rating = prefs.GetInt(PrefKeys::ELO_RATING, PrefDefaults::ELO_RATING);
  record.rating = prefs.GetInt(PrefKeys::RATING, 0);
  record.player_name = prefs.GetString(PrefKeys::PLAYER_NAME);
  record.level = _level;
  // The routine holds its own shared pointer to the recorder, so this reference stays valid across
  // the waits below.
  ReplayData& run = recorder->_replay_data;
  record.number_of_frames = run._number_of_frames;
  record.uid = UserID();
  _upload_replay_challenge_name = _challenge_name;
  // A challenge race started without the friends panel (from the command line) races today's.
  if (game_mode == Mode::ChallengeFriends && _upload_replay_challenge_name.empty()) {
    // A server time of 0 counts as not known; a day worked out from it would file the run under
    // the wrong challenge.
    if (ServerTime() == 0) {
      Log::Line("Upload: no server time, so no challenge to store the run under");
      co_return;
    }
    _upload_replay_challenge_name =
        ChallengePeriods::DailyName(ChallengePeriods::Day(ServerTime()));
  }
  // These copies are taken before the first wait. FinishedUploadingFile writes its records much
  // later, when the level, challenge or battle held by the game may already be another one.
  _upload_replay_challenge_data = ChallengeData{run._replay_time, record.file_name};
  _upload_team_battle_replay_db = TeamBattleReplay{run._replay_time, record.file_name};
  _upload_team_battle_level = _level;
  _upload_team_battle_battle_id = _team_battle_id;
  _upload_team_battle_team_id = _team_battle_my_team_id;
  std::string path = Replays::TempPath();
  co_await run.Save(path);
  // The result counts only if it belongs to this very path, so the outcome of some other save is
  // not taken for this one.
  if (_saving_file_path != path || !_saving_file_result) {
    Log::Line("Upload: the run could not be saved");
    co_return;
  }
  // A multiplayer run is published only if the rating window around the player still needs it.
  // CheckUploadReplay reads the level and name set here and answers in _upload_replay. Leaving
  // here is harmless to later uploads, since _uploading_state has not been set yet.
  if (game_mode == Mode::Multiplayer) {
    GetReplays& check = *_get_replays;
    check._level = record.level;
    check._player_name = record.player_name;
    co_await check.CheckUploadReplay();
    if (!_upload_replay) co_return;
  }
  _upload_replay_db = record;
  _uploading_state = Upload::Uploading;
  Log::Line("Started uploading");
  std::string error;
  std::optional<std::string> bytes = Files::ReadAllBytes(path, &error);
  // Waiting must be set before the routine below starts, or it could take the Received of an
  // earlier upload for this one's.
  _file_status = FileStatus::Waiting;
  // Started before the read is judged, so that a failed read, a failed upload and a stored file
  // all end in this routine, which brings _uploading_state back to Ready.
  StartRoutine(FinishedUploadingFile(game_mode), "FinishedUploadingFile");
  if (!bytes) {
    Log::Line("Upload error=" + error);
    _file_status = FileStatus::Error;
    co_return;
  }
  try {
    StorageReference file =
        _server_data->_storage_reference.Child(StorageFolder(game_mode)).Child(record.file_name);
    // The callback does no more than set _file_status; FinishedUploadingFile notices it at its
    // next look, up to about a second later.
    file.PutBytesAsync(std::move(*bytes), [this](StorageResult r) {
      if (!r.ok) {
        Log::Line("Upload error=" + r.error);
        _file_status = FileStatus::Error;
      } else {
        _file_status = FileStatus::Received;
      }
    });
  } catch (const std::exception& e) {
    Log::Line(std::string("Upload error=") + e.what());
    _file_status = FileStatus::Error;
  }
}

// Second half of UploadReplay: waits until the file's fate is known, then writes one database
// record for the mode, or hands a shared run to ShareUpload. Each way out leaves _uploading_state
// at Ready, without which UploadReplay would refuse every later run.
Routine GameData::FinishedUploadingFile(GameMode game_mode) {
  while (_file_status == FileStatus::Waiting)
    co_await WaitRealSeconds(1.0);
  // A record or a link naming a file the store does not hold would point at nothing (and such
  // records would fill a rating window for good), so none is written.
  if (_file_status != FileStatus::Received) {
    Log::Line("DB upload skipped: the run's file was not stored");
    _share_upload_success = false;
    _uploading_state = Upload::Ready;
    Log::Line("Uploading done");
    co_return;
  }
  // ShareUpload sets _uploading_state itself, on success and on failure, so nothing is left to do
  // here.
  if (game_mode == Mode::SharedRun) {
    co_await ShareUpload();
    co_return;
  }
  // Only the record of the last branch below carries this time; the team battle and challenge
  // records hold just the run's seconds and its file name.
  _upload_replay_db.time = static_cast<int>(DeviceTime());
  // Keys are checked on the way into the path (ChildKey), whatever the menus stored.
  std::shared_ptr<PendingHttp> put;
  try {
    DatabaseReference root = _server_data->_database_reference;
    if (game_mode == Mode::TeamBattle) {
      // The path ends in level, team and user, so a player has one run per level in a battle and a
      // new one replaces it. GetTeamBattleReplays reads the same path.
      DatabaseReference node = root.Child("team_battles")
                                   .Child("battles")
                                   .ChildKey(_upload_team_battle_battle_id)
                                   .Child("replays")
                                   .ChildKey("level" + std::to_string(_upload_team_battle_level))
                                   .ChildKey(_upload_team_battle_team_id)
                                   .ChildKey(UserID());
      put = _server_data->RestPut(node, RecordToJsonText(_upload_team_battle_replay_db));
    } else if (game_mode == Mode::ChallengeFriends) {
      // One record per user and challenge name: a later run of the same challenge takes the place
      // of the earlier one.
      DatabaseReference node =
          root.Child("users").ChildKey(UserID()).ChildKey(_upload_replay_challenge_name);
      put = _server_data->RestPut(node, RecordToJsonText(_upload_replay_challenge_data));
    } else {
      // The random file name is the key, so runs by the same player stand side by side. A run of
      // level 7 goes under replays/level7, where GetDBReplays searches by elo_rating.
      DatabaseReference node = root.Child("replays")
                                   .ChildKey("level" + std::to_string(_upload_replay_db.level))
                                   .ChildKey(_upload_replay_db.file_name);
      put = _server_data->RestPut(node, RecordToJsonText(_upload_replay_db));
    }
  } catch (const std::exception& e) {
    Log::Line(std::string("DB upload Error=") + e.what() + ", text=");
  }
  // No request exists if building the path threw; the state is still reset below.
  if (put) {
    co_await WaitUntilTrue(put->done);
    const HttpResponse& r = put->response;
    if (!r.ok()) {
      Log::Line("DB upload Error=" + r.error + ", text=" + r.body);
    } else {
      Log::Line("Database updated");
    }
  }
  _uploading_state = Upload::Ready;
  Log::Line("Uploading done");
}

// Asks for a short link that opens the stored run, and leaves the outcome in _share_upload_success
// and _share_upload_link.
Routine GameData::ShareUpload() {
  std::string link = DeepLink("?replay=" + UrlEscape(_upload_replay_db.file_name) +
                              "&level=" + std::to_string(_upload_replay_db.level));
  ShortLinkOptions options;
  options.domain_uri_prefix = app().settings().Get(GameSettings::LINK_DOMAIN);
  options.android_package = ANDROID_PACKAGE();
  options.ios_bundle_id = IOS_BUNDLE_ID();
  // The callback shares ownership of the result, so an answer that comes after this routine has
  // ended still has somewhere to go. An empty optional means no answer yet.
  auto result = std::make_shared<std::optional<ShortLinkResult>>();
  // Filling in a failure at once lets the wait below pass and uses the same error path as a
  // refused request.
  if (!_server_data->connected()) {
    *result = ShortLinkResult{false, "there is no backend", {}};
  } else {
    _server_data->Links().GetShortLinkAsync(link, options,
                                            [result](ShortLinkResult r) { *result = r; });
  }
  co_await WaitUntilHasValue(*result);
  const ShortLinkResult& r = **result;
  if (!r.ok) {
    Log::Line("GetShortLinkAsync encountered an error: " + r.error);
    _uploading_state = Upload::Ready;
    _share_upload_success = false;
    co_return;
  }
  Log::Line("Generated short link " + r.short_link);
  _share_upload_link = r.short_link;
  _share_upload_success = true;
  _uploading_state = Upload::Ready;
}

// Trailing slashes are cut so that the joined address has just one: a page of "host//" and a query
// of "?replay=R_x&level=3" give "host/index.html?replay=R_x&level=3".
std::string GameData::DeepLink(const std::string& query) const {
  std::string page = app().settings().Get(GameSettings::WEBSITE_URL);
  while (!page.empty() && page.back() == '/')
    page.pop_back();
  return page + "/index.html" + query;
}

}  // namespace vantrel
