#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/backend_records.h"
#include "online/friends_data.h"
#include "platform/log.h"
#include "platform/net/database.h"
#include "platform/net/dynamic_links.h"
#include "platform/net/file_storage.h"
#include "platform/net/http_client.h"
#include "platform/routine.h"

namespace vantrel {

class App;
class BackendAnalyticsService;
class BackendClient;
class EmbeddedBackend;
class GameData;

// What ServerTime() answers for a clock fetched at device time update_time (0: never) and
// read at device time now, and whether it asks for a new fetch: the time is carried forward
// by whole seconds, fetched again after half an hour, and unknown (0) after an hour; a device
// clock that went back keeps the last answer and asks again.
struct ServerTimeEstimate {
  std::int32_t time = 0;
  bool fetch = false;
};
ServerTimeEstimate EstimateServerTime(std::int32_t server_timestamp, float update_time, double now);

// The level of a daily or weekly challenge from the operators' list ("7,12,99"): the entry at
// challenge_number modulo the count, when it is a level that may be a challenge; else 0.
int ChallengeLevelFrom(std::string_view challenge_levels, int challenge_number);

// The backend client. One instance, owned by the game-wide state (_server_data); its loops run
// as routines on the game-wide state's object. It connects to the backend the "backend"
// setting names (the embedded server, a shared server, or none), signs in, and serves:
//
// - the database gate: GameData::_db_query_status lets one database read run at a time
//   (ReadBehindGate); every reader waits for Ready, runs, and hands the gate back;
// - the query manager: callers poll GetQueryFromDatabase each frame; HandleQueries runs each
//   new query once, keeps its result for 300 s of game time, retries a failed one every 10 s;
// - the server clock (ServerTime), the operators' settings ("server_data"), REST reads and
//   writes, the profile push (UpdateUserData).
//
// Everything runs on the main thread: the network's completions arrive through the app's
// main-thread queue.
class ServerData {
 public:
  enum class QUERY_INFO_STATUS {
    Ready = 0,  // new, to be run
    Running = 1,
    Success = 2,
    Error = 3,
    Refreshing = 4,
    Deleting = 5  // to be removed
  };
  class DatabaseQueryInfo {
   public:
    QUERY_INFO_STATUS _status = QUERY_INFO_STATUS::Ready;
    DatabaseQuery _query;
    std::string _query_path;
    std::optional<DataSnapshot> _result_data_snapshot;
    float _last_queried = 0.0f;         // game time when last started
    float _last_received_query = 0.0f;  // game time of the last success
  };

  // Numbers naming the readers in the gate's log lines.
  static constexpr int READER_SERVER_DATA = 2;
  static constexpr int READER_QUERY_MANAGER = 11;
  // The query manager's timings, in seconds of game time.
  static constexpr float QUERY_KEEP_SECONDS = 300.0f;
  static constexpr float QUERY_RETRY_SECONDS = 10.0f;
  static constexpr float QUERY_REFRESH_SECONDS = 1.0f;
  // The server clock, in seconds of device time.
  static constexpr double SERVER_TIME_REFETCH_SECONDS = 1800.0;
  static constexpr double SERVER_TIME_FORGET_SECONDS = 3600.0;
  static constexpr double SERVER_TIME_RETRY_SECONDS = 5.0;
  // "server_data", in seconds of game time.
  static constexpr float SERVER_DATA_KEEP_SECONDS = 3600.0f;
  static constexpr float SERVER_DATA_RETRY_SECONDS = 30.0f;
  // The levels that may be challenges.
  static constexpr std::array<int, 14> CHALLENGE_LEVELS{2, 3,  4,  5,  16, 7,  8,
                                                        9, 10, 11, 12, 13, 14, 15};
  // The embedded backend's folder below the data folder, and the kept sign-in.
  static constexpr std::string_view EMBEDDED_DATA_FOLDER = "backend";
  static constexpr std::string_view SESSION_FILE = "backend_session.json";
  // The ghost runs a fresh embedded backend is given (assets/seed/).
  static constexpr std::string_view SEED_MANIFEST = "seed/seed_runs";

