// The database under many threads: readers waiting for a free connection are served in turn,
// and concurrent writes each apply whole in groups. The tree answers every ordering the same from
// its indexes as from its children through any writes, and a file of the previous layout opens
// with all its data. On the SQLite file, or on PostgreSQL when the tests run there.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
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
using server::TreeIndexes;
using server::TreeTable;

const TreeIndexes kNoIndexes;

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
  Database db(std::move(source), 2, Schema(dialect), 3);
  std::atomic<int> reads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // Each write sets two values that must always be seen together.
        db.Write([&](SqlConnection& c) {
          TreeTable table(c, kNoIndexes);
          table.Set({"pairs", "t" + std::to_string(t), "a"}, i);
          table.Set({"pairs", "t" + std::to_string(t), "b"}, i);
          return true;
        });
        bool refused = db.Write([&](SqlConnection& c) {
          TreeTable(c, kNoIndexes).Set({"pairs", "t" + std::to_string(t), "a"}, -1);
          return false;  // undone, and must not disturb the writes grouped with it
        });
        EXPECT_FALSE(refused);
        auto pair = db.Read([&](SqlConnection& c) {
          return TreeTable(c, kNoIndexes).Get({"pairs", "t" + std::to_string(t)});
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
    TreeTable(c, kNoIndexes).Set({"thrown"}, 1);
    throw std::runtime_error("failed halfway");
  }),
               std::runtime_error);
  EXPECT_TRUE(db.Write([](SqlConnection& c) {
    TreeTable(c, kNoIndexes).Set({"after"}, 2);
    return true;
  }));
  auto root = db.Read([](SqlConnection& c) { return TreeTable(c, kNoIndexes).Get({}); });
  EXPECT_FALSE(root.contains("thrown"));
  EXPECT_EQ(root["after"], 2);
}

// The tree as the store keeps it, beside the store: the node's value after writing value at
// path[i...] below it (null when it is gone).
nlohmann::json ModelSet(nlohmann::json node, const server::DbPath& path, std::size_t i,
                        const nlohmann::json& value) {
  if (i == path.size()) return value;
  if (!node.is_object()) {
    if (value.is_null()) return node;  // nothing below a leaf to delete
    node = nlohmann::json::object();
  }
  nlohmann::json child = node.contains(path[i]) ? node[path[i]] : nlohmann::json();
  nlohmann::json next = ModelSet(child, path, i + 1, value);
  if (next.is_null()) {
    node.erase(path[i]);
  } else {
    node[path[i]] = next;
  }
  if (node.empty()) return nullptr;
  return node;
}

server::SortValue ValueAt(const nlohmann::json& child, const server::DbPath& below) {
  const nlohmann::json* v = &child;
  for (const auto& key : below) {
    if (!v->is_object() || !v->contains(key)) return {};
    v = &(*v)[key];
  }
  return server::SortValueOf(*v);
}

// The keys a query answers, in order, worked out from the model the slow and obvious way.
std::vector<std::string> Expected(const nlohmann::json& node, const server::TreeQuery& q) {
  struct Item {
    std::string key;
    server::SortValue sort;
  };
  std::vector<Item> items;
  for (const auto& [key, child] : node.items()) {
    Item item{key, {}};
    if (q.order == server::TreeQuery::Order::Value) item.sort = server::SortValueOf(child);
    if (q.order == server::TreeQuery::Order::Child) item.sort = ValueAt(child, q.child);
    items.push_back(std::move(item));
  }
  auto compare = [&](const Item& item, const nlohmann::json& bound) {
    if (q.order == server::TreeQuery::Order::Key)
      return server::CompareKeys(item.key, bound.get<std::string>());
    return server::CompareSortValues(item.sort, server::SortValueOf(bound));
  };
  std::erase_if(items, [&](const Item& item) {
    if (q.equal_to) return compare(item, *q.equal_to) != 0;
    return (q.start_at && compare(item, *q.start_at) < 0) ||
           (q.end_at && compare(item, *q.end_at) > 0);
  });
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    int c = server::CompareSortValues(a.sort, b.sort);
    if (c != 0) return c < 0;
    return server::CompareKeys(a.key, b.key) < 0;
  });
  if (q.limit_first && items.size() > *q.limit_first) items.resize(*q.limit_first);
  if (q.limit_last && items.size() > *q.limit_last)
    items.erase(items.begin(), items.end() - static_cast<std::ptrdiff_t>(*q.limit_last));
  std::vector<std::string> keys;
  for (auto& item : items)
    keys.push_back(std::move(item.key));
  return keys;
}

