// velmap's writers for maps, GIS and Graphviz on an arbitrary map file, read
// as velmap reads it (faulty lines left out). The GeoJSON is valid JSON: a
// FeatureCollection of one feature a station, then one a link, each placed
// station a Point at its square's centre and each link between placed
// stations a LineString (two, cut at the antimeridian, where the shorter way
// crosses it), the others without geometry, with their texts intact and
// their numbers of the value the line writes. The KML is well-formed XML: a
// folder of one placemark a station and one of one placemark a link, the
// same geometries, every style they name defined. The GeoPackage, read back
// through SQLite, has its header, one row a station and one a link with the
// same geometries in the standard's binary form, the same texts and values,
// and a box in the spatial index around each geometry. The DOT parses as
// Graphviz reads it: one node a station and one edge a link, with the texts
// of the SVG picture's tooltips.
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "dot_parser.hpp"
#include "dot_writer.hpp"
#include "fuzz_check.hpp"
#include "geojson_writer.hpp"
#include "gpkg_writer.hpp"
#include "json_parser.hpp"
#include "kml_writer.hpp"
#include "map_number.hpp"
#include "map_reading.hpp"
#include "network_model.hpp"
#include "picture_layout.hpp"
#include "picture_texts.hpp"
#include "xml_parser.hpp"
#include "xml_text.hpp"

