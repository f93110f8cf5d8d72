// The database under many threads: readers waiting for a free connection are served in turn,
// and concurrent writes each apply whole in groups. The tree's counts stay true to its rows
// through any writes, and a file from before the counts gets them. On the SQLite file, or on
// PostgreSQL when the tests run there.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/database.h"
#include "server/postgres_db.h"
#include "server/sqlite_db.h"
#include "server/tree_table.h"
#include "support/postgres_cluster.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using server::Database;
using server::SqlConnection;
using server::TreeTable;

std::vector<const char*> Schema(server::SqlDialect dialect = server::SqlDialect::Sqlite) {
  std::vector<const char*> schema;
  for (const char* const* sql = dialect == server::SqlDialect::Postgres ? TreeTable::kPostgresSchema
                                                                        : TreeTable::kSchema;
       *sql; ++sql)
    schema.push_back(*sql);
  return schema;
}

// A fresh store for a test: a SQLite file in dir, or a PostgreSQL database when the tests run
// on PostgreSQL (nullptr and why when there is none).
std::unique_ptr<server::SqlSource> FreshStore(const TempDir& dir, std::string& why) {
  if (!TestsUsePostgres()) return std::make_unique<server::SqliteSource>(dir / "db.sqlite");
  PostgresCluster* cluster = PostgresCluster::Shared();
  if (!cluster) {
    why = "PostgreSQL store not tested: " + PostgresCluster::why();
    return nullptr;
  }
  return std::make_unique<server::PostgresSource>(cluster->NewDatabase());
}

TEST(DatabaseTest, ManyThreadsShareFewReadersAndWritesLandWhole) {
  TempDir dir;
  std::string why;
  auto source = FreshStore(dir, why);
  if (!source) GTEST_SKIP() << why;
  auto dialect = source->dialect();
  Database db(std::move(source), 2, Schema(dialect), 1);
  std::atomic<int> reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // Each write sets two values that must always be seen together.
        db.Write([&](SqlConnection& c) {
          TreeTable table(c);
          table.Set({"pairs", "t" + std::to_string(t), "a"}, i);
          table.Set({"pairs", "t" + std::to_string(t), "b"}, i);
          return true;
        });
        bool refused = db.Write([&](SqlConnection& c) {
          TreeTable(c).Set({"pairs", "t" + std::to_string(t), "a"}, -1);
          return false;  // undone, and must not disturb the writes grouped with it
        });
        EXPECT_FALSE(refused);
        auto pair = db.Read([&](SqlConnection& c) {
          return TreeTable(c).Get({"pairs", "t" + std::to_string(t)});
        });
        EXPECT_EQ(pair["a"], pair["b"]);
        EXPECT_EQ(pair["a"], i);
        ++reads;
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(reads.load(), 8 * 40);

  // A write that throws reaches its caller and leaves nothing behind; the next one works.
  EXPECT_THROW(db.Write([](SqlConnection& c) -> bool {
    TreeTable(c).Set({"thrown"}, 1);
    throw std::runtime_error("failed halfway");
  }),
               std::runtime_error);
  EXPECT_TRUE(db.Write([](SqlConnection& c) {
    TreeTable(c).Set({"after"}, 2);
    return true;
  }));
  auto root = db.Read([](SqlConnection& c) { return TreeTable(c).Get({}); });
  EXPECT_FALSE(root.contains("thrown"));
  EXPECT_EQ(root["after"], 2);
}

// Rows of the counts that differ from a count made afresh from the tree's rows.
int WrongCounts(SqlConnection& c) {
  const char* fresh =
      "SELECT parent, '', count(*) FROM node GROUP BY parent UNION ALL"
      " SELECT gparent, key, count(*) FROM node WHERE kind<>5 GROUP BY gparent, key";
  const std::string counts = "SELECT gparent, key, n FROM tally WHERE n<>0";
  std::string sql = "SELECT (SELECT count(*) FROM (" + counts + " EXCEPT SELECT * FROM (" + fresh +
                    ") AS f) AS a) + (SELECT count(*) FROM (" + fresh + " EXCEPT " + counts +
                    ") AS b)";
  server::StatementUse st(c, sql);
  return st->Step() ? static_cast<int>(st->Int(0)) : -1;
}

TEST(DatabaseTest, TheTreesCountsFollowEveryKindOfWrite) {
  TempDir dir;
  auto file = dir / "db.sqlite";
  std::string why;
  auto source = FreshStore(dir, why);
  if (!source) GTEST_SKIP() << why;
  auto dialect = source->dialect();
  {
    Database db(std::move(source), 1, Schema(dialect), 2);
    // Leaves, objects, replaced values, leaves turned objects, deletes that empty their parents,
    // and the whole tree replaced, over a few keys so that paths meet often.
    std::mt19937 rng(11);
    const std::vector<std::string> keys = {"a", "b", "c"};
    const std::vector<nlohmann::json> values = {
        1,
        "s",
        true,
        nullptr,
        nullptr,
        nlohmann::json::parse(R"({"a": 1, "b": {"c": "x"}})"),
        nlohmann::json::parse(R"({"c": {"a": 2, "b": false}})")};
    for (int step = 0; step < 400; ++step) {
      server::DbPath path;
      for (int depth = 1 + static_cast<int>(rng() % 4); depth > 0; --depth)
        path.push_back(keys[rng() % keys.size()]);
      if (step % 97 == 96) path.clear();
      nlohmann::json value = values[rng() % values.size()];
      if (path.empty() && !value.is_object()) value = values[5];
      db.Write([&](SqlConnection& c) {
        TreeTable(c).Set(path, value);
        EXPECT_EQ(WrongCounts(c), 0)
            << "step " << step << ": " << server::JoinDbPath(path) << " = " << value.dump();
        return true;
      });
    }
  }
  // A file made before the counts existed (layout 1) gets them when opened.
  if (dialect != server::SqlDialect::Sqlite) return;
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE tally; PRAGMA user_version=1", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_THROW(Database(file, 1, Schema(), 2), server::SqlError);
  Database db(file, 1, Schema(), 2, 1);
  db.Write([&](SqlConnection& c) {
    EXPECT_EQ(WrongCounts(c), 0);
    server::StatementUse st(c, "SELECT count(*) FROM tally");
    EXPECT_TRUE(st->Step() && st->Int(0) > 0);
    return true;
  });
}

}  // namespace
}  // namespace vantrel::testing
