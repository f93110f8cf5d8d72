// The rating range query over one million run records of one level: straight on the SQLite file
// through the tree table, and through the whole server over loopback HTTP; and the queries
// without a lower bound straight on the file. bench/server_wrk.sh
// runs wrk against the program for latency percentiles and prints the ratio of the two.
//
// The records are made once in VANTREL_BENCH_DATA (default /tmp/vantrel-bench-server) and kept
// for later runs.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>

#include "server/backend_server.h"
#include "server/database.h"
#include "server/postgres_db.h"
#include "server/sqlite_db.h"
#include "server/tree_query.h"
#include "server/tree_table.h"

namespace {

using namespace vantrel::server;

constexpr int kRecords = 1000000;
constexpr int kWindow = 200;
constexpr const char* kOperatorToken = "bench-operator";

std::filesystem::path DataDir() {
  const char* dir = std::getenv("VANTREL_BENCH_DATA");
  return dir ? dir : "/tmp/vantrel-bench-server";
}

std::vector<const char*> TreeSchema(SqlDialect dialect = SqlDialect::Sqlite) {
  std::vector<const char*> schema;
  for (const char* const* sql = dialect == SqlDialect::Postgres ? TreeTable::kPostgresSchema
                                                                : TreeTable::kSchema;
       *sql; ++sql)
    schema.push_back(*sql);
  return schema;
}

// VANTREL_BENCH_DATABASE=postgresql://...: the records and the direct queries on PostgreSQL
// instead of the SQLite file (bench/server_pg.sh).
std::unique_ptr<SqlSource> BenchStore() {
  if (const char* url = std::getenv("VANTREL_BENCH_DATABASE"))
    return std::make_unique<PostgresSource>(url);
  std::filesystem::create_directories(DataDir());
  return std::make_unique<SqliteSource>(DataDir() / "vantrel.sqlite");
}

nlohmann::json RunRecord(int i, int elo) {
  return {{"player_name", "player" + std::to_string(i % 50000)},
          {"level", 7},
          {"rating", i % 3000},
          {"file_name", "R_" + std::to_string(1000000000 + i)},
          {"skin_number", i % 30},
          {"rope_number", i % 12},
          {"number_of_frames", 1500 + i % 4000},
          {"time", 1790000000 + i},
          {"elo_rating", elo}};
}

// Ratings like a live game's: most players near the start rating, a long tail either side.
const TreeIndexes& Indexes(Database& db);

constexpr int kLadder = 200000;
constexpr int kVotes = 200000;

// Votes as leaves of one node, and a ladder of players keyed by number whose wins lie
// two keys down.
void SeedDeclared(Database& db) {
  std::mt19937 rng(5);
  const int batch = 20000;
  for (int start = 0; start < kVotes; start += batch) {
    db.Write([&](SqlConnection& c) {
      TreeTable table(c, Indexes(db));
      for (int i = start; i < start + batch; ++i)
        table.Set({"bench_votes", "v" + std::to_string(i)}, static_cast<int>(rng() % 100000));
      return true;
    });
  }
  for (int start = 0; start < kLadder; start += batch) {
    db.Write([&](SqlConnection& c) {
      TreeTable table(c, Indexes(db));
      for (int i = start; i < start + batch; ++i) {
        table.Set({"bench_ladder", std::to_string(i)},
                  {{"name", "player" + std::to_string(i)},
                   {"stats", {{"wins", static_cast<int>(rng() % 1000)}, {"losses", i % 300}}}});
      }
      return true;
    });
  }
  db.Write([&](SqlConnection& c) {
    TreeTable(c, Indexes(db)).Set({"bench_declared"}, true);
    return true;
  });
}

void Seed(Database& db) {
  std::mt19937 rng(7);
  std::normal_distribution<double> rating(1500, 350);
  const int batch = 20000;
  for (int start = 0; start < kRecords; start += batch) {
    db.Write([&](SqlConnection& c) {
      TreeTable table(c, Indexes(db));
      for (int i = start; i < start + batch; ++i) {
        std::string name = "R_" + std::to_string(1000000000 + i);
        auto record = RunRecord(i, static_cast<int>(rating(rng)));
        table.Set({"replays", "level7", name}, record);
      }
      return true;
    });
  }
  db.Write([&](SqlConnection& c) {
    TreeTable(c, Indexes(db)).Set({"bench_seeded"}, kRecords);
    return true;
  });
}

// The game's indexes, numbered as the store knows them.
const TreeIndexes& Indexes(Database& db) {
  static TreeIndexes indexes = [&] {
    TreeIndexes game = TreeIndexes::Game();
    // Orderings an operator would declare: votes by their own values, a ladder by a child two
    // keys down.
    game.Add({"bench_votes"}, {});
    game.Add({"bench_ladder"}, {"stats", "wins"});
    db.Write([&](SqlConnection& c) {
      TreeTable::SyncIndexes(c, game);
      return true;
    });
    return game;
  }();
  return indexes;
}

Database& SeededDatabase() {
  static std::unique_ptr<Database> db = [] {
    auto source = BenchStore();
    auto dialect = source->dialect();
    auto d = std::make_unique<Database>(std::move(source), 64, TreeSchema(dialect), 3, 1,
                                        TreeTable::Upgrade);
    const TreeIndexes& indexes = Indexes(*d);
    bool seeded = d->Read(
        [&](SqlConnection& c) { return TreeTable(c, indexes).Get({"bench_seeded"}) == kRecords; });
    if (!seeded) {
      std::cerr << "seeding " << kRecords << " records ...\n";
      Seed(*d);
    }
    return d;
  }();
  return *db;
}

TreeQuery RatingQuery(int center) {
  TreeQuery q;
  q.order = TreeQuery::Order::Child;
  q.child = {"elo_rating"};
  q.start_at = center - kWindow;
  q.end_at = center + kWindow;
  q.limit_first = 20;
  return q;
}

void BM_DirectRatingQuery(benchmark::State& state) {
  Database& db = SeededDatabase();
  std::mt19937 rng(static_cast<unsigned>(state.thread_index()));
  std::uniform_int_distribution<int> center(1300, 1700);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto q = RatingQuery(center(rng));
    std::string answer = db.Read([&](SqlConnection& c) {
      return TreeTable(c, Indexes(db)).Query({"replays", "level7"}, q);
    });
    bytes += answer.size();
    benchmark::DoNotOptimize(answer);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_per_answer"] =
      static_cast<double>(bytes) /
      static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_DirectRatingQuery)->Threads(1)->Threads(16)->Threads(64)->UseRealTime();

// The same query over and over, straight on the store.
void RunQuery(benchmark::State& state, Database& db, const DbPath& node, const TreeQuery& q) {
  for (auto _ : state) {
    std::string answer =
        db.Read([&](SqlConnection& c) { return TreeTable(c, Indexes(db)).Query(node, q); });
    benchmark::DoNotOptimize(answer);
  }
  state.SetItemsProcessed(state.iterations());
}

// Queries with no lower bound, straight on the file: the first runs by rating, the best ones up
// to a rating, and the runs by name; each is answered from an index, not by reading all records.
void BM_DirectOpenRangeQuery(benchmark::State& state) {
  Database& db = SeededDatabase();
  TreeQuery q;
  q.order = TreeQuery::Order::Child;
  q.child = {"elo_rating"};
  switch (state.range(0)) {
    case 0:
      q.limit_first = 20;
      state.SetLabel("limitToFirst");
      break;
    case 1:
      q.end_at = 1500;
      q.limit_last = 20;
      state.SetLabel("endAt+limitToLast");
      break;
    default:
      q.order = TreeQuery::Order::Key;
      q.start_at = "R_1000500000";
      q.limit_first = 20;
      state.SetLabel("$key startAt+limitToFirst");
      break;
  }
  RunQuery(state, db, {"replays", "level7"}, q);
}
BENCHMARK(BM_DirectOpenRangeQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Orderings beyond the game's, from their declared indexes: the top votes by value,
// the ladder by wins two keys down, and the ladder's number keys in number order.
void BM_DirectDeclaredQuery(benchmark::State& state) {
  Database& db = SeededDatabase();
  static const bool seeded = [&] {
    if (db.Read([&](SqlConnection& c) {
          return TreeTable(c, Indexes(db)).Get({"bench_declared"}).is_null();
        })) {
      std::cerr << "seeding " << kVotes << " votes and " << kLadder << " ladder records ...\n";
      SeedDeclared(db);
    }
    return true;
  }();
  benchmark::DoNotOptimize(seeded);
  TreeQuery q;
  DbPath node = {"bench_ladder"};
  switch (state.range(0)) {
    case 0:
      node = {"bench_votes"};
      q.order = TreeQuery::Order::Value;
      q.limit_last = 20;
      state.SetLabel("votes $value limitToLast");
      break;
    case 1:
      q.order = TreeQuery::Order::Child;
      q.child = {"stats", "wins"};
      q.start_at = 500;
      q.limit_first = 20;
      state.SetLabel("ladder stats/wins startAt+limitToFirst");
      break;
    default:
      q.order = TreeQuery::Order::Key;
      q.start_at = "150000";
      q.limit_first = 20;
      state.SetLabel("ladder $key number keys");
      break;
  }
  RunQuery(state, db, node, q);
}
BENCHMARK(BM_DirectDeclaredQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One million records written into a fresh file in PATCHes of 1,000 (the size a PATCH body
// allows), beside the peer: the same records as rows of a flat table with an index of the rating,
// in transactions of the same size. Counters: the records a second of both and the files' sizes.
void BM_DirectFill(benchmark::State& state) {
  constexpr int kBatch = 1000, kTotal = 1000000;
  auto dir = DataDir().parent_path() / "vantrel-bench-fill";
  double tree_seconds = 0, flat_seconds = 0;
  std::uintmax_t tree_bytes = 0, flat_bytes = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
      auto db = std::make_unique<Database>(dir / "vantrel.sqlite", 2, TreeSchema(), 3, 1);
      TreeIndexes indexes = TreeIndexes::Game();
      db->Write([&](SqlConnection& c) {
        TreeTable::SyncIndexes(c, indexes);
        return true;
      });
      std::mt19937 rng(3);
      std::normal_distribution<double> rating(1500, 350);
      auto begin = std::chrono::steady_clock::now();
      for (int start = 0; start < kTotal; start += kBatch) {
        db->Write([&](SqlConnection& c) {
          TreeTable table(c, indexes);
          for (int i = start; i < start + kBatch; ++i) {
            table.Set({"replays", "level7", "R_" + std::to_string(1000000000 + i)},
                      RunRecord(i, static_cast<int>(rating(rng))));
          }
          return true;
        });
      }
      tree_seconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    tree_bytes = std::filesystem::file_size(dir / "vantrel.sqlite");
    {
      // The peer, through the same connection class and settings (WAL, full sync).
      SqliteSource source(dir / "flat.sqlite");
      auto c = source.Open(true);
      c->Exec(
          "CREATE TABLE run(name TEXT NOT NULL, player_name TEXT, level INTEGER, rating INTEGER,"
          " file_name TEXT, skin_number INTEGER, rope_number INTEGER, number_of_frames INTEGER,"
          " time INTEGER, elo_rating INTEGER);"
          "CREATE INDEX run_by_elo ON run(elo_rating)");
      std::mt19937 rng(3);
      std::normal_distribution<double> rating(1500, 350);
      auto begin = std::chrono::steady_clock::now();
      for (int start = 0; start < kTotal; start += kBatch) {
        c->Run("BEGIN IMMEDIATE");
        for (int i = start; i < start + kBatch; ++i) {
          auto r = RunRecord(i, static_cast<int>(rating(rng)));
          StatementUse st(*c, "INSERT INTO run VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
          st->Bind(1, std::string_view("R_" + std::to_string(1000000000 + i)));
          st->Bind(2, std::string_view(r["player_name"].get_ref<const std::string&>()));
          st->Bind(3, r["level"].get<std::int64_t>());
          st->Bind(4, r["rating"].get<std::int64_t>());
          st->Bind(5, std::string_view(r["file_name"].get_ref<const std::string&>()));
          st->Bind(6, r["skin_number"].get<std::int64_t>());
          st->Bind(7, r["rope_number"].get<std::int64_t>());
          st->Bind(8, r["number_of_frames"].get<std::int64_t>());
          st->Bind(9, r["time"].get<std::int64_t>());
          st->Bind(10, r["elo_rating"].get<std::int64_t>());
          st->Step();
        }
        c->Run("COMMIT");
      }
      flat_seconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      c->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    flat_bytes = std::filesystem::file_size(dir / "flat.sqlite");
  }
  auto runs = static_cast<double>(state.iterations());
  state.counters["tree_records_per_s"] = kTotal * runs / tree_seconds;
  state.counters["flat_records_per_s"] = kTotal * runs / flat_seconds;
  state.counters["tree_MB"] = static_cast<double>(tree_bytes) / 1e6;
  state.counters["flat_MB"] = static_cast<double>(flat_bytes) / 1e6;
  state.counters["size_ratio"] = static_cast<double>(tree_bytes) / static_cast<double>(flat_bytes);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DirectFill)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

struct HttpServer {
  HttpServer() {
    SeededDatabase();
    ServerOptions o;
    o.data_dir = DataDir();
    o.operator_token = kOperatorToken;
    o.threads = 72;
    o.limits.requests_per_second = 0;
    server = std::make_unique<BackendServer>(o);
    port = server->Start();
    // Queries are made as a player, so the access rules are checked as in the game.
    httplib::Client client("127.0.0.1", port);
    auto r = client.Post("/auth/anonymous", "", "application/json");
    if (r && r->status == 200) token = nlohmann::json::parse(r->body)["token"];
  }
  std::unique_ptr<BackendServer> server;
  int port = -1;
  std::string token;
};

void BM_HttpRatingQuery(benchmark::State& state) {
  static HttpServer http;
  httplib::Client client("127.0.0.1", http.port);
  client.set_keep_alive(true);
  httplib::Headers auth = {{"Authorization", "Bearer " + http.token}};
  std::mt19937 rng(static_cast<unsigned>(state.thread_index()));
  std::uniform_int_distribution<int> center(1300, 1700);
  for (auto _ : state) {
    int c = center(rng);
    std::string target =
        "/db/replays/level7.json?orderBy=%22elo_rating%22&limitToFirst=20&startAt=" +
        std::to_string(c - kWindow) + "&endAt=" + std::to_string(c + kWindow);
    auto r = client.Get(target.c_str(), auth);
    if (!r || r->status != 200) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(r->body);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HttpRatingQuery)->Threads(1)->Threads(64)->UseRealTime();

}  // namespace
