#include "gpkg_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scratch_dir.hpp"
#include "sound_lines.hpp"
#include "system_calls.hpp"

namespace {

using TestSupport::ScratchDir;

// The network of sound record lines, with the index that it refers to.
struct ParsedNetwork {
  explicit ParsedNetwork(const std::vector<std::string>& lines) {
    ParseSoundLines(Index, lines);
    Model = BuildNetwork(Index);
  }
  StationIndex Index;
  NetworkModel Model;
};

// Stations enough that their file is larger than SQLite's page cache, so
// that pages are written before the commit and read back.
constexpr int kManyStations = 40000;

std::vector<std::string> ManyStations(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back("QQ" + std::to_string(10000 + i) + ",JO31AA,1,145.500,20,(),a comment long enough");
  return lines;
}

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// A new empty file in a scratch folder, open for reading and writing as the
// replacement's unnamed file is.
struct NewFile {
  ScratchDir Dir;
  std::string Path = (Dir / "net.gpkg").string();
  int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  NewFile() { EXPECT_GE(Fd, 0); }
  ~NewFile() { ::close(Fd); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  off_t Size() const {
    struct stat info {};
    EXPECT_EQ(::fstat(Fd, &info), 0);
    return info.st_size;
  }
};

// The file opened by its name, read-only, as a reader of it would.
Database OpenedFile(const std::string& path) {
  sqlite3* opened = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
  return Database(opened);
}

// The bytes opened in place, read-only.
Database OpenedBytes(std::string& bytes) {
  sqlite3* opened = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &opened), SQLITE_OK);
  Database database(opened);
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  EXPECT_EQ(sqlite3_deserialize(opened, "main", reinterpret_cast<unsigned char*>(bytes.data()), size, size,
                                SQLITE_DESERIALIZE_READONLY),
            SQLITE_OK);
  return database;
}

// Each row of the answer, its columns joined by '|'.
std::vector<std::string> Rows(sqlite3* database, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) row += '|';
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
      row.append(text == nullptr ? "NULL" : std::string(text, sqlite3_column_bytes(statement, column)));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  return rows;
}

std::string Answer(sqlite3* database, const std::string& sql) {
  const std::vector<std::string> rows = Rows(database, sql);
  return rows.empty() ? "" : rows.front();
}