namespace {

using PictureFormats::JsonValue;
using PictureFormats::XmlElement;

// Squares' centres are written with six decimals.
bool Near(double degrees, double expected) { return std::fabs(degrees - expected) <= 0.5e-6 + 1e-12; }

// The map file's name: a memory file, opened anew by its name in /proc.
std::string MapFileHolding(std::string_view bytes) {
  // One descriptor serves the whole process, so each run hands out the same name and overwrites
  // the map of the run before. A caller must be done with the old map before it calls again.
  static const int kFile = ::memfd_create("velmap-fuzz-map", 0);
  FUZZ_CHECK(kFile >= 0);
  // The file is emptied first because pwrite replaces bytes but does not shorten a file: a map of
  // 40 bytes after one of 100 would keep 60 old bytes at its end.
  FUZZ_CHECK(::ftruncate(kFile, 0) == 0);
  FUZZ_CHECK(::pwrite(kFile, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  // Opening this name gives a fresh file description that starts at offset 0, so the reader does
  // not depend on where kFile's own offset stands.
  return "/proc/self/fd/" + std::to_string(kFile);
}

// Collects the parts a writer hands to its sink into one text. The sink refers to the local
// string, so `write` must use it only during the call and not keep it.
std::string Written(const auto& write) {
  std::string text;
  write([&text](std::string_view part) { text += part; });
  return text;
}

// Called for stations without an entry too, so it relies on Record being set for those as well.
std::string Callsign(const MapStation& station) { return std::string(station.Record->Callsign.View()); }

// The station's comment or locator as the GIS pictures give it; empty when it has none.
std::string Utf8Field(const MapStation& station, std::string_view field) {
  // Callers evaluate Record's fields before this test runs, so Record must be set even where there
  // is no entry. The conversion matters because the map holds code page bytes while the pictures
  // hold UTF-8.
  return HasEntry(station) ? Utf8FromCodePage(field) : "";
}

// A missing member ends the run, so a writer must write null for an absent value and may not leave
// the member out. The reference points into `object`, which has to outlive it.
const JsonValue& Member(const JsonValue& object, std::string_view name) {
  FUZZ_CHECK(object.Kind == JsonValue::Kind::Object);
  const JsonValue* member = object.Member(name);
  FUZZ_CHECK(member != nullptr);
  return *member;
}

// Requires a JSON string: a null or a number under this name fails here and is not read as an
// empty text.
const std::string& JsonText(const JsonValue& object, std::string_view name) {
  const JsonValue& value = Member(object, name);
  FUZZ_CHECK(value.Kind == JsonValue::Kind::String);
  return value.Text;
}

// A text, or null when it is empty.
void CheckJsonTextOrNull(const JsonValue& object, std::string_view name, const std::string& expected) {
  const JsonValue& value = Member(object, name);
  // The macro's do-while makes it a single statement, which is why it can stand between if and
  // else without braces.
  if (expected.empty())
    FUZZ_CHECK(value.Kind == JsonValue::Kind::Null);
  else
    FUZZ_CHECK(value.Kind == JsonValue::Kind::String && value.Text == expected);
}

// The value of the number as the map file writes it, rounded once; none for an empty field.
std::optional<double> WrittenValue(std::string_view written) {
  // An empty field is told apart from a written 0: the first gives no value and must come out as
  // null, the second must come out as the number 0.
  if (written.empty()) return std::nullopt;
  const std::optional<double> value = MapNumberValue(written);
  FUZZ_CHECK(value.has_value());  // a sound line's
  return value;
}

// The numbers must be equal as doubles, without the tolerance that positions get. A writer that
// shortens or rounds a frequency differently from MapNumberValue fails here.
void CheckJsonNumber(const JsonValue& object, std::string_view name, std::string_view written) {
  const JsonValue& value = Member(object, name);
  const std::optional<double> expected = WrittenValue(written);
  if (!expected)
    FUZZ_CHECK(value.Kind == JsonValue::Kind::Null);
  else
    FUZZ_CHECK(value.Kind == JsonValue::Kind::Number && value.Number == *expected);
}

// The station's line, or that of its faulty line that was left out; 0 for none.
std::int32_t LineOf(const MapStation& station) {
  // An entry's own line comes first; the line of a left-out faulty one counts only for a station
  // without an entry. The callers take 0 to mean that no line number may be written.
  if (HasEntry(station)) return station.Record->LineNo;
  return station.Skipped != nullptr ? station.Skipped->Line : 0;
}

// The judgement as the link check gives it, told apart for a partner whose line was left out.
std::string ExpectedJudgement(const NetworkModel& network, const MapLink& link) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a verdict is added. Until it is handled, the empty text returned below matches no
  // judgement listed here.
  switch (link.Verdict) {
    case LinkVerdict::Mutual: return "mutual";
    case LinkVerdict::OneSided: return "one-sided";
    case LinkVerdict::Mistyped: return "mistyped";
    case LinkVerdict::PartnerHasNoEntry:
      // One verdict becomes two words: a partner whose line was present but faulty is
      // "faulty-line", one with no line at all is "no-entry".
      return network.Stations[link.To].Skipped != nullptr ? "faulty-line" : "no-entry";
  }
  return "";
}

// [lon, lat], each with at most six decimals and no exponent.
void CheckJsonPosition(const JsonValue& position, GeoPosition expected) {
  FUZZ_CHECK(position.Kind == JsonValue::Kind::Array && position.Items.size() == 2);
  for (const JsonValue& number : position.Items) {
    FUZZ_CHECK(number.Kind == JsonValue::Kind::Number);
    // Text holds the number as it was spelled, which is what lets the form be checked as well as
    // the value.
    FUZZ_CHECK(number.Text.find_first_of("eE") == std::string::npos);
    const std::size_t point = number.Text.find('.');
    // Counts the digits behind the point: in "13.020833" the size is 9 and the point is at 2, so 9
    // - 2 - 1 = 6 digits, which just passes. A whole number has no point and passes too.
    FUZZ_CHECK(point == std::string::npos || number.Text.size() - point - 1 <= 6);
  }
  // The order is swapped between the two sides: the JSON array has longitude first, while
  // GeoPosition is built with latitude first.
  FUZZ_CHECK(Near(position.Items[0].Number, expected.Longitude));
  FUZZ_CHECK(Near(position.Items[1].Number, expected.Latitude));
}

// `type` is looked at only when a geometry must be present. Otherwise the geometry has to be an
// explicit null, and the reference returned is to that null, so a caller must not ask it for
// coordinates.
const JsonValue& JsonGeometry(const JsonValue& feature, std::string_view type, bool present) {
  FUZZ_CHECK(JsonText(feature, "type") == "Feature");
  const JsonValue& geometry = Member(feature, "geometry");
  if (!present) {
    FUZZ_CHECK(geometry.Kind == JsonValue::Kind::Null);
  } else {
    FUZZ_CHECK(JsonText(geometry, "type") == type);
  }
  return geometry;
}

// The direction counts: a line written from `to` to `from` fails, even though it would look the
// same on a map.
void CheckJsonLine(const JsonValue& ends, GeoPosition from, GeoPosition to) {
  FUZZ_CHECK(ends.Kind == JsonValue::Kind::Array && ends.Items.size() == 2);
  CheckJsonPosition(ends.Items[0], from);
  CheckJsonPosition(ends.Items[1], to);
}

// Two lines that meet at the antimeridian: from `from` to the cut on its
// side, and from the cut on the other side, at the same latitude, to `to`.
void CheckJsonCutLine(const JsonValue& parts, GeoPosition from, GeoPosition to) {
  FUZZ_CHECK(parts.Kind == JsonValue::Kind::Array && parts.Items.size() == 2);
  // The second point of the first part is needed before CheckJsonLine has tested that part's size.
  // With at(), a part that is too short throws, where plain indexing would read past the end.
  const JsonValue& cut = parts.Items[0].Items.at(1);
  FUZZ_CHECK(cut.Kind == JsonValue::Kind::Array && cut.Items.size() == 2);
  // The side follows the sign of the starting longitude: from 179 to -179 the first part ends at
  // 180 and the second begins at -180. The latitude is taken from the output itself, so it is
  // bounded below and not worked out again.
  const GeoPosition fromSide{cut.Items[1].Number, from.Longitude < 0 ? -180.0 : 180.0};
  const GeoPosition toSide{fromSide.Latitude, -fromSide.Longitude};
  // The written latitude is rounded to six decimals and can land just outside the range of the two
  // ends, hence the margin of 1e-6.
  FUZZ_CHECK(fromSide.Latitude >= std::min(from.Latitude, to.Latitude) - 1e-6);
  FUZZ_CHECK(fromSide.Latitude <= std::max(from.Latitude, to.Latitude) + 1e-6);
  CheckJsonLine(parts.Items[0], from, fromSide);
  CheckJsonLine(parts.Items[1], toSide, to);
}

void CheckGeoJson(const NetworkModel& network, std::string_view text) {
  const std::optional<JsonValue> document = PictureFormats::ParseJson(text);
  FUZZ_CHECK(document.has_value());
  FUZZ_CHECK(JsonText(*document, "type") == "FeatureCollection");
  const JsonValue& features = Member(*document, "features");
  FUZZ_CHECK(features.Kind == JsonValue::Kind::Array);
  // Both loops below index Items by position, stations from 0 and links from Stations.size() on.
  // This check keeps those indexes in range.
  FUZZ_CHECK(features.Items.size() == network.Stations.size() + network.Links.size());

  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    const MapStation& station = network.Stations[i];
    const JsonValue& feature = features.Items[i];
    const JsonValue& geometry = JsonGeometry(feature, "Point", station.Position.has_value());
    if (station.Position) CheckJsonPosition(Member(geometry, "coordinates"), *station.Position);
    const JsonValue& properties = Member(feature, "properties");
    FUZZ_CHECK(JsonText(properties, "feature") == "station");
    FUZZ_CHECK(JsonText(properties, "callsign") == Callsign(station));
    CheckJsonTextOrNull(properties, "locator", Utf8Field(station, station.Record->Locator.View()));
    CheckJsonTextOrNull(properties, "comment", Utf8Field(station, station.Record->Comment));
    CheckJsonNumber(properties, "frequency", station.Written.Frequency);
    CheckJsonNumber(properties, "radius", station.Written.Radius);
    const JsonValue& line = Member(properties, "line");
    // LineOf's 0 counts as false here, so a station without any line takes the else branch and
    // must have null.
    if (const std::int32_t number = LineOf(station))
      FUZZ_CHECK(line.Kind == JsonValue::Kind::Number && line.Number == number);
    else
      FUZZ_CHECK(line.Kind == JsonValue::Kind::Null);
    if (station.Skipped != nullptr)
      CheckJsonTextOrNull(properties, "fault", Utf8FromCodePage(station.Skipped->Fault));
    else
      FUZZ_CHECK(Member(properties, "fault").Kind == JsonValue::Kind::Null);
  }
  for (std::size_t i = 0; i < network.Links.size(); ++i) {
    const MapLink& link = network.Links[i];
    const MapStation& from = network.Stations[link.From];
    const MapStation& to = network.Stations[link.To];
    const JsonValue& feature = features.Items[network.Stations.size() + i];
    if (from.Position && to.Position) {
      // A difference over 180 degrees means that the shorter way crosses the antimeridian: 170 and
      // -170 differ by 340, so that link is cut. Exactly 180 stays one line. The KML and
      // GeoPackage checks use the same limit.
      if (std::fabs(to.Position->Longitude - from.Position->Longitude) <= 180)
        CheckJsonLine(Member(JsonGeometry(feature, "LineString", true), "coordinates"), *from.Position, *to.Position);
      else
        CheckJsonCutLine(Member(JsonGeometry(feature, "MultiLineString", true), "coordinates"), *from.Position,
                         *to.Position);
    } else {
      // With `present` false the type is not read, so it is left empty. The call is made for its
      // check that the geometry is null.
      JsonGeometry(feature, "", false);
    }
    const JsonValue& properties = Member(feature, "properties");
    FUZZ_CHECK(JsonText(properties, "feature") == "link");
    FUZZ_CHECK(JsonText(properties, "from") == Callsign(from));
    FUZZ_CHECK(JsonText(properties, "to") == Callsign(to));
    FUZZ_CHECK(JsonText(properties, "judgement") == ExpectedJudgement(network, link));
  }
}

// Both a missing and a repeated child fail. The reference points into the parsed tree, so the tree
// must stay alive while it is used.
const XmlElement& OnlyChild(const XmlElement& element, std::string_view name) {
  const std::vector<const XmlElement*> children = element.Children(name);
  FUZZ_CHECK(children.size() == 1);
  return *children[0];
}

// The "lon,lat" positions of a coordinates element, separated by blanks.
void CheckKmlPositions(const XmlElement& geometry, const std::vector<GeoPosition>& expected) {
  // This is a view of the element's text, so cutting pieces off its front leaves the parsed tree
  // unchanged.
  std::string_view text = OnlyChild(geometry, "coordinates").Text;
  for (const GeoPosition& position : expected) {
    const std::size_t end = std::min(text.find(' '), text.size());
    // The copy gives strtod the closing zero byte that a view lacks. The first strtod stops at the
    // comma, the second starts right behind it.
    const std::string tuple(text.substr(0, end));
    const std::size_t comma = tuple.find(',');
    FUZZ_CHECK(comma != std::string::npos);
    FUZZ_CHECK(Near(std::strtod(tuple.c_str(), nullptr), position.Longitude));
    FUZZ_CHECK(Near(std::strtod(tuple.c_str() + comma + 1, nullptr), position.Latitude));
    // Drops the position and its blank: for "10,50 11,51" the end is 5 and 6 characters go. The
    // last position has no blank behind it, so the minimum stops the cut at the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  // Anything left over is a position too many, a third element in the pair or a trailing blank.
  FUZZ_CHECK(text.empty());
}

// The placemark's data of that name in the schema that `schemaUrl` names, or empty.
std::string KmlData(const XmlElement& placemark, std::string_view name, std::string_view schemaUrl) {
  // A field that is not there gives the same empty text as a field that is there but empty, so
  // callers comparing with an empty text accept both forms. The schema must match even if the
  // field is missing.
  const XmlElement& data = OnlyChild(OnlyChild(placemark, "ExtendedData"), "SchemaData");
  const std::string* schema = data.Attribute("schemaUrl");
  FUZZ_CHECK(schema != nullptr && *schema == schemaUrl);
  for (const XmlElement* field : data.Children("SimpleData")) {
    const std::string* fieldName = field->Attribute("name");
    FUZZ_CHECK(fieldName != nullptr);
    if (*fieldName == name) return field->Text;
  }
  return "";
}

// One line between the ends, following the ground.
void CheckKmlLine(const XmlElement& line, GeoPosition from, GeoPosition to) {
  FUZZ_CHECK(OnlyChild(line, "tessellate").Text == "1");
  CheckKmlPositions(line, {from, to});
}

void CheckKml(const NetworkModel& network, std::string_view text) {
  const std::optional<XmlElement> kml = PictureFormats::ParseXml(text);
  FUZZ_CHECK(kml.has_value());
  FUZZ_CHECK(kml->Name == "kml");
  const std::string* space = kml->Attribute("xmlns");
  FUZZ_CHECK(space != nullptr && *space == "http://www.opengis.net/kml/2.2");
  const XmlElement& document = OnlyChild(*kml, "Document");
  // The ids are kept with the "#" in front, the form in which styleUrl names them, so the
  // placemarks' texts can be looked up as they stand. A failed insert means that two styles share
  // an id.
  std::set<std::string> styles;
  for (const XmlElement* style : document.Children("Style")) {
    const std::string* id = style->Attribute("id");
    FUZZ_CHECK(id != nullptr && styles.insert("#" + *id).second);
  }
  const std::vector<const XmlElement*> folders = document.Children("Folder");
  // The folders are told apart by order alone: the first holds the stations, the second the links.
  FUZZ_CHECK(folders.size() == 2);
  const std::vector<const XmlElement*> stations = folders[0]->Children("Placemark");
  const std::vector<const XmlElement*> links = folders[1]->Children("Placemark");
  FUZZ_CHECK(stations.size() == network.Stations.size());
  FUZZ_CHECK(links.size() == network.Links.size());

  for (std::size_t i = 0; i < stations.size(); ++i) {
    const MapStation& station = network.Stations[i];
    const XmlElement& placemark = *stations[i];
    FUZZ_CHECK(OnlyChild(placemark, "name").Text == Callsign(station));
    FUZZ_CHECK(styles.contains(OnlyChild(placemark, "styleUrl").Text));
    FUZZ_CHECK(KmlData(placemark, "comment", "#station") == Utf8Field(station, station.Record->Comment));
    FUZZ_CHECK(KmlData(placemark, "locator", "#station") == Utf8Field(station, station.Record->Locator.View()));
    const std::string frequency = KmlData(placemark, "frequency", "#station");
    // Presence is compared first. The value check below then runs only for a written field, and
    // compares a double with an optional that must hold an equal one.
    FUZZ_CHECK(frequency.empty() == station.Written.Frequency.empty());
    if (!frequency.empty())
      FUZZ_CHECK(std::strtod(frequency.c_str(), nullptr) == WrittenValue(station.Written.Frequency));
    FUZZ_CHECK(placemark.Children("Point").size() == (station.Position ? 1u : 0u));
    if (station.Position) CheckKmlPositions(OnlyChild(placemark, "Point"), {*station.Position});
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    const MapLink& link = network.Links[i];
    const MapStation& from = network.Stations[link.From];
    const MapStation& to = network.Stations[link.To];
    const XmlElement& placemark = *links[i];
    FUZZ_CHECK(styles.contains(OnlyChild(placemark, "styleUrl").Text));
    FUZZ_CHECK(KmlData(placemark, "from", "#link") == Callsign(from));
    FUZZ_CHECK(KmlData(placemark, "to", "#link") == Callsign(to));
    FUZZ_CHECK(KmlData(placemark, "judgement", "#link") == ExpectedJudgement(network, link));
    const bool placed = from.Position && to.Position;
    // `placed` has to come first: it keeps the positions from being read when one of the stations
    // has none.
    const bool cut = placed && std::fabs(to.Position->Longitude - from.Position->Longitude) > 180;
    // With the next check, this allows one geometry at most: a LineString for an uncut link, a
    // MultiGeometry for a cut one, and neither when an end has no position.
    FUZZ_CHECK(placemark.Children("LineString").size() == (placed && !cut ? 1u : 0u));
    FUZZ_CHECK(placemark.Children("MultiGeometry").size() == (cut ? 1u : 0u));
    if (placed && !cut) CheckKmlLine(OnlyChild(placemark, "LineString"), *from.Position, *to.Position);
    if (cut) {
      // As in the GeoJSON: to the cut on the side of `from`, then from the other side.
      const std::vector<const XmlElement*> parts = OnlyChild(placemark, "MultiGeometry").Children("LineString");
      FUZZ_CHECK(parts.size() == 2);
      const std::string_view coordinates = OnlyChild(*parts[0], "coordinates").Text;
      // Takes what follows the last comma as the cut's latitude: "179.5,50 180,50.5" gives 50.5.
      // The second part must then begin at this latitude on the other side.
      const double latitude = std::strtod(std::string(coordinates.substr(coordinates.rfind(',') + 1)).c_str(), nullptr);
      const double side = from.Position->Longitude < 0 ? -180.0 : 180.0;
      CheckKmlLine(*parts[0], *from.Position, {latitude, side});
      CheckKmlLine(*parts[1], {latitude, -side}, *to.Position);
    }
  }
}

// Reads a GeoPackage blob's little-endian values in order, never past its end.
class BlobReader {
 public:
  // The reader does not own the bytes. For a SQLite column they last only until the statement is
  // stepped or finalized, so a blob must be read to its end before the next row.
  BlobReader(const void* data, int size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  template <typename Value>
  Value Next() {
    // The bounds are tested before the copy, so a blob that is too short fails as a property and
    // is not read beyond its end.
    FUZZ_CHECK(at_ + static_cast<int>(sizeof(Value)) <= size_);
    Value value;
    // Values in a blob need not be aligned, so they are copied and not read through a cast
    // pointer. The bytes are taken in the machine's own order, so the check works only on a
    // little-endian machine.
    std::memcpy(&value, data_ + at_, sizeof value);
    at_ += static_cast<int>(sizeof value);
    return value;
  }
  GeoPosition NextPosition() {
    // Longitude comes first in the blob but second in GeoPosition, so it is read into a variable
    // beforehand. Reading both inside the braces would swap them.
    const double longitude = Next<double>();
    return {Next<double>(), longitude};
  }
  // The byte order mark (little-endian) and the geometry type of a WKB geometry.
  void ExpectWkb(std::uint32_t type) {
    FUZZ_CHECK(Next<std::uint8_t>() == 1);
    FUZZ_CHECK(Next<std::uint32_t>() == type);
  }
  // Asked after the last value is read, it catches surplus bytes behind the geometry.
  bool AtEnd() const { return at_ == size_; }

 private:
  const unsigned char* data_;
  int size_;
  int at_ = 0;
};

// "GP", version 0, little-endian, the envelope kind, WGS 84.
void ExpectGeoPackageHeader(BlobReader& blob, int envelopeKind) {
  FUZZ_CHECK(blob.Next<char>() == 'G' && blob.Next<char>() == 'P');
  FUZZ_CHECK(blob.Next<std::uint8_t>() == 0);
  // Bit 0 marks little-endian and the envelope kind sits above it: kind 0 gives 1 for a blob
  // without a box, kind 1 gives 3 for one with a box.
  FUZZ_CHECK(blob.Next<std::uint8_t>() == (envelopeKind << 1 | 1));
  FUZZ_CHECK(blob.Next<std::int32_t>() == 4326);
}

// Owns a prepared statement and steps through its rows; the destructor finalizes it. A copy would
// finalize the same statement twice, so it is passed by reference. It must be gone before
// sqlite3_close, which refuses to close while a statement is open. The column readers are valid
// only after Next has returned true.
struct SqliteRows {
  sqlite3_stmt* Statement = nullptr;
  SqliteRows(sqlite3* database, const char* sql) {
    FUZZ_CHECK(sqlite3_prepare_v2(database, sql, -1, &Statement, nullptr) == SQLITE_OK);
  }
  ~SqliteRows() { sqlite3_finalize(Statement); }
  bool Next() {
    const int status = sqlite3_step(Statement);
    // Any other status, such as a report of a damaged database, is a failure and not the end of
    // the rows.
    FUZZ_CHECK(status == SQLITE_ROW || status == SQLITE_DONE);
    return status == SQLITE_ROW;
  }
  bool IsNull(int column) const { return sqlite3_column_type(Statement, column) == SQLITE_NULL; }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, column));
    // NULL and an empty text both come back as "", so callers that care ask IsNull as well. The
    // length is asked after the text, as SQLite wants it, and keeps zero bytes inside the text.
    return text == nullptr ? "" : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(Statement, column)));
  }
  BlobReader Blob(int column) const {
    FUZZ_CHECK(sqlite3_column_type(Statement, column) == SQLITE_BLOB);
    return {sqlite3_column_blob(Statement, column), sqlite3_column_bytes(Statement, column)};
  }
};