  explicit ServerData(GameData& game_data);
  ~ServerData();
  ServerData(const ServerData&) = delete;
  ServerData& operator=(const ServerData&) = delete;

  // The server clock.
  std::int32_t _server_timestamp = 0;
  float _server_timestamp_update_time = 0.0f;  // device time of the last fetch; 0 = never
  float _last_get_server_timestamp_time = 0.0f;
  bool _getting_server_time = false;
  // "server_data".
  bool _getting_server_data = false;
  float _last_received_server_data = 0.0f;  // game time; 0 = never
  float _last_get_server_data_time = 0.0f;
  std::optional<ServerDataDB> _server_data_db;
  bool _creating_team = false;
  // The query manager's entries, in the order they were added.
  std::vector<DatabaseQueryInfo> _database_querie_infos;
  // Roots of the file store and the database; they belong to no backend until connected.
  StorageReference _storage_reference;
  DatabaseReference _database_reference;
  // The game's deep-link handler. Links wait in App::received_links() until the backend's
  // dependencies are available and this is set.
  std::function<void(const std::string& link)> _dynamic_link_handler;

  // Start-up and retry (GameData::StartBackend): connects, then signs in; see GameData's
  // _backend_state. Does nothing while a start runs or after it succeeded.
  void StartBackend();
  // The game is offline: the last start found no backend to talk to (none is set, the address
  // is not one, the embedded server could not start, or the server refused the connection).
  // Known at once, unlike a slow server, whose start is still waited for. Any menu or race may
  // show it; a later start that succeeds clears it.
  bool _offline = false;
  std::string _offline_reason;

  // Unix seconds of the backend clock, 0 while unknown; starts a fetch when needed.
  std::int32_t ServerTime();
  // Refreshes "server_data" when it is older than an hour.
  void GetServerData();
  int ChallengeLevel(int challenge_number);
  int AgressiveAdsTime();

  // The query manager (see the class comment).
  bool GetQueryFromDatabaseAsSnapshot(const DatabaseQuery& database_query,
                                      DataSnapshot& data_snapshot);
  // The same, read as a record: true with none when the node does not exist or does not read
  // as one.
  template <class T>
  bool GetQueryFromDatabase(const DatabaseQuery& database_query, std::optional<T>& data);
  void RefreshServerData(const DatabaseQuery& database_query);
  void RefreshServerData();
  static std::string QueryPath(const DatabaseQuery& database_query);
  float LastReceivedQuery(const DatabaseQuery& database_query) const;
  Routine HandleQueries();

  // One database read behind the gate: *answer holds the snapshot of a successful read, and
  // nothing after a failed one (logged). The caller reads the snapshot once the routine is back,
  // so no callback of its own outlives it. reader 0 logs no number.
  using SnapshotAnswer = std::shared_ptr<std::optional<DataSnapshot>>;
  Routine ReadBehindGate(DatabaseQuery query, int reader, SnapshotAnswer answer);

  // REST writes and reads through the database's HTTP interface, with the write and read
  // time-outs; poll the answer's done. Without a backend the answer is a failure at once.
  std::shared_ptr<PendingHttp> RestPut(const DatabaseReference& node, std::string json);
  std::shared_ptr<PendingHttp> RestGet(const DatabaseQuery& query,
                                       const QueryParameters& extra = {});
  // The database's REST address ("http://host:port/db/"); empty without a backend.
  std::string DatabaseBaseAddress() const;
  // Short links of the connected backend (not usable before the backend is connected).
  ShortLinks Links() const;
  bool connected() const { return static_cast<bool>(_client); }

  // Pushes the player's profile and statistics; nothing before sign-in.
  void UpdateUserData();