// Every node of the model at the pattern's depth that matches it and holds children.
void Owners(const nlohmann::json& node, const server::DbPath& pattern, server::DbPath& at,
            std::vector<server::DbPath>& out) {
  if (!node.is_object()) return;
  if (at.size() == pattern.size()) {
    out.push_back(at);
    return;
  }
  for (const auto& [key, child] : node.items()) {
    const std::string& step = pattern[at.size()];
    if (step[0] != '$' && step != key) continue;
    at.push_back(key);
    Owners(child, pattern, at, out);
    at.pop_back();
  }
}

// Queries of every ordering over every indexed node, with and without its index, against the
// model: the answer's keys in order and its values.
void CheckQueries(Database& db, const TreeIndexes& indexes, const nlohmann::json& model,
                  const std::string& where) {
  using Order = server::TreeQuery::Order;
  const std::vector<nlohmann::json> bounds = {nullptr, false, true, -7, 1, 2.5, "s", "x", "z"};
  const std::vector<nlohmann::json> key_bounds = {"", "-2", "1", "10", "2", "a", "b", "c", "zz"};
  db.Read([&](SqlConnection& c) -> bool {
    TreeTable indexed(c, indexes);
    TreeTable plain(c, kNoIndexes);
    for (const auto& index : indexes.all()) {
      std::vector<server::DbPath> owners;
      server::DbPath at;
      Owners(model, index.pattern, at, owners);
      for (const auto& owner : owners) {
        const nlohmann::json& node =
            owner.empty() ? model
                          : model[nlohmann::json::json_pointer("/" + server::JoinDbPath(owner))];
        for (int variant = 0; variant < 12; ++variant) {
          server::TreeQuery q;
          q.order = index.child.empty() ? Order::Value : Order::Child;
          q.child = index.child;
          if (variant == 11) q.order = Order::Key;
          const auto& pick = q.order == Order::Key ? key_bounds : bounds;
          const nlohmann::json& b1 = pick[static_cast<std::size_t>(variant) % pick.size()];
          const nlohmann::json& b2 = pick[static_cast<std::size_t>(variant * 5 + 3) % pick.size()];
          switch (variant % 6) {
            case 1:
              q.limit_first = 2;
              q.start_at = b1;
              break;
            case 2:
              q.limit_last = 2;
              q.end_at = b1;
              break;
            case 3:
              q.equal_to = b1;
              break;
            case 4:
              q.start_at = b1;
              q.end_at = b2;
              q.limit_last = 3;
              break;
            case 5:
              q.limit_first = 1;
              break;
            default:
              break;
          }
          auto want = Expected(node, q);
          for (TreeTable* table : {&indexed, &plain}) {
            auto answer = nlohmann::ordered_json::parse(table->Query(owner, q), nullptr, false);
            if (!answer.is_object()) {
              ADD_FAILURE() << where << ": no object answered";
              continue;
            }
            std::vector<std::string> keys;
            for (const auto& [key, value] : answer.items()) {
              keys.push_back(key);
              EXPECT_EQ(nlohmann::json::parse(value.dump()),
                        node.contains(key) ? node.at(key) : nullptr)
                  << where << " " << key;
            }
            EXPECT_EQ(keys, want) << where << ": " << server::JoinDbPath(owner) << " by "
                                  << (index.child.empty() ? "$value"
                                                          : server::JoinDbPath(index.child))
                                  << " variant " << variant
                                  << (table == &indexed ? " (index)" : " (children)");
          }
        }
      }
    }
    return true;
  });
}