std::int64_t SingleNumber(sqlite3* database, const char* sql) {
  SqliteRows rows(database, sql);
  FUZZ_CHECK(rows.Next());
  // The number is copied out before `rows` is destroyed and its statement finalized.
  return sqlite3_column_int64(rows.Statement, 0);
}

// A null for an empty field, else the value as the map file writes it.
void CheckSqliteNumber(const SqliteRows& rows, int column, std::string_view written) {
  const std::optional<double> expected = WrittenValue(written);
  // SQLite reads a NULL as 0.0, so the null test is what separates an empty field from a written
  // 0. It also comes before the value is fetched, since a conversion can make the column's type
  // unreliable.
  FUZZ_CHECK(rows.IsNull(column) == !expected);
  if (expected) FUZZ_CHECK(sqlite3_column_double(rows.Statement, column) == *expected);
}

// The box of each placed station in the spatial index holds it (the index
// keeps single precision, rounded outwards).
void CheckStationBoxes(sqlite3* database, const NetworkModel& network) {
  SqliteRows boxes(database, "SELECT id, minx, maxx, miny, maxy FROM rtree_stations_geom ORDER BY id");
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    // Stations without a position have no box, yet their numbers stay taken: with the first and
    // third stations placed, the ids are 1 and 3.
    if (!network.Stations[i].Position) continue;
    const GeoPosition at = *network.Stations[i].Position;
    FUZZ_CHECK(boxes.Next());
    FUZZ_CHECK(sqlite3_column_int64(boxes.Statement, 0) == static_cast<std::int64_t>(i + 1));
    FUZZ_CHECK(sqlite3_column_double(boxes.Statement, 1) <= at.Longitude);
    FUZZ_CHECK(sqlite3_column_double(boxes.Statement, 2) >= at.Longitude);
    FUZZ_CHECK(sqlite3_column_double(boxes.Statement, 3) <= at.Latitude);
    FUZZ_CHECK(sqlite3_column_double(boxes.Statement, 4) >= at.Latitude);
  }
  // A further row would be a box for a station that has no position, or a second one for a station
  // already seen.
  FUZZ_CHECK(!boxes.Next());
  // For the links only the number of boxes is compared here, one for each link with both ends
  // placed.
  FUZZ_CHECK(
      SingleNumber(database, "SELECT COUNT(*) FROM rtree_links_geom") ==
      static_cast<std::int64_t>(std::count_if(network.Links.begin(), network.Links.end(), [&](const MapLink& link) {
        return network.Stations[link.From].Position && network.Stations[link.To].Position;
      })));
}

