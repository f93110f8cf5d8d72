// The opponent query as a program written for it alone would make it: the million run records
// of one level in a flat SQLite table (one row a record, a column a field) with an index on the
// rating, queried straight through SQLite's C interface and written out as the server's answer
// is. This is the floor the server's query is measured against (bench/server_wrk.sh runs it
// beside bench_server's query through the tree table and wrk against the server).
//
// The table is made once in VANTREL_BENCH_DATA/flat.sqlite (default /tmp/vantrel-bench-server),
// with the same ratings as bench_server's records.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRecords = 1000000;
constexpr int kWindow = 200;

std::filesystem::path FlatFile() {
  const char* dir = std::getenv("VANTREL_BENCH_DATA");
  std::filesystem::path folder = dir ? dir : "/tmp/vantrel-bench-server";
  std::filesystem::create_directories(folder);
  return folder / "flat.sqlite";
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const char* sql) {
  Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Fills the table when it is not complete yet: the fields of bench_server's records, with the
// ratings drawn from the same generator in the same order.
void MakeTable() {
  static const bool made = [] {
    sqlite3* db = nullptr;
    Check(sqlite3_open(FlatFile().c_str(), &db), db, "open");
    sqlite3_busy_timeout(db, 10000);
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db,
         "CREATE TABLE IF NOT EXISTS replay(file_name TEXT PRIMARY KEY, elo_rating INTEGER,"
         " level INTEGER, number_of_frames INTEGER, player_name TEXT, rating INTEGER,"
         " rope_number INTEGER, skin_number INTEGER, time INTEGER) WITHOUT ROWID");
    Exec(db, "CREATE INDEX IF NOT EXISTS replay_by_rating ON replay(elo_rating, file_name)");
    sqlite3_stmt* count = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT count(*) FROM replay", -1, &count, nullptr), db, "count");
    sqlite3_step(count);
    bool complete = sqlite3_column_int(count, 0) == kRecords;
    sqlite3_finalize(count);
    if (!complete) {
      std::cerr << "making the flat table of " << kRecords << " records ...\n";
      Exec(db, "DELETE FROM replay");
      Exec(db, "BEGIN");
      sqlite3_stmt* insert = nullptr;
      Check(sqlite3_prepare_v2(db, "INSERT INTO replay VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)", -1,
                               &insert, nullptr),
            db, "insert");
      std::mt19937 rng(7);
      std::normal_distribution<double> rating(1500, 350);
      for (int i = 0; i < kRecords; ++i) {
        std::string name = "R_" + std::to_string(1000000000 + i);
        std::string player = "player" + std::to_string(i % 50000);
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, static_cast<int>(rating(rng)));
        sqlite3_bind_int(insert, 3, 7);
        sqlite3_bind_int(insert, 4, 1500 + i % 4000);
        sqlite3_bind_text(insert, 5, player.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, i % 3000);
        sqlite3_bind_int(insert, 7, i % 12);
        sqlite3_bind_int(insert, 8, i % 30);
        sqlite3_bind_int64(insert, 9, 1790000000 + i);
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
      Exec(db, "COMMIT");
    }
    sqlite3_close(db);
    return true;
  }();
  (void)made;
}

void AppendInt(std::string& out, sqlite3_int64 n) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

// 20 records within +-200 of a random rating, as the JSON object the server answers, byte for
// byte (the names need no escaping).
void BM_FlatRatingQuery(benchmark::State& state) {
  MakeTable();
  sqlite3* db = nullptr;
  Check(
      sqlite3_open_v2(FlatFile().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr),
      db, "open");
  // The 64 threads open their connections at once; the first may be setting up the log's
  // shared index.
  sqlite3_busy_timeout(db, 10000);
  Exec(db, "PRAGMA mmap_size=4294967296");
  sqlite3_stmt* query = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "SELECT file_name, elo_rating, level, number_of_frames, player_name,"
                           " rating, rope_number, skin_number, time FROM replay"
                           " WHERE elo_rating BETWEEN ?1 AND ?2 ORDER BY elo_rating, file_name"
                           " LIMIT 20",
                           -1, &query, nullptr),
        db, "prepare");
  // The record's fields in the answer's order (by key), the file name among them.
  static const char* const kFields[] = {"elo_rating",       "file_name",   "level",
                                        "number_of_frames", "player_name", "rating",
                                        "rope_number",      "skin_number", "time"};
  static const int kColumns[] = {1, 0, 2, 3, 4, 5, 6, 7, 8};
  std::mt19937 rng(static_cast<unsigned>(state.thread_index()));
  std::uniform_int_distribution<int> center(1300, 1700);
  std::size_t bytes = 0;
  for (auto _ : state) {
    int c = center(rng);
    sqlite3_bind_int(query, 1, c - kWindow);
    sqlite3_bind_int(query, 2, c + kWindow);
    std::string out = "{";
    while (sqlite3_step(query) == SQLITE_ROW) {
      if (out.size() > 1) out += ',';
      out += '"';
      out += reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
      out += "\":{";
      for (int f = 0; f < 9; ++f) {
        int column = kColumns[f];
        out += f ? ",\"" : "\"";
        out += kFields[f];
        out += "\":";
        if (sqlite3_column_type(query, column) == SQLITE_TEXT) {
          out += '"';
          out += reinterpret_cast<const char*>(sqlite3_column_text(query, column));
          out += '"';
        } else {
          AppendInt(out, sqlite3_column_int64(query, column));
        }
      }
      out += '}';
    }
    out += '}';
    sqlite3_reset(query);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
  // The same as bench_server's answers through the tree table.
  state.counters["bytes_per_answer"] =
      static_cast<double>(bytes) /
      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_FlatRatingQuery)->Threads(1)->Threads(64)->UseRealTime();

}  // namespace