TEST(DatabaseTest, IndexedOrderingsAnswerAsTheChildrenThroughEveryKindOfWrite) {
  TempDir dir;
  std::string why;
  auto source = FreshStore(dir, why);
  if (!source) GTEST_SKIP() << why;
  auto dialect = source->dialect();
  Database db(std::move(source), 2, Schema(dialect), 3);
  // Orderings at the root, at one and two keys deep, by a child, by a child two keys down and by
  // the children's own values.
  TreeIndexes indexes;
  indexes.Add({}, {"a"});
  indexes.Add({"$x"}, {"b"});
  indexes.Add({"a"}, {});
  indexes.Add({"a", "$y"}, {"b", "c"});
  indexes.Add({"$x", "$y"}, {});
  db.Write([&](SqlConnection& c) {
    TreeTable::SyncIndexes(c, indexes);
    return true;
  });
  // Leaves, objects, replaced values, leaves turned objects, deletes that empty their parents,
  // keys that read as integers, leaves long enough to be kept apart, several writes in one
  // transaction and the whole tree replaced, over a few keys so that paths meet often.
  std::mt19937 rng(11);
  const std::vector<std::string> keys = {"a", "b", "c", "1", "10", "-2"};
  const std::vector<nlohmann::json> values = {
      1,
      -7,
      2.5,
      "s",
      "x",
      true,
      false,
      nullptr,
      nullptr,
      nlohmann::json::parse(R"({"a": 1, "b": {"c": "x"}})"),
      nlohmann::json::parse(R"({"c": {"a": 2, "b": false}})"),
      nlohmann::json::parse(R"({"1": {"b": 3}, "10": "z", "-2": {"b": {"c": 1}}, "b": "s"})"),
      nlohmann::json::parse(R"({"b": {"c": "z"}, "a": {"b": true}})"),
      // Leaves too long to sit in their object's row, alone and beside others.
      std::string(700, 'L'),
      {{"b", std::string(600, 'M')}, {"c", {{"b", std::string(900, 'N')}}}}};
  nlohmann::json model = nlohmann::json::object();
  for (int step = 0; step < 240; ++step) {
    int writes = step % 7 == 3 ? 3 : 1;
    std::string where = "step " + std::to_string(step) + ":";
    db.Write([&](SqlConnection& c) {
      TreeTable table(c, indexes);
      for (int w = 0; w < writes; ++w) {
        server::DbPath path;
        for (int depth = 1 + static_cast<int>(rng() % 4); depth > 0; --depth)
          path.push_back(keys[rng() % keys.size()]);
        if (step % 97 == 96) path.clear();
        nlohmann::json value = values[rng() % values.size()];
        if (path.empty() && !value.is_object()) value = values[9];
        table.Set(path, value);
        model = ModelSet(model, path, 0, value);
        if (model.is_null()) model = nlohmann::json::object();
        where += " " + server::JoinDbPath(path) + "=" + value.dump();
      }
      return true;
    });
    auto stored = db.Read([&](SqlConnection& c) { return TreeTable(c, indexes).Get({}); });
    ASSERT_EQ(stored, model.empty() ? nlohmann::json() : model) << where;
    // Long leaves kept apart go with their objects.
    auto orphans = db.Read([&](SqlConnection& c) {
      server::StatementUse st(
          c, "SELECT count(*) FROM tree_leaves WHERE id NOT IN (SELECT id FROM tree)");
      return st->Step() ? st->Int(0) : -1;
    });
    ASSERT_EQ(orphans, 0) << where;
    CheckQueries(db, indexes, model, where);
    if (::testing::Test::HasFailure()) return;
  }
}

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(VANTREL_SERVER_TEST_DATA) / name;
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

std::int64_t SqliteNumber(const std::filesystem::path& file, const char* sql) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  std::int64_t n = -1;
  if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(raw);
  return n;
}

// A data folder written by the server before the tree packed its leaves (a row per value, with
// the counts of layout 2, or without them, as layout 1 kept it) opens with every value, answers
// its queries from the new indexes, and keeps its other tables.
TEST(DatabaseTest, AStoreOfTheRowPerValueLayoutOpensWithAllItsData) {
  const nlohmann::json root = ReadJson(Fixture("layout2_root.json"));
  for (int layout : {2, 1}) {
    TempDir dir;
    auto file = dir / "vantrel.sqlite";
    std::filesystem::copy_file(Fixture("layout2.sqlite"), file);
    if (layout == 1) {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
      ASSERT_EQ(
          sqlite3_exec(raw, "DROP TABLE tally; PRAGMA user_version=1", nullptr, nullptr, nullptr),
          SQLITE_OK);
      sqlite3_close(raw);
    }
    // Without leave to upgrade, the file is refused and left as it was.
    EXPECT_THROW(Database(file, 1, Schema(), 3), server::SqlError);
    EXPECT_EQ(SqliteNumber(file, "PRAGMA user_version"), layout);
    EXPECT_GT(SqliteNumber(file, "SELECT count(*) FROM node"), 400);

    TreeIndexes indexes = TreeIndexes::Game();
    {
      Database db(file, 1, Schema(), 3, 1, TreeTable::Upgrade);
      db.Write([&](SqlConnection& c) {
        TreeTable::SyncIndexes(c, indexes);
        return true;
      });
      auto stored = db.Read([&](SqlConnection& c) { return TreeTable(c, indexes).Get({}); });
      EXPECT_EQ(stored, root) << "layout " << layout;
      CheckQueries(db, indexes, root, "layout " + std::to_string(layout));
      // New writes go on from the old rows' ids.
      db.Write([&](SqlConnection& c) {
        TreeTable(c, indexes).Set({"replays", "level7", "R_new"}, {{"elo_rating", 1}});
        return true;
      });
      nlohmann::json after = root;
      after["replays"]["level7"]["R_new"] = {{"elo_rating", 1}};
      CheckQueries(db, indexes, after, "layout " + std::to_string(layout) + " after a write");
    }
    EXPECT_EQ(SqliteNumber(file, "PRAGMA user_version"), 3);
    EXPECT_EQ(SqliteNumber(file, "SELECT count(*) FROM sqlite_master WHERE name='node'"), 0);
    EXPECT_EQ(SqliteNumber(file, "SELECT count(*) FROM account"), 1);
  }
}

