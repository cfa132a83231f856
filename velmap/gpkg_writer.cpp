#include "gpkg_writer.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo_features.hpp"
#include "gpkg_geometry.hpp"
#include "gpkg_rtree.hpp"
#include "sqlite_descriptor.hpp"
#include "sqlite_statement.hpp"

namespace {

// "GPKG", and 1.3.0 as the version.
constexpr int kApplicationId = 0x47504B47;
constexpr int kUserVersion = 10300;
// SQLite's default, fixed so that the file, whose spatial index takes the
// size of its nodes from the page, does not depend on how SQLite was built.
constexpr int kPageSize = 4096;

// A database in memory of its own: the memdb VFS keeps it in one block,
// which sqlite3_serialize hands out without a copy. A name that began with
// '/' would make it a block that connections share, which only comes out
// copied.
constexpr const char* kMemoryFile = "file:velmap-gpkg?vfs=memdb";
// The block may grow to just under SQLite's largest allocation, 0x7FFFFF00
// bytes, not only to its default 1 GiB; past that the write fails as a full
// database, which tells the reason apart from exhausted memory.
constexpr sqlite3_int64 kLargestFile = 0x7FFFFEFF;
// The sink's buffer takes a piece at a time and writes it out: the whole
// file handed over at once would be copied into it.
constexpr sqlite3_int64 kPiece = 1 << 16;

// The SRS rows that every GeoPackage holds: WGS 84 and the two undefined systems.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE gpkg_spatial_ref_sys (
  srs_name TEXT NOT NULL, srs_id INTEGER PRIMARY KEY, organization TEXT NOT NULL,
  organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, description TEXT);
INSERT INTO gpkg_spatial_ref_sys VALUES
  ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined', 'undefined cartesian coordinate reference system'),
  ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined', 'undefined geographic coordinate reference system'),
  ('WGS 84 geodetic', 4326, 'EPSG', 4326,
   'GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AXIS["Latitude",NORTH],AXIS["Longitude",EAST],AUTHORITY["EPSG","4326"]]',
   'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid');
CREATE TABLE gpkg_contents (
  table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, identifier TEXT UNIQUE,
  description TEXT DEFAULT '', last_change DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),
  min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE, srs_id INTEGER,
  CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id));
CREATE TABLE gpkg_geometry_columns (
  table_name TEXT NOT NULL, column_name TEXT NOT NULL, geometry_type_name TEXT NOT NULL,
  srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL,
  CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),
  CONSTRAINT uk_gc_table_name UNIQUE (table_name),
  CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name),
  CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id));
CREATE TABLE gpkg_extensions (
  table_name TEXT, column_name TEXT, extension_name TEXT NOT NULL, definition TEXT NOT NULL, scope TEXT NOT NULL,
  CONSTRAINT ge_tce UNIQUE (table_name, column_name, extension_name));
)sql";