// Walks the rows and network.Stations side by side, so it relies on the fid order being the order
// of the network. A missing row fails inside the loop, a surplus one after it.
void CheckGeoPackageStations(sqlite3* database, const NetworkModel& network) {
  SqliteRows rows(database,
                  "SELECT geom, callsign, locator, comment, frequency, radius, line, fault FROM stations ORDER BY fid");
  for (const MapStation& station : network.Stations) {
    FUZZ_CHECK(rows.Next());
    FUZZ_CHECK(rows.IsNull(0) == !station.Position);
    if (station.Position) {
      BlobReader blob = rows.Blob(0);
      ExpectGeoPackageHeader(blob, 0);
      // Type 1 is a WKB point. The header before it is of envelope kind 0, so the position follows
      // without a box.
      blob.ExpectWkb(1);
      const GeoPosition at = blob.NextPosition();
      // The blob holds the doubles themselves and not six decimals, so equality is exact here,
      // where the text formats use Near.
      FUZZ_CHECK(at.Longitude == station.Position->Longitude && at.Latitude == station.Position->Latitude);
      FUZZ_CHECK(blob.AtEnd());
    }
    FUZZ_CHECK(rows.Text(1) == Callsign(station));
    const std::string locator = Utf8Field(station, station.Record->Locator.View());
    const std::string comment = Utf8Field(station, station.Record->Comment);
    FUZZ_CHECK(rows.IsNull(2) == locator.empty() && rows.Text(2) == locator);
    FUZZ_CHECK(rows.IsNull(3) == comment.empty() && rows.Text(3) == comment);
    CheckSqliteNumber(rows, 4, station.Written.Frequency);
    CheckSqliteNumber(rows, 5, station.Written.Radius);
    const std::int32_t line = LineOf(station);
    // SQLite gives 0 for a NULL number, the same 0 that LineOf gives for no line, so the second
    // comparison holds for the null case as well.
    FUZZ_CHECK(rows.IsNull(6) == (line == 0) && sqlite3_column_int64(rows.Statement, 6) == line);
    FUZZ_CHECK(rows.IsNull(7) == (HasEntry(station) || station.Skipped == nullptr));
  }
  FUZZ_CHECK(!rows.Next());
}

