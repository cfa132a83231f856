#include "gpkg_rtree.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "sqlite_statement.hpp"

namespace {

// A cell of a node: a box and what it points to (a row's id in a leaf, a
// child node's number above), its coordinates as the tree stores them, in
// single precision, rounded outwards so that the box still holds the
// feature.
struct Cell {
  std::int64_t Target = 0;
  float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

float Down(double value) {
  float rounded = static_cast<float>(value);
  if (rounded > value) rounded = std::nextafter(rounded, -std::numeric_limits<float>::infinity());
  return rounded;
}

float Up(double value) {
  float rounded = static_cast<float>(value);
  if (rounded < value) rounded = std::nextafter(rounded, std::numeric_limits<float>::infinity());
  return rounded;
}

// Where a box's centre lies on a curve through the world that keeps
// neighbours together: the bits of its column and row of a 65536 by 65536
// grid interleaved.
std::uint32_t CurvePlace(const Cell& cell) {
  const auto step = [](double degrees, double span) {
    return static_cast<std::uint32_t>(std::clamp((degrees / span + 0.5) * 65536, 0.0, 65535.0));
  };
  const std::uint32_t x = step((static_cast<double>(cell.MinX) + cell.MaxX) / 2, 360);
  const std::uint32_t y = step((static_cast<double>(cell.MinY) + cell.MaxY) / 2, 180);
  std::uint32_t place = 0;
  for (int bit = 0; bit < 16; ++bit) place |= ((x >> bit) & 1) << (2 * bit) | ((y >> bit) & 1) << (2 * bit + 1);
  return place;
}

void PutBigEndian(unsigned char* at, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<unsigned char>(value & 0xFF);
}

// The node's data as SQLite's R-tree reads it: the tree's depth (read from
// the root only), the number of cells, then each cell's target and its
// coordinates, all big-endian, the rest zeros up to the node size.
std::string NodeData(const Cell* cells, std::size_t count, std::size_t nodeSize, int depth) {
  std::string data(nodeSize, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  PutBigEndian(bytes, static_cast<std::uint64_t>(depth), 2);
  PutBigEndian(bytes + 2, count, 2);
  unsigned char* at = bytes + 4;
  for (std::size_t k = 0; k < count; ++k, at += 24) {
    const Cell& cell = cells[k];
    PutBigEndian(at, static_cast<std::uint64_t>(cell.Target), 8);
    const float coordinates[] = {cell.MinX, cell.MaxX, cell.MinY, cell.MaxY};
    for (int i = 0; i < 4; ++i) PutBigEndian(at + 8 + 4 * i, std::bit_cast<std::uint32_t>(coordinates[i]), 4);
  }
  return data;
}

Cell Enclosing(const Cell* cells, std::size_t count, std::int64_t node) {
  Cell box{node, cells[0].MinX, cells[0].MaxX, cells[0].MinY, cells[0].MaxY};
  for (std::size_t k = 1; k < count; ++k) {
    box.MinX = std::min(box.MinX, cells[k].MinX);
    box.MaxX = std::max(box.MaxX, cells[k].MaxX);
    box.MinY = std::min(box.MinY, cells[k].MinY);
    box.MaxY = std::max(box.MaxY, cells[k].MaxY);
  }
  return box;
}

// The R-tree's tables, written row by row.
struct RtreeTables {
  Statement Node, Rowid, Parent;
  bool Ready() const { return Node && Rowid && Parent; }
};

bool PutNode(const RtreeTables& tables, std::int64_t number, const std::string& data) {
  sqlite3_bind_int64(tables.Node.get(), 1, number);
  sqlite3_bind_blob(tables.Node.get(), 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
  return Run(tables.Node.get());
}

bool PutPair(sqlite3_stmt* statement, std::int64_t first, std::int64_t second) {
  sqlite3_bind_int64(statement, 1, first);
  sqlite3_bind_int64(statement, 2, second);
  return Run(statement);
}

// A node of cells `height` levels above the rows (0: a leaf); above the
// leaves, each child node leads back to it.
bool PutNodeOf(const RtreeTables& tables, std::int64_t number, const Cell* cells, std::size_t count,
               std::size_t nodeSize, int height) {
  if (!PutNode(tables, number, NodeData(cells, count, nodeSize, number == 1 ? height : 0))) return false;
  for (std::size_t k = 0; height > 0 && k < count; ++k)
    if (!PutPair(tables.Parent.get(), cells[k].Target, number)) return false;
  return true;
}

// The node size that SQLite chose for this file's pages (the root has it),
// 0 when it cannot be read. The query is finalized before any node is
// written: finalized after a failed write, it would clear the error that
// tells the failure's reason.
std::size_t NodeSize(sqlite3* database, const std::string& quoted) {
  const Statement size = Prepare(database, "SELECT length(data) FROM " + quoted + "_node\" WHERE nodeno = 1;");
  if (!size || sqlite3_step(size.get()) != SQLITE_ROW) return 0;
  return static_cast<std::size_t>(sqlite3_column_int64(size.get(), 0));
}

}  // namespace

bool FillRtree(sqlite3* database, const std::string& table, std::vector<IndexBox> boxes) {
  if (boxes.empty()) return true;  // the new table's root is an empty leaf
  const std::string quoted = "\"" + table;
  // The node size tells how many cells a node holds.
  const std::size_t nodeSize = NodeSize(database, quoted);
  const std::size_t perNode = nodeSize < 4 ? 0 : (nodeSize - 4) / 24;
  if (perNode < 2) return false;
  const RtreeTables tables{Prepare(database, "INSERT OR REPLACE INTO " + quoted + "_node\" VALUES (?, ?);"),
                           Prepare(database, "INSERT INTO " + quoted + "_rowid\" VALUES (?, ?);"),
                           Prepare(database, "INSERT INTO " + quoted + "_parent\" VALUES (?, ?);")};
  if (!tables.Ready()) return false;

  std::vector<Cell> level(boxes.size());
  std::vector<std::int64_t> ids(boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const GeoEnvelope& e = boxes[k].Envelope;
    level[k] = {boxes[k].Id, Down(e.MinX), Up(e.MaxX), Down(e.MinY), Up(e.MaxY)};
    ids[k] = boxes[k].Id;
  }
  boxes = {};
  std::vector<std::uint32_t> places(level.size());
  std::vector<std::uint32_t> order(level.size());
  for (std::size_t k = 0; k < level.size(); ++k)
    places[k] = CurvePlace(level[k]), order[k] = static_cast<std::uint32_t>(k);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return places[a] != places[b] ? places[a] < places[b] : a < b; });
  std::vector<Cell> sorted(level.size());
  for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = level[order[k]];
  level = std::move(sorted);