// The spatial index's triggers, which keep it in step when somebody edits
// the file with a GeoPackage-aware tool (they call its ST_ functions, which
// plain SQLite lacks: so they are made after the rows are in).
constexpr std::string_view kIndexTriggers = R"sql(
CREATE TRIGGER rtree_{T}_geom_insert AFTER INSERT ON {T}
  WHEN (new.geom NOT NULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  INSERT OR REPLACE INTO rtree_{T}_geom VALUES (
    NEW.fid, ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_{T}_geom_update1 AFTER UPDATE OF geom ON {T}
  WHEN OLD.fid = NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  INSERT OR REPLACE INTO rtree_{T}_geom VALUES (
    NEW.fid, ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_{T}_geom_update2 AFTER UPDATE OF geom ON {T}
  WHEN OLD.fid = NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_{T}_geom WHERE id = OLD.fid;
END;
CREATE TRIGGER rtree_{T}_geom_update3 AFTER UPDATE ON {T}
  WHEN OLD.fid != NEW.fid AND (NEW.geom NOTNULL AND NOT ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_{T}_geom WHERE id = OLD.fid;
  INSERT OR REPLACE INTO rtree_{T}_geom VALUES (
    NEW.fid, ST_MinX(NEW.geom), ST_MaxX(NEW.geom), ST_MinY(NEW.geom), ST_MaxY(NEW.geom));
END;
CREATE TRIGGER rtree_{T}_geom_update4 AFTER UPDATE ON {T}
  WHEN OLD.fid != NEW.fid AND (NEW.geom ISNULL OR ST_IsEmpty(NEW.geom))
BEGIN
  DELETE FROM rtree_{T}_geom WHERE id IN (OLD.fid, NEW.fid);
END;
CREATE TRIGGER rtree_{T}_geom_delete AFTER DELETE ON {T}
  WHEN old.geom NOT NULL
BEGIN
  DELETE FROM rtree_{T}_geom WHERE id = OLD.fid;
END;
)sql";

// The reason of SQLite's last failure as an errno; EFBIG for a database in
// memory that outgrew its block.
int FailureOf(sqlite3* database) {
  const int code = database == nullptr ? SQLITE_NOMEM : sqlite3_errcode(database);
  return code == SQLITE_NOMEM ? ENOMEM : code == SQLITE_FULL ? EFBIG : 0;
}

// sqlite3_exec runs the statements of a text one after another and stops at the first that fails,
// so a whole script fits in one call. It needs a terminating zero, hence the std::string. The
// error text is not asked for: callers learn only that something failed.
bool Execute(sqlite3* database, const std::string& sql) {
  return sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The text with every `{T}` replaced by the table's name.
std::string ForTable(std::string_view text, std::string_view table) {
  std::string out;
  for (std::size_t at = 0;;) {
    // For `rtree_{T}_geom` and `links` the first round finds 6, copies `rtree_`, adds `links` and
    // goes on at 9; the second finds nothing and copies `_geom`.
    const std::size_t placeholder = text.find("{T}", at);
    // After the last placeholder the count is npos - at, which substr cuts to what is left, so the
    // tail is copied before the return.
    out.append(text.substr(at, placeholder - at));
    if (placeholder == std::string_view::npos) return out;
    out.append(table);
    at = placeholder + 3;
  }
}

// BindProperties makes the same distinction when it binds a value, so a new GeoField type needs a
// case in both places.
std::string_view SqlType(GeoField::Type type) {
  switch (type) {
    case GeoField::Type::Text: return "TEXT";
    case GeoField::Type::Integer: return "MEDIUMINT";  // 32 bits, as GDAL reads it
    case GeoField::Type::Real: return "REAL";
  }
  return "TEXT";
}

// The field `feature` (the first) is left out: the layer tells it.
template <std::size_t Count>
std::string CreateTable(std::string_view table, std::string_view geometryType,
                        const std::array<GeoField, Count>& fields) {
  // An INTEGER PRIMARY KEY is SQLite's own rowid, so the fids that LayerWriter gives are what the
  // R-tree's entries refer to. AUTOINCREMENT keeps a later editor from reusing the fid of a
  // deleted row.
  std::string sql = "CREATE TABLE \"" + std::string(table) + "\" (fid INTEGER PRIMARY KEY AUTOINCREMENT, geom " +
                    std::string(geometryType);
  for (std::size_t i = 1; i < Count; ++i)
    sql += ", \"" + std::string(fields[i].Name) + "\" " + std::string(SqlType(fields[i].ValueType));
  return sql + ");";
}

// The fid, the geometry and the fields but `feature`.
std::string InsertRow(std::string_view table, std::size_t fieldCount) {
  // No column names are given, so the values go by position, in CreateTable's order. Three fields
  // give four placeholders: fid, geom and the fields 1 and 2.
  std::string sql = "INSERT INTO \"" + std::string(table) + "\" VALUES (?, ?";
  for (std::size_t i = 1; i < fieldCount; ++i) sql += ", ?";
  return sql + ");";
}

// Binds the properties but `feature` after the fid and geometry.
template <std::size_t Count>
void BindProperties(sqlite3_stmt* statement, const std::array<GeoProperty, Count>& properties,
                    const std::array<GeoField, Count>& fields) {
  // properties[i] and fields[i] must describe the same field: the shared Count makes the lengths
  // agree, not the order.
  for (std::size_t i = 1; i < Count; ++i) {
    // Parameters count from 1 and the first two are fid and geom, so field 1 goes to parameter 3.
    const int at = static_cast<int>(i) + 2;
    const GeoProperty& property = properties[i];
    if (property.Form == GeoProperty::Kind::Missing) continue;  // stays null
    const char* first = property.Value.data();
    const char* last = first + property.Value.size();
    if (fields[i].ValueType == GeoField::Type::Integer) {
      std::int64_t value = 0;
      std::from_chars(first, last, value);
      sqlite3_bind_int64(statement, at, value);
    } else if (fields[i].ValueType == GeoField::Type::Real) {
      double value = 0;
      // The properties carry numbers as text; from_chars reads them with a decimal point whatever
      // the locale.
      std::from_chars(first, last, value);
      sqlite3_bind_double(statement, at, value);
    } else {
      // SQLite takes its own copy, because the statement runs later, in LayerWriter::Add, when the
      // properties bound here may be gone.
      sqlite3_bind_text(statement, at, first, static_cast<int>(property.Value.size()), SQLITE_TRANSIENT);
    }
  }
}

// SQLite copies the bytes here too, so the string need not outlive the call.
void BindBlob(sqlite3_stmt* statement, int at, const std::string& blob) {
  sqlite3_bind_blob(statement, at, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

// The layer's entry in the contents, with its bounds where it has any, its
// geometry column and the extension row of its spatial index.
bool RegisterLayer(sqlite3* database, std::string_view table, std::string_view geometryType,
                   const std::optional<GeoEnvelope>& bounds) {
  // ?1 serves twice, as the table's name and as its identifier, which the schema wants unique. The
  // bounds go in as min_x, min_y, max_x, max_y, which is not the order of GeoEnvelope's members.
  const Statement contents =
      Prepare(database,
              "INSERT INTO gpkg_contents (table_name, data_type, identifier, min_x, min_y, max_x, max_y, srs_id) "
              "VALUES (?1, 'features', ?1, ?2, ?3, ?4, ?5, 4326);");
  // The two zeros are z and m: the geometries hold neither heights nor measures.
  const Statement column = Prepare(database, "INSERT INTO gpkg_geometry_columns VALUES (?1, 'geom', ?2, 4326, 0, 0);");
  const Statement extension = Prepare(database,
                                      "INSERT INTO gpkg_extensions VALUES (?1, 'geom', 'gpkg_rtree_index', "
                                      "'http://www.geopackage.org/spec120/#extension_rtree', 'write-only');");
  if (!contents || !column || !extension) return false;
  sqlite3_bind_text(contents.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  // A parameter left unbound is null, so a layer without a placed feature gets null bounds instead
  // of a box at 0, 0.
  if (bounds) {
    sqlite3_bind_double(contents.get(), 2, bounds->MinX);
    sqlite3_bind_double(contents.get(), 3, bounds->MinY);
    sqlite3_bind_double(contents.get(), 4, bounds->MaxX);
    sqlite3_bind_double(contents.get(), 5, bounds->MaxY);
  }
  sqlite3_bind_text(column.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(column.get(), 2, geometryType.data(), static_cast<int>(geometryType.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(extension.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  // The contents row goes first, as the geometry column's row refers to it by a foreign key.
  return Run(contents.get()) && Run(column.get()) && Run(extension.get());
}

// A layer's rows, fid by fid from 1, then their boxes in the spatial index.
class LayerWriter {
 public:
  // Preparing the insert needs the table to exist already. The index name must be that of the
  // virtual table WriteGeoPackage creates: `links` gives `rtree_links_geom`.
  LayerWriter(sqlite3* database, std::string_view table, std::size_t fieldCount)
      : database_(database),
        index_("rtree_" + std::string(table) + "_geom"),
        row_(Prepare(database, InsertRow(table, fieldCount))) {}

  // To be asked before Row or Add is used: false when the insert could not be prepared.
  bool Ready() const { return row_ != nullptr; }
  // For binding the fields, parameters 3 and up. Add sees to the first two and runs the statement,
  // so a row's fields have to be bound before its Add.
  sqlite3_stmt* Row() const { return row_.get(); }

  // The row whose fields are bound, with the next fid and the geometry, where it has one.
  bool Add(const std::string* blob, const GeoEnvelope& envelope) {
    // Counted here and not left to SQLite, so that a box carries the same id as its row. Rows
    // without a geometry take a number too.
    ++fid_;
    sqlite3_bind_int64(row_.get(), 1, fid_);
    // Such a row gets no box and leaves the bounds alone, just as the insert trigger passes over a
    // null geometry.
    if (blob == nullptr) return Run(row_.get());
    BindBlob(row_.get(), 2, *blob);
    // Only collected for now: FillRtree needs all of the layer's boxes together to sort and pack
    // them.
    boxes_.push_back({fid_, envelope});
    Widen(envelope);
    return Run(row_.get());
  }

  // The boxes of the rows added, into the spatial index.
  bool FillIndex() { return FillRtree(database_, index_, std::move(boxes_)); }

  // Empty when no row had a geometry. FillIndex gives the boxes away but not the bounds, so they
  // can still be read after it.
  const std::optional<GeoEnvelope>& Bounds() const { return bounds_; }

 private:
  void Widen(const GeoEnvelope& envelope) {
    // The first box is taken as it is. Widening a box of zeros instead would pull 0, 0 into the
    // bounds: features from 10 to 20 degrees east would get a MinX of 0.
    if (!bounds_) {
      bounds_ = envelope;
      return;
    }
    bounds_->MinX = std::min(bounds_->MinX, envelope.MinX);
    bounds_->MaxX = std::max(bounds_->MaxX, envelope.MaxX);
    bounds_->MinY = std::min(bounds_->MinY, envelope.MinY);
    bounds_->MaxY = std::max(bounds_->MaxY, envelope.MaxY);
  }

  // Borrowed: the connection must outlive the writer.
  sqlite3* database_;
  std::string index_;
  Statement row_;
  std::int64_t fid_ = 0;
  std::optional<GeoEnvelope> bounds_;
  // One for each row with a geometry, by rising fid. FillIndex moves them out, so it is called
  // once, after the last Add.
  std::vector<IndexBox> boxes_;
};

// One prepared insert serves all stations: BindProperties sets the fields, then Add sets the rest
// and runs it. The first row that fails ends the layer.
bool WriteStations(sqlite3* database, const NetworkModel& network) {
  LayerWriter layer(database, "stations", kStationFields.size());
  if (!layer.Ready()) return false;
  for (const MapStation& station : network.Stations) {
    BindProperties(layer.Row(), StationPropertiesOf(station), kStationFields);
    bool added = false;
    if (station.Position) {
      const GeoPosition at = *station.Position;
      const std::string blob = GeoPackagePoint(at);
      // A point's box has no extent: a longitude of 12.5 is both MinX and MaxX.
      added = layer.Add(&blob, {at.Longitude, at.Longitude, at.Latitude, at.Latitude});
    } else {
      added = layer.Add(nullptr, {});
    }
    if (!added) return false;
  }
  // Both steps wait for the last row, since the boxes and the bounds are complete only then.
  return layer.FillIndex() && RegisterLayer(database, "stations", "POINT", layer.Bounds());
}

bool WriteLinks(sqlite3* database, const NetworkModel& network) {
  LayerWriter layer(database, "links", kLinkFields.size());
  if (!layer.Ready()) return false;
  for (const MapLink& link : network.Links) {
    BindProperties(layer.Row(), LinkPropertiesOf(network, link), kLinkFields);
    // From and To are positions in Stations and must lie within it.
    const std::optional<GeoPosition>& from = network.Stations[link.From].Position;
    const std::optional<GeoPosition>& to = network.Stations[link.To].Position;
    bool added = false;
    // One end without a position is enough to leave the geometry null; the link's fields are still
    // written.
    if (from && to) {
      // Whether the path has one part or two, it is stored as a MultiLineString, so the type
      // declared for the column holds either way.
      const LinkPath path = LinkPathOf(*from, *to);
      const std::string blob = GeoPackageLines(path);
      added = layer.Add(&blob, EnvelopeOf(path));
    } else {
      added = layer.Add(nullptr, {});
    }
    if (!added) return false;
  }
  return layer.FillIndex() && RegisterLayer(database, "links", "MULTILINESTRING", layer.Bounds());
}

// The GeoPackage's tables filled in one transaction. Nothing of it goes to
// a journal or a temporary file, from the first write on: the file is new
// and takes its place only once complete, so a failure has nothing to roll
// back.
bool Build(sqlite3* database, const NetworkModel& network) {
  const std::string settings =
      "PRAGMA journal_mode = OFF; PRAGMA temp_store = MEMORY; PRAGMA page_size = " + std::to_string(kPageSize) +
      "; PRAGMA application_id = " + std::to_string(kApplicationId) +
      "; PRAGMA user_version = " + std::to_string(kUserVersion) + ";";
  return Execute(database, settings) && Execute(database, "BEGIN;") && Execute(database, std::string(kSchema)) &&
         Execute(database, CreateTable("stations", "POINT", kStationFields)) &&
         Execute(database, CreateTable("links", "MULTILINESTRING", kLinkFields)) &&
         Execute(database,
                 "CREATE VIRTUAL TABLE \"rtree_stations_geom\" USING rtree(id, minx, maxx, miny, maxy);"
                 "CREATE VIRTUAL TABLE \"rtree_links_geom\" USING rtree(id, minx, maxx, miny, maxy);") &&
         WriteStations(database, network) && WriteLinks(database, network) &&
         Execute(database, ForTable(kIndexTriggers, "stations")) &&
         Execute(database, ForTable(kIndexTriggers, "links")) && Execute(database, "COMMIT;");
}

// Closes the database and returns `built`; where it was not built, errno
// tells why: `systemError`, or else SQLite's reason, taken before the close,
// which may call the system again.
bool Closed(sqlite3* database, bool built, int systemError) {
  const int error = built ? 0 : systemError != 0 ? systemError : FailureOf(database);
  const bool closed = sqlite3_close(database) == SQLITE_OK;
  errno = error;
  return built && closed;
}

}  // namespace

bool WriteGeoPackage(const NetworkModel& network, int fd) {
  sqlite3* database = nullptr;
  const bool built = OpenDatabaseOnDescriptor(fd, &database) == SQLITE_OK && Build(database, network);
  return Closed(database, built, DescriptorFailure());
}

bool WriteGeoPackageInOrder(const NetworkModel& network, const PictureSink& sink) {
  sqlite3* database = nullptr;
  sqlite3_int64 largest = kLargestFile;
  sqlite3_int64 size = 0;
  const unsigned char* bytes = nullptr;
  const bool built =
      sqlite3_open_v2(kMemoryFile, &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) ==
          SQLITE_OK &&
      sqlite3_file_control(database, "main", SQLITE_FCNTL_SIZE_LIMIT, &largest) == SQLITE_OK &&
      Build(database, network) &&
      (bytes = sqlite3_serialize(database, "main", &size, SQLITE_SERIALIZE_NOCOPY)) != nullptr;
  if (built)
    for (sqlite3_int64 at = 0; at < size; at += kPiece)
      sink({reinterpret_cast<const char*>(bytes) + at, static_cast<std::size_t>(std::min(kPiece, size - at))});
  return Closed(database, built, 0);
}