void CheckGeoPackageLinks(sqlite3* database, const NetworkModel& network) {
  // The names from and to are SQL keywords and have to be quoted to be read as columns.
  SqliteRows rows(database, "SELECT geom, \"from\", \"to\", judgement FROM links ORDER BY fid");
  for (const MapLink& link : network.Links) {
    FUZZ_CHECK(rows.Next());
    const MapStation& from = network.Stations[link.From];
    const MapStation& to = network.Stations[link.To];
    FUZZ_CHECK(rows.Text(1) == Callsign(from) && rows.Text(2) == Callsign(to));
    FUZZ_CHECK(rows.Text(3) == ExpectedJudgement(network, link));
    FUZZ_CHECK(rows.IsNull(0) == !(from.Position && to.Position));
    // Past this line both positions exist, which the code below needs when it reads them.
    if (rows.IsNull(0)) continue;
    BlobReader blob = rows.Blob(0);
    ExpectGeoPackageHeader(blob, 1);
    // The envelope is stored as both x values and then both y values, not as two corners, so the
    // order of these reads matters.
    const double minX = blob.Next<double>(), maxX = blob.Next<double>();
    const double minY = blob.Next<double>(), maxY = blob.Next<double>();
    // Type 5 is a MultiLineString. It is expected for uncut links too, then with a single part,
    // unlike the GeoJSON, where such a link is a plain LineString.
    blob.ExpectWkb(5);
    const bool cut = std::fabs(to.Position->Longitude - from.Position->Longitude) > 180;
    FUZZ_CHECK(blob.Next<std::uint32_t>() == (cut ? 2u : 1u));
    // Holds two points for an uncut link and four for a cut one: the start, the cut on its side,
    // the cut on the other side, and the end. The front and back are therefore the stations in
    // both cases.
    std::vector<GeoPosition> points;
    for (int part = 0; part < (cut ? 2 : 1); ++part) {
      blob.ExpectWkb(2);
      FUZZ_CHECK(blob.Next<std::uint32_t>() == 2);
      points.push_back(blob.NextPosition());
      points.push_back(blob.NextPosition());
    }
    FUZZ_CHECK(blob.AtEnd());
    FUZZ_CHECK(points.front().Longitude == from.Position->Longitude &&
               points.front().Latitude == from.Position->Latitude);
    FUZZ_CHECK(points.back().Longitude == to.Position->Longitude && points.back().Latitude == to.Position->Latitude);
    if (cut) {
      const double side = from.Position->Longitude < 0 ? -180.0 : 180.0;
      FUZZ_CHECK(points[1].Longitude == side && points[2].Longitude == -side &&
                 points[1].Latitude == points[2].Latitude);
    }
    // The box must hold the cut points as well, so for a cut link it has to reach from -180 to
    // 180.
    for (const GeoPosition& point : points) {
      FUZZ_CHECK(minX <= point.Longitude && point.Longitude <= maxX);
      FUZZ_CHECK(minY <= point.Latitude && point.Latitude <= maxY);
    }
  }
  FUZZ_CHECK(!rows.Next());
}

