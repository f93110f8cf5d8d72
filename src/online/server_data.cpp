/*
 * Brings the game online: it picks the backend, makes sure it answers, signs in anonymously and
 * only then marks the backend Ready. Control runs through callbacks, from StartBackend by way of
 * Connect or the embedded server's start to DependenciesChecked and then SignedIn. Each step
 * carries the attempt number it began with, so an answer that belongs to an older start is
 * dropped. The REST helpers and the profile push work on the client and database root that this
 * chain sets up.
 */
#include "online/server_data.h"

#include <algorithm>

#include "online/embedded_backend.h"
#include "platform/app.h"
#include "platform/net/backend_analytics.h"
#include "platform/net/backend_client.h"
#include "platform/net/url.h"
#include "platform/resources/resources.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/online_settings.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {
constexpr double ANALYTICS_FLUSH_SECONDS = 10.0;
}  // namespace

// The query loop runs from construction on, before any backend is connected.
ServerData::ServerData(GameData& game_data) : _game_data(game_data), _app(game_data.app()) {
  Start(HandleQueries(), "HandleQueries");
}

ServerData::~ServerData() {
  // Routines first: they may still hold the gate or wait for an answer.
  for (std::uint64_t id : _routines)
    _game_data.StopRoutine(id);
  // Compared by address, so a service that somebody else has installed since is left in place.
  if (_analytics && &_app.analytics() == _analytics) {
    _app.set_analytics(std::make_unique<LogAnalyticsService>());
  }
  // The installed handler captures this and must not outlive the object.
  if (_dynamic_link_handler) _app.received_links().SetHandler({});
  // Shut down explicitly, since others can share the client and reset alone need not end it. The
  // client goes before the embedded server it may be talking to.
  if (_client) _client->Shutdown();
  _client.reset();
  if (_embedded) _embedded->Stop();
}

// Ids of finished routines are dropped first, so the list does not grow with each start. An id of
// 0 is not kept, which leaves the destructor only real routines to stop.
void ServerData::Start(Routine routine, const char* name) {
  std::erase_if(_routines, [this](std::uint64_t id) { return !_game_data.IsRoutineRunning(id); });
  std::uint64_t id = _game_data.StartRoutine(std::move(routine), name);
  if (id != 0) _routines.push_back(id);
}

double ServerData::DeviceTime() const {
  return _device_clock ? _device_clock() : _app.time().realtime;
}

double ServerData::GameTime() const {
  return _app.time().time;
}

double ServerData::db_read_timeout() const {
  return OnlineSettings::Seconds(_app.settings(), OnlineSettings::DB_READ_TIMEOUT, 30.0);
}

double ServerData::http_read_timeout() const {
  return OnlineSettings::Seconds(_app.settings(), OnlineSettings::HTTP_READ_TIMEOUT, 15.0);
}

double ServerData::http_write_timeout() const {
  return OnlineSettings::Seconds(_app.settings(), OnlineSettings::HTTP_WRITE_TIMEOUT, 10.0);
}

void ServerData::StartBackend() {
  GameData& g = _game_data;
  // Error is the one state that lets a start through, so a failed start can be repeated while a
  // running or finished one is left alone.
  if (g._backend_state != GameData::BackendState::Error) return;
  g._backend_state = GameData::BackendState::CheckingDependencies;
  // Callbacks compare this number with _start_attempt; after a newer start theirs no longer
  // matches and they return without touching the state.
  int attempt = ++_start_attempt;
  std::string backend = _app.settings().Get(GameSettings::BACKEND);
  if (backend.empty()) backend = "embedded";
  if (backend == "offline") {
    // Playing offline takes the ordinary failure path: the state returns to Error, and the default
    // offline argument sets _offline with this text as the reason.
    return DependenciesChecked(attempt, {}, {}, "the game runs offline (backend = offline)");
  }
  if (backend == "embedded") {
    // The server object is kept between attempts, so the seed setting is read only when it is
    // first created.
    if (!_embedded) {
      std::filesystem::path seed;
      if (_app.settings().Get(OnlineSettings::SEED_GHOST_RUNS) == "1") {
        // When the manifest is not found, seed stays an empty path.
        seed = _app.resources().Find(SEED_MANIFEST, {".json"}).value_or(seed);
      }
      _embedded = std::make_unique<EmbeddedBackend>(
          _app.files().persistent_data_path() / EMBEDDED_DATA_FOLDER, std::move(seed),
          _app.asset_roots());
    }
    _embedded->StartAsync(_app.main_thread(),
                          [this, attempt](const std::string& url, const std::string& error) {
                            DependenciesChecked(attempt, url, "embedded", error);
                          });
    return;
  }
  while (!backend.empty() && backend.back() == '/')
    backend.pop_back();
  if (!IsHttpUrl(backend)) {
    return DependenciesChecked(attempt, {}, {},
                               "'" + backend + "' is not an http:// or https:// address");
  }
  // A shared server is identified by its own address, the embedded one by the fixed id "embedded"
  // whatever its address is.
  Connect(backend, backend, attempt);
}

