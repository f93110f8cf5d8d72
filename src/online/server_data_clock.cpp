// The server clock and the operators' settings of ServerData.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "online/server_data.h"
#include "platform/net/backend_client.h"
#include "shell/game_data.h"

namespace vantrel {

ServerTimeEstimate EstimateServerTime(std::int32_t server_timestamp, float update_time,
                                      double now) {
  if (update_time == 0.0f) return {0, true};
  // A device clock set back: the last answer stands, and the server is asked again, or every
  // timer would stand still until the clock caught up.
  // Compared as the float the fetch time is stored in, so the very instant of a fetch, rounded
  // up on storing, is not taken for a clock set back.
  if (static_cast<float>(now) < update_time) return {server_timestamp, true};
  double d = std::trunc(now - static_cast<double>(update_time));
  bool fetch = d > ServerData::SERVER_TIME_REFETCH_SECONDS;
  if (d > ServerData::SERVER_TIME_FORGET_SECONDS) return {0, true};
  return {static_cast<std::int32_t>(server_timestamp + static_cast<std::int64_t>(d)), fetch};
}

int ChallengeLevelFrom(std::string_view challenge_levels, int challenge_number) {
  std::vector<std::string_view> items;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = challenge_levels.find(',', from);
    items.push_back(challenge_levels.substr(
        from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  int count = static_cast<int>(items.size());
  int index = ((challenge_number % count) + count) % count;
  std::string_view item = items[static_cast<std::size_t>(index)];
  while (!item.empty() && item.front() == ' ')
    item.remove_prefix(1);
  while (!item.empty() && item.back() == ' ')
    item.remove_suffix(1);
  int level = 0;
  auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), level);
  if (ec != std::errc() || end != item.data() + item.size()) return 0;
  const auto& allowed = ServerData::CHALLENGE_LEVELS;
  return std::find(allowed.begin(), allowed.end(), level) != allowed.end() ? level : 0;
}

std::int32_t ServerData::ServerTime() {
  ServerTimeEstimate estimate =
      EstimateServerTime(_server_timestamp, _server_timestamp_update_time, DeviceTime());
  if (estimate.fetch) GetServerTimeFromServer();
  return estimate.time;
}

void ServerData::GetServerTimeFromServer() {
  // Without a backend there is no clock to ask (offline, or the embedded one is starting).
  if (_getting_server_time || !_client) return;
  Start(ServerTimeFetch(), "GetServerTimeFromServer");
}

Routine ServerData::ServerTimeFetch() {
  _getting_server_time = true;
  // At most one attempt every few seconds; the first one goes at once.
  while (_last_get_server_timestamp_time != 0.0f &&
         DeviceTime() >= _last_get_server_timestamp_time &&
         DeviceTime() - _last_get_server_timestamp_time < SERVER_TIME_RETRY_SECONDS)
    co_await NextFrame();
  _last_get_server_timestamp_time = static_cast<float>(std::max(DeviceTime(), 1e-3));
  auto pending = std::make_shared<PendingHttp>();
  HttpRequest request;
  request.url = "/time";
  request.timeout_seconds = http_read_timeout();
  request.max_response_bytes = 1024;
  _client->Send(std::move(request), HttpClient::Fill(pending));
  co_await WaitUntilTrue(pending->done);
  _getting_server_time = false;
  const HttpResponse& r = pending->response;
  if (!r.ok()) {
    Log::Line("ServerTime Query Error=" + r.error + ", text=" + r.body);
    co_return;
  }
  // A body that is not a plausible clock is an error too: taking it as 0 would start every
  // timer in 1970.
  std::string_view body = r.body;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' '))
    body.remove_suffix(1);
  std::int32_t seconds = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), seconds);
  if (ec != std::errc() || end != body.data() + body.size() || seconds <= 0) {
    Log::Line("ServerTime Query Error=the answer is not a time, text=" + r.body);
    co_return;
  }
  _server_timestamp = seconds;
  _server_timestamp_update_time = static_cast<float>(std::max(DeviceTime(), 1e-3));
  Log::Line("ServerTime = " + std::to_string(seconds));
}

void ServerData::GetServerData() {
  auto now = static_cast<float>(GameTime());
  bool fresh = _last_received_server_data != 0.0f &&
               now - _last_received_server_data < SERVER_DATA_KEEP_SECONDS;
  if (fresh || _getting_server_data) return;
  Start(GetServerDataFromServer(), "GetServerDataFromServer");
}

bool ServerData::TakeServerData(const DataSnapshot& snapshot) {
  if (!snapshot.Exists()) {
    Log::Line("Null snapshot");
    Log::Line("DB Error parsing ");
    return false;
  }
  auto record = RecordFromJson<ServerDataDB>(snapshot.Value());
  if (!record) {
    Log::Line("DB Error parsing " + snapshot.GetRawJsonValue());
    return false;
  }
  _server_data_db = std::move(*record);
  return true;
}

Routine ServerData::GetServerDataFromServer() {
  _getting_server_data = true;
  // Asked before the backend is reached (the menu asks at once), the read waits for it rather
  // than fail and hold the settings back for the retry pause.
  while (_game_data._backend_state != GameData::BackendState::Ready)
    co_await NextFrame();
  while (_last_get_server_data_time != 0.0f &&
         GameTime() - _last_get_server_data_time < SERVER_DATA_RETRY_SECONDS)
    co_await NextFrame();
  _last_get_server_data_time = static_cast<float>(std::max(GameTime(), 1e-3));
  auto answer = std::make_shared<std::optional<DataSnapshot>>();
  co_await ReadBehindGate(_database_reference.Child("server_data"), READER_SERVER_DATA, answer);
  if (*answer && TakeServerData(**answer)) {
    _last_received_server_data = static_cast<float>(std::max(GameTime(), 1e-3));
  }
  _getting_server_data = false;
}

int ServerData::ChallengeLevel(int challenge_number) {
  GetServerData();
  if (_last_received_server_data == 0.0f || !_server_data_db) return 0;
  return ChallengeLevelFrom(_server_data_db->challenge_levels, challenge_number);
}

int ServerData::AgressiveAdsTime() {
  GetServerData();
  if (_last_received_server_data == 0.0f || !_server_data_db) return 0;
  return _server_data_db->aggressive_ads_time;
}

}  // namespace vantrel