// The file as the writer left it in a memory file, its bytes opened in
// place as a database.
void CheckGeoPackage(const NetworkModel& network) {
  static const int kFile = ::memfd_create("velmap-fuzz-gpkg", 0);
  FUZZ_CHECK(kFile >= 0);
  FUZZ_CHECK(::ftruncate(kFile, 0) == 0);
  FUZZ_CHECK(WriteGeoPackage(network, kFile));
  // Seeking to the end gives the file's size. The offset this moves does not matter to pread,
  // which is told to start at 0.
  std::string bytes(static_cast<std::size_t>(::lseek(kFile, 0, SEEK_END)), '\0');
  FUZZ_CHECK(::pread(kFile, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  sqlite3* database = nullptr;
  FUZZ_CHECK(sqlite3_open_v2(":memory:", &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
  // SQLite works on the buffer of `bytes` itself and is not asked to free it. The string must
  // therefore stay unchanged and alive until the database is closed at the end of this function.
  FUZZ_CHECK(sqlite3_deserialize(database, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                                 static_cast<sqlite3_int64>(bytes.size()), static_cast<sqlite3_int64>(bytes.size()),
                                 SQLITE_DESERIALIZE_READONLY) == SQLITE_OK);
  FUZZ_CHECK(SingleNumber(database, "PRAGMA application_id") == 0x47504B47);
  FUZZ_CHECK(SingleNumber(database, "PRAGMA user_version") == 10300);
  CheckGeoPackageStations(database, network);
  CheckGeoPackageLinks(database, network);
  CheckStationBoxes(database, network);
  // Closing succeeds only when the statements are finalized, so this also confirms that the checks
  // above left none open.
  FUZZ_CHECK(sqlite3_close(database) == SQLITE_OK);
}

// Gives the label as it would be shown, with its escapes undone, so that it can be compared with
// plain text. A missing attribute or a label that cannot be unescaped fails.
std::string DotLabel(const PictureFormats::DotAttributes& attributes, std::string_view name) {
  const std::string* value = PictureFormats::FindAttribute(attributes, name);
  FUZZ_CHECK(value != nullptr);
  const std::optional<std::string> label = PictureFormats::UnescapeLabel(*value);
  FUZZ_CHECK(label.has_value());
  return *label;
}

void CheckDot(const NetworkModel& network, std::string_view text) {
  const std::optional<PictureFormats::DotGraph> graph = PictureFormats::ParseDot(text);
  // The links are written as edges of an undirected graph; the edge checks below still expect From
  // and To in the order of the link.
  FUZZ_CHECK(graph.has_value() && !graph->Directed);
  FUZZ_CHECK(graph->Nodes.size() == network.Stations.size());
  FUZZ_CHECK(graph->Edges.size() == network.Links.size());
  for (std::size_t i = 0; i < network.Stations.size(); ++i) {
    const PictureFormats::DotNode& node = graph->Nodes[i];
    FUZZ_CHECK(node.Id == Callsign(network.Stations[i]));
    FUZZ_CHECK(DotLabel(node.Attributes, "xlabel") == node.Id);
    // The expected text comes from DescribeStation itself, so this checks that the text survives
    // quoting and escaping, not that its wording is right.
    FUZZ_CHECK(DotLabel(node.Attributes, "tooltip") == DescribeStation(network.Stations[i]));
  }
  for (std::size_t i = 0; i < network.Links.size(); ++i) {
    const MapLink& link = network.Links[i];
    const PictureFormats::DotEdge& edge = graph->Edges[i];
    FUZZ_CHECK(edge.From == Callsign(network.Stations[link.From]));
    FUZZ_CHECK(edge.To == Callsign(network.Stations[link.To]));
    FUZZ_CHECK(DotLabel(edge.Attributes, "tooltip") == DescribeLink(network, link));
  }
}

}  // namespace

// Writes the input to the memory file, reads it as a map and builds one network. Each of the four
// writers is then run on that network and its output parsed and compared with it, so the network
// is the common reference for all checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string mapName = MapFileHolding({reinterpret_cast<const char*>(data), size});
  MapReading reading;
  // Reading must succeed for any bytes whatever, since faulty lines are left out and do not make
  // the map unreadable.
  FUZZ_CHECK(ReadMap(mapName, reading));
  const NetworkModel network = BuildNetwork(reading.Index, reading.Facts);
  CheckGeoJson(network, Written([&](const PictureSink& sink) { WriteGeoJson(network, sink); }));
  CheckKml(network, Written([&](const PictureSink& sink) { WriteKml(network, mapName, sink); }));
  CheckGeoPackage(network);
  CheckDot(network, NetworkDot(network, LayOutPicture(network)));
  return 0;
}
