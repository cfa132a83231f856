#include "gpkg_rtree.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

Database EmptyIndex() {
  sqlite3* opened = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &opened), SQLITE_OK);
  Database database(opened);
  EXPECT_EQ(sqlite3_exec(opened, "BEGIN; CREATE VIRTUAL TABLE boxes USING rtree(id, minx, maxx, miny, maxy);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  return database;
}

// The ids that a query's first column gives.
std::set<std::int64_t> Ids(sqlite3* database, const std::string& sql) {
  std::set<std::int64_t> ids;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
  while (sqlite3_step(statement) == SQLITE_ROW) ids.insert(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return ids;
}

std::string Text(sqlite3* database, const std::string& sql) {
  std::string text;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
  if (sqlite3_step(statement) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return text;
}

std::string Exact(double value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.17g", value);
  return digits;
}

// Points (most not exact in single precision) and short lines over the
// world, to the antimeridian and the poles, in no order.
std::vector<IndexBox> Boxes(std::size_t count) {
  std::vector<IndexBox> boxes;
  std::uint64_t state = 12345;
  const auto next = [&](double span) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53) * span - span / 2;
  };
  for (std::size_t k = 0; k < count; ++k) {
    const double x = k % 7 == 0 ? 180 : next(360), y = k % 11 == 0 ? -90 : next(180);
    const double width = k % 2 == 0 ? 0 : std::abs(next(2)), height = k % 2 == 0 ? 0 : std::abs(next(2));
    boxes.push_back({static_cast<std::int64_t>(k) * 3 + 1, {x - width, x, y - height, y}});
  }
  return boxes;
}

// However many boxes, SQLite's own check finds the tree sound, a window
// finds exactly the boxes that meet it, every box holds its feature, and
// SQLite goes on adding and removing boxes in the tree. A node holds 51
// cells: one node, a root over full leaves and one over a partial one, and
// three levels.
TEST(FillRtree, MakesATreeSqliteReadsQueriesAndEdits) {
  for (const std::size_t count : {0u, 1u, 51u, 52u, 2602u, 20000u}) {
    const Database database = EmptyIndex();
    const std::vector<IndexBox> boxes = Boxes(count);
    ASSERT_TRUE(FillRtree(database.get(), "boxes", boxes)) << count;
    EXPECT_EQ(Text(database.get(), "SELECT rtreecheck('boxes');"), "ok") << count;

    std::set<std::int64_t> inWindow, all;
    for (const IndexBox& box : boxes) {
      all.insert(box.Id);
      if (box.Envelope.MaxX >= 10 && box.Envelope.MinX <= 60 && box.Envelope.MaxY >= -20 && box.Envelope.MinY <= 30)
        inWindow.insert(box.Id);
    }
    EXPECT_EQ(
        Ids(database.get(), "SELECT id FROM boxes WHERE maxx >= 10 AND minx <= 60 AND maxy >= -20 AND miny <= 30"),
        inWindow)
        << count;
    EXPECT_EQ(Ids(database.get(), "SELECT id FROM boxes"), all) << count;
    for (std::size_t k = 0; k < boxes.size(); k += 97) {
      const GeoEnvelope& e = boxes[k].Envelope;
      const std::string holds = "SELECT id FROM boxes WHERE minx <= " + Exact(e.MinX) +
                                " AND maxx >= " + Exact(e.MaxX) + " AND miny <= " + Exact(e.MinY) +
                                " AND maxy >= " + Exact(e.MaxY);
      EXPECT_EQ(Ids(database.get(), holds).count(boxes[k].Id), 1u) << count << " " << k;
    }

    ASSERT_EQ(
        sqlite3_exec(database.get(),
                     "INSERT INTO boxes VALUES (2, 1, 2, 3, 4); DELETE FROM boxes WHERE id % 2 = 1 AND id < 3000;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_EQ(Text(database.get(), "SELECT rtreecheck('boxes');"), "ok") << count;
    EXPECT_EQ(
        Ids(database.get(), "SELECT id FROM boxes WHERE minx <= 1.5 AND maxx >= 1.5 AND miny <= 3.5 AND maxy >= 3.5")
            .count(2),
        1u);
  }
}

// A tree that outgrows its file, spilled page by page from a small cache,
// fails with SQLite's reason still at hand: the GeoPackage's writer tells
// a file too large from memory that ran out by it.
TEST(FillRtree, AFullFileRemainsTheReasonOfTheFailure) {
  sqlite3* opened = nullptr;
  ASSERT_EQ(sqlite3_open_v2("file:full-index?vfs=memdb", &opened,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr),
            SQLITE_OK);
  const Database database(opened);
  sqlite3_int64 largest = 64 * 1024;
  ASSERT_EQ(sqlite3_file_control(opened, "main", SQLITE_FCNTL_SIZE_LIMIT, &largest), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(opened,
                         "PRAGMA cache_size = 10; BEGIN;"
                         "CREATE VIRTUAL TABLE boxes USING rtree(id, minx, maxx, miny, maxy);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_FALSE(FillRtree(opened, "boxes", Boxes(20000)));
  EXPECT_EQ(sqlite3_errcode(opened), SQLITE_FULL) << sqlite3_errmsg(opened);
}

}  // namespace