  // Friends (server_data_friends.cpp). The aggregate for the periods asked for while it is
  // younger than FRIENDS_KEEP_SECONDS of game time; otherwise null, and a refresh starts (at
  // most one every FRIENDS_RETRY_SECONDS).
  static constexpr float FRIENDS_KEEP_SECONDS = 300.0f;
  static constexpr float FRIENDS_RETRY_SECONDS = 30.0f;
  static constexpr int READER_FRIENDS_IDS = 3;
  static constexpr int READER_FRIENDS_PROFILES = 4;
  static constexpr int READER_FRIENDS_CHALLENGES = 5;
  const FriendsData* GetFriendsUserData(int challenge_day, int challenge_week,
                                        bool challenge_day_previous, bool challenge_week_previous);
  // Forgets the aggregate, so the next ask reads the friends again.
  void ForgetFriendsData() { _friends_data.reset(); }
  std::unique_ptr<FriendsData> _friends_data;
  bool _getting_friends_data = false;
  float _friends_data_received = 0.0f;       // game time
  float _friends_data_last_attempt = -1e9f;  // game time

  // Teams (server_data_teams.cpp). Writes answer through the returned request; a write that
  // touches several nodes goes as one PATCH of the root, so it lands whole or not at all.
  std::shared_ptr<PendingHttp> CreateTeam(const std::string& team_id, const std::string& team_name,
                                          const std::string& team_description);
  std::shared_ptr<PendingHttp> RestPatch(const DatabaseReference& node,
                                         const nlohmann::ordered_json& children);
  std::shared_ptr<PendingHttp> RestDelete(const DatabaseReference& node);

  // Device time since start (unscaled, not paused; the wall clock also when headless) and game
  // time (the scaled frame clock), as the manager's timings and the server clock read them.
  double DeviceTime() const;
  double GameTime() const;
  // Tests and tools may run the device clock differently (a clock an hour ahead, say).
  void set_device_clock(std::function<double()> clock) { _device_clock = std::move(clock); }

  double db_read_timeout() const;
  double http_read_timeout() const;
  double http_write_timeout() const;

 private:
  void EnsureClient(const std::string& url, const std::string& backend_id);
  void Connect(const std::string& url, const std::string& backend_id, int attempt);
  void DependenciesChecked(int attempt, const std::string& url, const std::string& backend_id,
                           const std::string& error, bool offline = true);
  void SignedIn(int attempt, bool ok, const std::string& error, const std::string& uid);
  void UserChanged(const std::string& uid);
  void GetServerTimeFromServer();
  Routine ServerTimeFetch();
  Routine GetServerDataFromServer();
  // The operators' settings from their node; false (logged) when it is missing or does not read.
  bool TakeServerData(const DataSnapshot& snapshot);
  Routine GetFriendsUserDataFromServer(int challenge_day, int challenge_week,
                                       bool challenge_day_previous, bool challenge_week_previous);
  Routine FlushAnalytics();
  std::shared_ptr<PendingHttp> Failed(std::string error);
  void Start(Routine routine, const char* name);

  GameData& _game_data;
  App& _app;
  std::shared_ptr<BackendClient> _client;
  std::unique_ptr<EmbeddedBackend> _embedded;
  BackendAnalyticsService* _analytics = nullptr;  // owned by the app while installed
  std::function<double()> _device_clock;
  std::vector<std::uint64_t> _routines;
  int _start_attempt = 0;
};

// The record a snapshot holds; none when its node does not exist or does not read as one.
template <class T>
std::optional<T> RecordIn(const DataSnapshot& snapshot) {
  if (!snapshot.Exists()) return std::nullopt;
  return RecordFromJson<T>(snapshot.Value());
}

template <class T>
bool ServerData::GetQueryFromDatabase(const DatabaseQuery& database_query, std::optional<T>& data) {
  DataSnapshot snapshot;
  if (!GetQueryFromDatabaseAsSnapshot(database_query, snapshot)) return false;
  data = RecordIn<T>(snapshot);
  if (!data && snapshot.Exists()) {
    Log::Error("DB Error parsing11 {}", snapshot.GetRawJsonValue());
  }
  return true;
}

}  // namespace vantrel