// Keeps the current client when the address is unchanged, so calling this again within one start
// costs nothing. For another address the old client is shut down before it is replaced.
void ServerData::EnsureClient(const std::string& url, const std::string& backend_id) {
  if (_client && _client->base_url() == url) return;
  if (_client) _client->Shutdown();
  BackendClient::Options options;
  options.base_url = url;
  options.backend_id = backend_id;
  options.session_file = _app.files().persistent_data_path() / SESSION_FILE;
  _client = BackendClient::Create(_app.main_thread(), std::move(options));
  _client->on_user_changed = [this](const std::string& uid) { UserChanged(uid); };
}

void ServerData::Connect(const std::string& url, const std::string& backend_id, int attempt) {
  EnsureClient(url, backend_id);
  // Only a refused connection is passed on as offline. A check that fails in another way still
  // ends in Error but leaves _offline false.
  _client->CheckAvailable(
      http_read_timeout(),
      [this, attempt, url, backend_id](bool available, std::string error, bool refused) {
        DependenciesChecked(attempt, url, backend_id, available ? std::string() : error, refused);
      });
}

// An empty error means the backend answered. Every outcome of choosing and reaching a backend ends
// here, which makes this the one place where _offline is set or cleared.
void ServerData::DependenciesChecked(int attempt, const std::string& url,
                                     const std::string& backend_id, const std::string& error,
                                     bool offline) {
  if (attempt != _start_attempt) return;
  GameData& g = _game_data;
  // A slow server that timed out may answer the next try; one that refused will not.
  _offline = !error.empty() && offline;
  _offline_reason = _offline ? error : std::string();
  if (!error.empty()) {
    g._backend_error_string = "Connection dependency error: " + error;
    Log::Line(g._backend_error_string);
    g._backend_state = GameData::BackendState::Error;
    return;
  }
  try {
    // Without a game handler none is installed, so links keep waiting. The inner test covers a
    // handler that is cleared later.
    if (_dynamic_link_handler) {
      _app.received_links().SetHandler([this](const std::string& link) {
        if (_dynamic_link_handler) _dynamic_link_handler(link);
      });
    }
    // The embedded server's address is known only now; a shared one was checked already.
    EnsureClient(url, backend_id);
    // Both roots are rebuilt on each successful check, because EnsureClient may have just replaced
    // the client they were made from.
    _storage_reference = StorageReference(_client);
    _database_reference = DatabaseReference(_client);
    _client->SignInAnonymously(http_read_timeout(), [this, attempt](BackendClient::SignInResult r) {
      SignedIn(attempt, r.ok, r.error, r.user.uid);
    });
  } catch (const std::exception& e) {
    g._backend_error_string = e.what();
    Log::Error("StartBackend failed: {}", e.what());
    g._backend_state = GameData::BackendState::Error;
  }
}

// Completes a start. A sign-in counts only with a non-empty user id, since the profile is stored
// under that id.
void ServerData::SignedIn(int attempt, bool ok, const std::string& error, const std::string& uid) {
  if (attempt != _start_attempt) return;
  GameData& g = _game_data;
  if (!ok) {
    Log::Line("Anonymous sign in encountered an error. " + error);
    g._backend_error_string = error;
    g._backend_state = GameData::BackendState::Error;
    return;
  }
  if (uid.empty()) {
    Log::Line("no user error.");
    g._backend_state = GameData::BackendState::Error;
    return;
  }
  Log::Line("Anonymous sign in successful! " + uid);
  // Set before UpdateUserData below, which asks for the user id and does nothing while it is
  // empty.
  g._backend_user = uid;
  g._backend_error_string.clear();
  // Only a closed gate opens: a reader may hold it when a lost sign-in is made again.
  if (g._db_query_status == GameData::DB_QUERY_STATUS::Error) {
    g._db_query_status = GameData::DB_QUERY_STATUS::Ready;
  }
  g._backend_state = GameData::BackendState::Ready;
  // Friends, team mates and battle opponents see the player by his profile from now on.
  UpdateUserData();
  // Must be read before _analytics is assigned: a repeated sign-in installs a new service, but the
  // flush loop is started only once.
  bool first = _analytics == nullptr;
  auto analytics = std::make_unique<BackendAnalyticsService>(
      _client, [] { return static_cast<std::int64_t>(GameData::DeviceTime()); });
  // The app takes ownership in the next step, so the plain pointer is taken before the move.
  _analytics = analytics.get();
  _app.set_analytics(std::move(analytics));
  if (first) Start(FlushAnalytics(), "FlushAnalytics");
}