// A PostgreSQL database of the row-per-value layout, its rows as that layout wrote them (numbers
// as NUMERIC, strings as bytes with their tail past 1024 bytes), opens with every value.
TEST(DatabaseTest, APostgresStoreOfTheRowPerValueLayoutOpensWithAllItsData) {
  if (!TestsUsePostgres()) GTEST_SKIP() << "a PostgreSQL store; the SQLite file is tested above";
  TempDir dir;
  std::string why;
  auto source = FreshStore(dir, why);
  if (!source) GTEST_SKIP() << why;
  source->Open(true)->Exec(R"(
      CREATE TABLE node(parent BIGINT NOT NULL, key TEXT COLLATE "C" NOT NULL, id BIGINT NOT NULL,
        gparent BIGINT NOT NULL, pkey TEXT COLLATE "C" NOT NULL, kind SMALLINT NOT NULL,
        num NUMERIC NOT NULL, str BYTEA NOT NULL, tail BYTEA NOT NULL, PRIMARY KEY(parent, key));
      CREATE UNIQUE INDEX node_id ON node(id);
      CREATE TABLE tally(gparent BIGINT NOT NULL, key TEXT COLLATE "C" NOT NULL, n BIGINT NOT NULL,
        PRIMARY KEY(gparent, key));
      CREATE TABLE store_layout(version INTEGER NOT NULL, writes BIGINT NOT NULL);
      INSERT INTO store_layout VALUES (2, 7);
      INSERT INTO node VALUES
        (0, 'a', 1, -1, '', 5, 0, '', ''),
        (1, 'n', 2, 0, 'a', 3, 42, '', ''),
        (1, 'd', 3, 0, 'a', 3, 2.5, '', ''),
        (1, 's', 4, 0, 'a', 4, 0, convert_to('hé', 'UTF8'), ''),
        (1, 't', 5, 0, 'a', 2, 0, '', ''),
        (1, '10', 6, 0, 'a', 5, 0, '', ''),
        (6, 'x', 7, 1, '10', 1, 0, '', ''),
        (1, 'long', 8, 0, 'a', 4, 0, convert_to(repeat('x', 1024), 'UTF8'),
         convert_to(repeat('y', 476), 'UTF8')),
        (0, 'top', 9, -1, '', 3, -9223372036854775808, '', ''),
        (0, 'tiny', 10, -1, '', 3, 0.000001, '', ''))");
  auto want = nlohmann::json::parse(R"({"a": {"n": 42, "d": 2.5, "s": "hé", "t": true,
      "10": {"x": false}}, "top": -9223372036854775808, "tiny": 1e-06})");
  want["a"]["long"] = std::string(1024, 'x') + std::string(476, 'y');
  auto dialect = source->dialect();
  Database db(std::move(source), 1, Schema(dialect), 3, 1, TreeTable::Upgrade);
  TreeIndexes indexes = TreeIndexes::Game();
  db.Write([&](SqlConnection& c) {
    TreeTable::SyncIndexes(c, indexes);
    return true;
  });
  EXPECT_EQ(db.Read([&](SqlConnection& c) { return TreeTable(c, indexes).Get({}); }), want);
  db.Write([&](SqlConnection& c) {
    TreeTable(c, indexes).Set({"a", "new"}, 1);
    server::StatementUse st(c,
                            "SELECT count(*) FROM pg_tables WHERE tablename IN ('node', 'tally')");
    EXPECT_TRUE(st->Step() && st->Int(0) == 0);
    return true;
  });
  want["a"]["new"] = 1;
  EXPECT_EQ(db.Read([&](SqlConnection& c) { return TreeTable(c, indexes).Get({}); }), want);
}

}  // namespace
}  // namespace vantrel::testing