  // Level by level from the leaves up, each run of `perNode` cells a node;
  // the root, node 1, is made last and holds the tree's depth. The nodes are
  // numbered in the order they are written, so each table grows at its end.
  std::vector<std::int64_t> leafOf(level.size());  // of each box in the curve's order
  std::int64_t nextNode = 2;
  for (int height = 0;; ++height) {
    const bool root = level.size() <= perNode;
    std::vector<Cell> above;
    for (std::size_t first = 0; first < level.size(); first += perNode) {
      const std::size_t count = std::min(perNode, level.size() - first);
      const std::int64_t node = root ? 1 : nextNode++;
      if (!PutNodeOf(tables, node, &level[first], count, nodeSize, height)) return false;
      if (height == 0) std::fill_n(leafOf.begin() + static_cast<std::ptrdiff_t>(first), count, node);
      above.push_back(Enclosing(&level[first], count, node));
    }
    if (root) break;
    level = std::move(above);
  }
  // Each row's leaf, in the order the rows were given (the writer's rows
  // come by rising id, so this table grows at its end as well).
  std::vector<std::int64_t> leafOfBox(ids.size());
  for (std::size_t k = 0; k < order.size(); ++k) leafOfBox[order[k]] = leafOf[k];
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (!PutPair(tables.Rowid.get(), ids[k], leafOfBox[k])) return false;
  return true;
}
