#pragma once
// A GeoPackage's spatial index filled at once: SQLite's R-tree takes its
// boxes one at a time, each walking the tree and splitting nodes, which for a
// million boxes takes most of a GeoPackage's time. Here the boxes are sorted
// along a curve through the world that keeps neighbours together and packed
// into full nodes level by level, which are written straight into the
// R-tree's own tables in the form SQLite reads (and goes on editing).
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gpkg_geometry.hpp"

struct IndexBox {
  std::int64_t Id = 0;
  GeoEnvelope Envelope;
};

// Fills the R-tree `table`, made empty by `CREATE VIRTUAL TABLE table USING
// rtree(id, minx, maxx, miny, maxy)` in this transaction, with the boxes.
bool FillRtree(sqlite3* database, const std::string& table, std::vector<IndexBox> boxes);