// Called by the client when its user changes after sign-in. An empty id puts the state back to
// Error, which allows StartBackend to run again; a new id only replaces the old one.
void ServerData::UserChanged(const std::string& uid) {
  GameData& g = _game_data;
  g._backend_user = uid;
  if (uid.empty()) {
    g._backend_error_string = "the sign-in was refused and could not be renewed";
    g._backend_state = GameData::BackendState::Error;
  } else {
    Log::Line("Anonymous sign in renewed " + uid);
  }
}

// Has no end of its own; the destructor stops it through the id kept by Start.
Routine ServerData::FlushAnalytics() {
  for (;;) {
    co_await WaitRealSeconds(ANALYTICS_FLUSH_SECONDS);
    // The app owns the service and may have replaced it, so _analytics is used only while it is
    // still the installed one. The comparison itself does not dereference it.
    if (_analytics && &_app.analytics() == _analytics) _analytics->Flush();
  }
}

// The request is born finished, so a caller polling done needs no separate path for a missing
// backend.
std::shared_ptr<PendingHttp> ServerData::Failed(std::string error) {
  auto pending = std::make_shared<PendingHttp>();
  pending->response = HttpResponse::Failure(HttpResponse::Outcome::NetworkError, std::move(error));
  pending->done = true;
  return pending;
}

// Returns at once; the completion fills the shared request later. A node made before the
// connection belongs to no backend and fails here even if a client exists by now.
std::shared_ptr<PendingHttp> ServerData::RestPut(const DatabaseReference& node, std::string json) {
  if (!_client || !node.has_backend()) return Failed("there is no backend");
  auto pending = std::make_shared<PendingHttp>();
  node.SetRawJsonValueAsync(std::move(json), HttpClient::Fill(pending), http_write_timeout());
  return pending;
}

std::shared_ptr<PendingHttp> ServerData::RestGet(const DatabaseQuery& query,
                                                 const QueryParameters& extra) {
  if (!_client || !query.has_backend()) return Failed("there is no backend");
  auto pending = std::make_shared<PendingHttp>();
  query.RestGetAsync(extra, http_read_timeout(), HttpClient::Fill(pending));
  return pending;
}

std::string ServerData::DatabaseBaseAddress() const {
  return _client ? _client->base_url() + "/db/" : std::string();
}

ShortLinks ServerData::Links() const {
  return ShortLinks(_client);
}

// Writes two nodes, users/<uid>/user_data for the profile and users_stats/<uid> for the
// statistics. The values come from the local preferences, with defaults for keys not stored yet.
void ServerData::UpdateUserData() {
  std::string uid = _game_data.UserID();
  if (uid.empty()) return;
  Log::Line("Updating User Data " + uid);
  PreferenceStore& prefs = _app.prefs();
  UserData user;
  user.name = prefs.GetString(PrefKeys::PLAYER_NAME, "Me");
  user.skin = prefs.GetInt(PrefKeys::CURRENT_SKIN, 10);
  user.league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  user.trophies = prefs.GetInt(PrefKeys::RATING, 0);
  Stats stats;
  stats.games_played = prefs.GetInt(PrefKeys::MULTIPLAYER_GAMES_FINISHED, 0);
  stats.seconds_played = prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0);
  // Backend time, which is 0 as long as that clock is unknown.
  stats.last_time_played = ServerTime();
  stats.coins = prefs.GetInt(PrefKeys::MONEY, 0);
  stats.gems = prefs.GetInt(PrefKeys::GEMS, 0);
  // Exceptions end here, so a failed push cannot keep SignedIn from going on to install analytics.
  try {
    DatabaseReference profile = _database_reference.Child("users").ChildKey(uid).Child("user_data");
    profile.SetRawJsonValueAsync(RecordToJsonText(user));
    // The query manager keeps results for up to 300 s, so it is told to refresh this node or it
    // could go on serving the old profile.
    RefreshServerData(profile);
    _database_reference.Child("users_stats")
        .ChildKey(uid)
        .SetRawJsonValueAsync(RecordToJsonText(stats));
  } catch (const std::exception& e) {
    Log::Error("Updating User Data failed: {}", e.what());
  }
}

}  // namespace vantrel
