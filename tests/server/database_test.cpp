// The database under many threads: readers waiting for a free connection are served in turn,
// and concurrent writes each apply whole in groups.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/sqlite_db.h"
#include "server/tree_table.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using server::Database;
using server::SqliteConnection;
using server::TreeTable;

std::vector<const char*> Schema() {
  std::vector<const char*> schema;
  for (const char* const* sql = TreeTable::kSchema; *sql; ++sql)
    schema.push_back(*sql);
  return schema;
}

TEST(DatabaseTest, ManyThreadsShareFewReadersAndWritesLandWhole) {
  TempDir dir;
  Database db(dir / "db.sqlite", 2, Schema(), 1);
  std::atomic<int> reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // Each write sets two values that must always be seen together.
        db.Write([&](SqliteConnection& c) {
          TreeTable table(c);
          table.Set({"pairs", "t" + std::to_string(t), "a"}, i);
          table.Set({"pairs", "t" + std::to_string(t), "b"}, i);
          return true;
        });
        bool refused = db.Write([&](SqliteConnection& c) {
          TreeTable(c).Set({"pairs", "t" + std::to_string(t), "a"}, -1);
          return false;  // undone, and must not disturb the writes grouped with it
        });
        EXPECT_FALSE(refused);
        auto pair = db.Read([&](SqliteConnection& c) {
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
  EXPECT_THROW(db.Write([](SqliteConnection& c) -> bool {
    TreeTable(c).Set({"thrown"}, 1);
    throw std::runtime_error("failed halfway");
  }),
               std::runtime_error);
  EXPECT_TRUE(db.Write([](SqliteConnection& c) {
    TreeTable(c).Set({"after"}, 2);
    return true;
  }));
  auto root = db.Read([](SqliteConnection& c) { return TreeTable(c).Get({}); });
  EXPECT_FALSE(root.contains("thrown"));
  EXPECT_EQ(root["after"], 2);
}

}  // namespace
}  // namespace vantrel::testing