// Every table's rows but the time of writing, which differs from one
// build to the next.
std::vector<std::string> Content(sqlite3* database) {
  std::vector<std::string> content = Rows(database, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
  for (const std::string& table : Rows(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::vector<std::string> rows =
        Rows(database, table == "gpkg_contents" ? "SELECT table_name, min_x, min_y, max_x, max_y FROM gpkg_contents"
                                                : "SELECT * FROM \"" + table + "\"");
    content.push_back(table + ": " + std::to_string(rows.size()) + " rows");
    content.insert(content.end(), rows.begin(), rows.end());
  }
  return content;
}

struct NetworkCase {
  const char* Name;
  std::vector<std::string> Lines;
  // stations, their boxes, links, their boxes
  std::string Counts;
  std::string FirstStation;  // fid, callsign and locator
  std::string FirstLink;     // fid, its ends and its judgement
};

// SQLite writes the file into the descriptor; opened by its name afterwards
// it is a sound GeoPackage that holds every row, and the same tables, row by
// row, as the file built in memory.
TEST(WriteGeoPackage, WritesTheNetworkIntoTheDescriptor) {
  const NetworkCase cases[] = {
      {"no station", {}, "0|0|0|0", "", ""},
      {"placed, unplaced and named only, one-sided and mutual",
       {"QQ1AA,JO31AA,1,145.500,20,(QQ1BB#,QQ1CC,QQ9ZZ),Hill", "QQ1BB,JO31AB,2,433.000, ,(QQ1AA#),",
        "QQ1CC, ,3, ,5,(),no locator"},
       "4|2|3|1",
       "1|QQ1AA|JO31AA",
       "1|QQ1AA|QQ1BB|mutual"},
      {"over the antimeridian",
       {"QQ1AA,AJ00AA,1, , ,(QQ1BB),west", "QQ1BB,RJ99XX,1, , ,(),east"},
       "2|2|1|1",
       "1|QQ1AA|AJ00AA",
       "1|QQ1AA|QQ1BB|one-sided"},
      {"larger than the page cache", ManyStations(kManyStations),
       std::to_string(kManyStations) + "|" + std::to_string(kManyStations) + "|0|0", "1|QQ10000|JO31AA", ""},
  };
  for (const NetworkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const ParsedNetwork network(c.Lines);
    NewFile file;
    ASSERT_TRUE(WriteGeoPackage(network.Model, file.Fd));
    const Database database = OpenedFile(file.Path);
    EXPECT_EQ(Answer(database.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Answer(database.get(), "PRAGMA page_size"), "4096");
    EXPECT_EQ(Answer(database.get(), "PRAGMA application_id"), "1196444487");
    EXPECT_EQ(Answer(database.get(), "PRAGMA user_version"), "10300");
    EXPECT_EQ(std::stoll(Answer(database.get(), "PRAGMA page_count")) * 4096, file.Size());
    EXPECT_EQ(Answer(database.get(),
                     "SELECT (SELECT COUNT(*) FROM stations), (SELECT COUNT(*) FROM rtree_stations_geom), "
                     "(SELECT COUNT(*) FROM links), (SELECT COUNT(*) FROM rtree_links_geom)"),
              c.Counts);
    EXPECT_EQ(Answer(database.get(), "SELECT fid, callsign, locator FROM stations ORDER BY fid"), c.FirstStation);
    EXPECT_EQ(Answer(database.get(), "SELECT fid, \"from\", \"to\", judgement FROM links ORDER BY fid"), c.FirstLink);

    std::string bytes;
    ASSERT_TRUE(WriteGeoPackageInOrder(network.Model, [&](std::string_view piece) { bytes += piece; }));
    EXPECT_EQ(static_cast<off_t>(bytes.size()), file.Size());
    EXPECT_EQ(Content(database.get()), Content(OpenedBytes(bytes).get()));
  }
}

// Only SQLite's page cache is in memory, not the file, which may so grow
// past SQLite's largest block of 2 GiB.
TEST(WriteGeoPackage, HoldsLessThanTheFileInMemory) {
  const ParsedNetwork network(ManyStations(kManyStations));
  NewFile file;
  sqlite3_memory_highwater(1);
  ASSERT_TRUE(WriteGeoPackage(network.Model, file.Fd));
  const sqlite3_int64 held = sqlite3_memory_highwater(1);
  EXPECT_LT(held, file.Size() / 2) << "the file has " << file.Size() << " bytes";
}

// A system call on the descriptor that fails, in the middle of SQLite's
// work or at its end: SQLite only says that the disk is full or that it had
// an I/O error, the writer tells the system's reason.
TEST(WriteGeoPackage, AFailedSystemCallIsTheReason) {
  const ParsedNetwork network(ManyStations(kManyStations));
  long made[kSystemCallKinds] = {};
  {
    NewFile file;
    PlanSystemCallFault(SystemCall::Write, 0, 0);
    ASSERT_TRUE(WriteGeoPackage(network.Model, file.Fd));
    for (int kind = 0; kind < kSystemCallKinds; ++kind) made[kind] = SystemCallsMade(static_cast<SystemCall>(kind));
  }
  struct Case {
    SystemCall Call;
    long Nth;
    int Error;
  };
  const long writes = made[static_cast<int>(SystemCall::Write)];
  const Case cases[] = {
      {SystemCall::Write, 1, ENOSPC}, {SystemCall::Write, writes / 2, EIO}, {SystemCall::Write, writes, ENOSPC},
      {SystemCall::Read, 1, EIO},     {SystemCall::Fstat, 1, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("call " + std::to_string(static_cast<int>(c.Call)) + " number " + std::to_string(c.Nth));
    ASSERT_LE(c.Nth, made[static_cast<int>(c.Call)]) << "a clean write makes fewer such calls";
    NewFile file;
    PlanSystemCallFault(c.Call, c.Nth, c.Error);
    errno = 0;
    const bool written = WriteGeoPackage(network.Model, file.Fd);
    const int reason = errno;
    PlanSystemCallFault(c.Call, 0, 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, c.Error);
  }
}

// SQLite out of memory, when it opens the database or halfway through the
// rows: the run is told why.
TEST(WriteGeoPackage, MemoryThatRunsOutIsAFailure) {
  const ParsedNetwork network(ManyStations(3000));
  sqlite3_int64 needed = 0;
  {
    NewFile file;
    sqlite3_memory_highwater(1);
    ASSERT_TRUE(WriteGeoPackage(network.Model, file.Fd));
    needed = sqlite3_memory_highwater(1);
  }
  const std::int64_t limits[] = {1, needed / 2};
  for (const std::int64_t limit : limits) {
    SCOPED_TRACE(limit);
    NewFile file;
    errno = 0;
    sqlite3_hard_heap_limit64(limit);
    const bool written = WriteGeoPackage(network.Model, file.Fd);
    const int reason = errno;
    sqlite3_hard_heap_limit64(0);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, ENOMEM);
  }
}

// The sink's buffer copies each piece: a whole file handed over at once
// would be held twice.
TEST(WriteGeoPackageInOrder, HandsOnTheWholeFileInPiecesOfABuffersSize) {
  const ParsedNetwork network(ManyStations(3000));
  std::string bytes;
  std::size_t largest = 0;
  std::size_t pieces = 0;
  ASSERT_TRUE(WriteGeoPackageInOrder(network.Model, [&](std::string_view piece) {
    bytes += piece;
    largest = std::max(largest, piece.size());
    ++pieces;
  }));
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(largest, std::size_t{1} << 16);

  const Database database = OpenedBytes(bytes);
  EXPECT_EQ(Answer(database.get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(std::stoll(Answer(database.get(), "PRAGMA page_count")) * 4096, static_cast<long long>(bytes.size()));
  EXPECT_EQ(Answer(database.get(), "SELECT COUNT(*) FROM stations"), "3000");
}

// Out of memory when it opens the database or halfway through the rows:
// nothing of the file goes out.
TEST(WriteGeoPackageInOrder, MemoryThatRunsOutIsAFailureThatHandsOnNothing) {
  const ParsedNetwork network(ManyStations(3000));
  std::string bytes;
  ASSERT_TRUE(WriteGeoPackageInOrder(network.Model, [&](std::string_view piece) { bytes += piece; }));
  const auto fileSize = static_cast<std::int64_t>(bytes.size());
  const std::int64_t limits[] = {1, fileSize / 2};
  for (const std::int64_t limit : limits) {
    SCOPED_TRACE(limit);
    std::size_t handed = 0;
    errno = 0;
    sqlite3_hard_heap_limit64(limit);
    const bool written = WriteGeoPackageInOrder(network.Model, [&](std::string_view piece) { handed += piece.size(); });
    const int reason = errno;
    sqlite3_hard_heap_limit64(0);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, ENOMEM);
    EXPECT_EQ(handed, 0u);
  }
}

}  // namespace
