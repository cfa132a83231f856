#include "gpkg_writer.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound_lines.hpp"

namespace {

// A network whose file takes many of the writer's pieces.
void ParseStations(StationIndex& index, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back("QQ" + std::to_string(10000 + i) + ",JO31AA,1,145.500,20,(),a comment long enough");
  ParseSoundLines(index, lines);
}

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// The bytes opened in place, read-only, as a reader of the file would.
Database Opened(std::string& bytes) {
  sqlite3* opened = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &opened), SQLITE_OK);
  Database database(opened);
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  EXPECT_EQ(sqlite3_deserialize(opened, "main", reinterpret_cast<unsigned char*>(bytes.data()), size, size,
                                SQLITE_DESERIALIZE_READONLY),
            SQLITE_OK);
  return database;
}

std::string Answer(sqlite3* database, const std::string& sql) {
  std::string text;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
  if (sqlite3_step(statement) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return text;
}

// The writer's sink copies each piece into its buffer: a whole file handed
// over at once would be held twice.
TEST(WriteGeoPackage, HandsOnTheWholeFileInPiecesOfABuffersSize) {
  StationIndex index;
  ParseStations(index, 3000);
  const NetworkModel network = BuildNetwork(index);
  std::string bytes;
  std::size_t largest = 0;
  std::size_t pieces = 0;
  ASSERT_TRUE(WriteGeoPackage(network, [&](std::string_view piece) {
    bytes += piece;
    largest = std::max(largest, piece.size());
    ++pieces;
  }));
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(largest, std::size_t{1} << 16);

  const Database database = Opened(bytes);
  EXPECT_EQ(Answer(database.get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Answer(database.get(), "PRAGMA page_size"), "4096");
  EXPECT_EQ(std::stoll(Answer(database.get(), "PRAGMA page_count")) * 4096, static_cast<long long>(bytes.size()));
  EXPECT_EQ(Answer(database.get(), "SELECT COUNT(*) FROM stations"), "3000");
  EXPECT_EQ(Answer(database.get(), "SELECT COUNT(*) FROM rtree_stations_geom"), "3000");
}

// SQLite out of memory, when it opens the database or halfway through the
// rows: the run is told why, and nothing of the file goes out.
TEST(WriteGeoPackage, MemoryThatRunsOutIsAFailureThatHandsOnNothing) {
  StationIndex index;
  ParseStations(index, 3000);
  const NetworkModel network = BuildNetwork(index);
  std::string bytes;
  ASSERT_TRUE(WriteGeoPackage(network, [&](std::string_view piece) { bytes += piece; }));
  const auto fileSize = static_cast<std::int64_t>(bytes.size());
  const std::int64_t limits[] = {1, fileSize / 2};
  for (const std::int64_t limit : limits) {
    SCOPED_TRACE(limit);
    std::size_t handed = 0;
    errno = 0;
    sqlite3_hard_heap_limit64(limit);
    const bool written = WriteGeoPackage(network, [&](std::string_view piece) { handed += piece.size(); });
    const int reason = errno;
    sqlite3_hard_heap_limit64(0);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, ENOMEM);
    EXPECT_EQ(handed, 0u);
  }
}

}  // namespace
