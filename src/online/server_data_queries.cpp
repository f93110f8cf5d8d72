// The database gate and the query manager of ServerData.
#include "online/server_data.h"

#include "shell/game_data.h"

namespace vantrel {

namespace {

using Gate = GameData::DB_QUERY_STATUS;
using Status = ServerData::QUERY_INFO_STATUS;

std::string ReaderTag(int reader) {
  return reader > 0 ? " " + std::to_string(reader) : std::string();
}

// One read's bond with the gate. A read the reader gave up (timed out, or its routine stopped)
// must never touch the gate again: by then another reader may hold it.
struct GateRead {
  bool holding = false;    // this read has the gate Running
  bool abandoned = false;  // the reader stopped waiting for it
  bool succeeded = false;
};

struct GateGuard {
  std::shared_ptr<GateRead> read;
  GameData* game_data;
  ~GateGuard() {
    read->abandoned = true;
    // A reader stopped while it held the gate (its object went) hands it back.
    if (read->holding && game_data->_db_query_status == Gate::Running) {
      game_data->_db_query_status = Gate::Ready;
    }
  }
};

}  // namespace

Routine ServerData::ReadBehindGate(DatabaseQuery query, int reader, SnapshotAnswer answer) {
  GameData& g = _game_data;
  answer->reset();
  // One read at a time: wait for the gate.
  while (g._db_query_status != Gate::Ready)
    co_await NextFrame();
  auto read = std::make_shared<GateRead>();
  GateGuard guard{read, &g};
  g._db_query_status = Gate::Running;
  read->holding = true;
  CancellationSource cancel;
  double started = DeviceTime();
  double timeout = db_read_timeout();
  try {
    // The answer comes on the main thread, in a later frame.
    query.GetValueAsync(
        [&g, read, cancel, answer](DatabaseReadResult r) {
          if (read->abandoned) return;
          if (cancel.IsCancellationRequested()) {
            Log::Line("Cancel requested");
            g._db_query_status = Gate::Error;
          } else if (!r.ok) {
            Log::Line("DB query error=" + r.error);
            g._db_query_status = Gate::Error;
          } else {
            *answer = std::move(r.snapshot);
            read->succeeded = true;
            g._db_query_status = Gate::Success;
          }
        },
        cancel.Token(), timeout + 5.0);
  } catch (const std::exception& e) {
    Log::Line("DB Request exception" + ReaderTag(reader) + "=" + e.what());
    cancel.Cancel();
    read->abandoned = true;
    g._db_query_status = Gate::Error;
  }
  while (g._db_query_status == Gate::Running) {
    if (DeviceTime() - started > timeout) {
      Log::Line("DB QUERY STATUS WAIT TOO LONG" + ReaderTag(reader));
      cancel.Cancel();
      read->abandoned = true;
      g._db_query_status = Gate::Error;
      break;
    }
    co_await NextFrame();
  }
  if (!read->succeeded) answer->reset();
  read->holding = false;
  g._db_query_status = Gate::Ready;
}

std::string ServerData::QueryPath(const DatabaseQuery& database_query) {
  std::string key;
  const std::vector<std::string>& keys = database_query.keys();
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    key += *it + "_";
  return key + "_";  // the root's key is empty
}

bool ServerData::GetQueryFromDatabaseAsSnapshot(const DatabaseQuery& database_query,
                                                DataSnapshot& data_snapshot) {
  std::string key = QueryPath(database_query);
  for (auto it = _database_querie_infos.rbegin(); it != _database_querie_infos.rend(); ++it) {
    if (it->_query_path != key) continue;
    if (it->_status != Status::Success || !it->_result_data_snapshot) return false;
    data_snapshot = *it->_result_data_snapshot;
    return true;
  }
  Log::Line("New Query " + key);
  DatabaseQueryInfo info;
  info._query = database_query;
  info._query_path = std::move(key);
  _database_querie_infos.push_back(std::move(info));
  return false;
}

void ServerData::RefreshServerData(const DatabaseQuery& database_query) {
  std::string key = QueryPath(database_query);
  for (DatabaseQueryInfo& info : _database_querie_infos) {
    if (info._query_path == key && info._status != Status::Running) {
      info._status = Status::Deleting;
    }
  }
}

void ServerData::RefreshServerData() {
  for (DatabaseQueryInfo& info : _database_querie_infos) {
    if (info._status != Status::Running) info._status = Status::Deleting;
  }
}

float ServerData::LastReceivedQuery(const DatabaseQuery& database_query) const {
  std::string key = QueryPath(database_query);
  for (auto it = _database_querie_infos.rbegin(); it != _database_querie_infos.rend(); ++it) {
    if (it->_query_path == key) return it->_last_received_query;
  }
  return 0.0f;
}

Routine ServerData::HandleQueries() {
  // Entries are only removed here, and new ones go to the end, so an index stays on its entry
  // across the waits of a read.
  for (;;) {
    for (std::size_t i = _database_querie_infos.size(); i-- > 0;) {
      auto now = static_cast<float>(GameTime());
      DatabaseQueryInfo& info = _database_querie_infos[i];
      bool expired = info._status == Status::Success && info._last_received_query != 0.0f &&
                     now - info._last_received_query > QUERY_KEEP_SECONDS;
      if (expired || info._status == Status::Deleting) {
        Log::Line("Removing query " + info._query_path);
        _database_querie_infos.erase(_database_querie_infos.begin() +
                                     static_cast<std::ptrdiff_t>(i));
        continue;
      }
      bool due =
          info._status == Status::Ready ||
          (info._status == Status::Error && now - info._last_queried > QUERY_RETRY_SECONDS) ||
          (info._status == Status::Refreshing && now - info._last_queried > QUERY_REFRESH_SECONDS);
      if (!due) continue;
      info._status = Status::Running;
      info._last_queried = now;
      auto result = std::make_shared<std::optional<DataSnapshot>>();
      co_await ReadBehindGate(info._query, READER_QUERY_MANAGER, result);
      DatabaseQueryInfo& done = _database_querie_infos[i];
      if (*result) {
        done._result_data_snapshot = std::move(*result);
        done._status = Status::Success;
        done._last_received_query = static_cast<float>(GameTime());
      } else {
        done._result_data_snapshot.reset();
        done._status = Status::Error;
      }
    }
    co_await NextFrame();
  }
}

}  // namespace vantrel
