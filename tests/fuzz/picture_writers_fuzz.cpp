// velmap's writers for maps, GIS and Graphviz on an arbitrary map file, read
// as velmap reads it (faulty lines left out). The GeoJSON is valid JSON: a
// FeatureCollection of one feature a station, then one a link, each placed
// station a Point at its square's centre and each link between placed
// stations a LineString (two, cut at the antimeridian, where the shorter way
// crosses it), the others without geometry, with their texts intact. The KML is well-formed XML: a folder of one placemark a station and
// one of one placemark a link, the same geometries, every style they name
// defined. The DOT parses as Graphviz reads it: one node a station and one
// edge a link, with the texts of the SVG picture's tooltips.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "dot_parser.hpp"
#include "dot_writer.hpp"
#include "fuzz_check.hpp"
#include "geojson_writer.hpp"
#include "json_parser.hpp"
#include "kml_writer.hpp"
#include "map_reading.hpp"
#include "network_model.hpp"
#include "picture_layout.hpp"
#include "picture_texts.hpp"
#include "xml_parser.hpp"
#include "xml_text.hpp"

namespace {

using picture_formats::JsonValue;
using picture_formats::XmlElement;

// Squares' centres are written with six decimals.
bool Near(double degrees, double expected) { return std::fabs(degrees - expected) <= 0.5e-6 + 1e-12; }

// The map file's name: a memory file, opened anew by its name in /proc.
std::string MapFileHolding(std::string_view bytes) {
  static const int file = ::memfd_create("velmap-fuzz-map", 0);
  FUZZ_CHECK(file >= 0);
  FUZZ_CHECK(::ftruncate(file, 0) == 0);
  FUZZ_CHECK(::pwrite(file, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  return "/proc/self/fd/" + std::to_string(file);
}

std::string Written(const auto& write) {
  std::string text;
  write([&text](std::string_view part) { text += part; });
  return text;
}

std::string Callsign(const MapStation& station) { return std::string(station.record->Callsign.View()); }

// The station's comment or locator as the GIS pictures give it; empty when it has none.
std::string Utf8Field(const MapStation& station, std::string_view field) {
  return HasEntry(station) ? Utf8FromCodePage(field) : "";
}

const JsonValue& Member(const JsonValue& object, std::string_view name) {
  FUZZ_CHECK(object.kind == JsonValue::Kind::Object);
  const JsonValue* member = object.Member(name);
  FUZZ_CHECK(member != nullptr);
  return *member;
}

const std::string& JsonText(const JsonValue& object, std::string_view name) {
  const JsonValue& value = Member(object, name);
  FUZZ_CHECK(value.kind == JsonValue::Kind::String);
  return value.text;
}

// A text, or null when it is empty.
void CheckJsonTextOrNull(const JsonValue& object, std::string_view name, const std::string& expected) {
  const JsonValue& value = Member(object, name);
  if (expected.empty())
    FUZZ_CHECK(value.kind == JsonValue::Kind::Null);
  else
    FUZZ_CHECK(value.kind == JsonValue::Kind::String && value.text == expected);
}

// [lon, lat], each with at most six decimals and no exponent.
void CheckJsonPosition(const JsonValue& position, GeoPosition expected) {
  FUZZ_CHECK(position.kind == JsonValue::Kind::Array && position.items.size() == 2);
  for (const JsonValue& number : position.items) {
    FUZZ_CHECK(number.kind == JsonValue::Kind::Number);
    FUZZ_CHECK(number.text.find_first_of("eE") == std::string::npos);
    const std::size_t point = number.text.find('.');
    FUZZ_CHECK(point == std::string::npos || number.text.size() - point - 1 <= 6);
  }
  FUZZ_CHECK(Near(position.items[0].number, expected.longitude));
  FUZZ_CHECK(Near(position.items[1].number, expected.latitude));
}

const JsonValue& JsonGeometry(const JsonValue& feature, std::string_view type, bool present) {
  FUZZ_CHECK(JsonText(feature, "type") == "Feature");
  const JsonValue& geometry = Member(feature, "geometry");
  if (!present) {
    FUZZ_CHECK(geometry.kind == JsonValue::Kind::Null);
  } else {
    FUZZ_CHECK(JsonText(geometry, "type") == type);
  }
  return geometry;
}

void CheckJsonLine(const JsonValue& ends, GeoPosition from, GeoPosition to) {
  FUZZ_CHECK(ends.kind == JsonValue::Kind::Array && ends.items.size() == 2);
  CheckJsonPosition(ends.items[0], from);
  CheckJsonPosition(ends.items[1], to);
}

// Two lines that meet at the antimeridian: from `from` to the cut on its
// side, and from the cut on the other side, at the same latitude, to `to`.
void CheckJsonCutLine(const JsonValue& parts, GeoPosition from, GeoPosition to) {
  FUZZ_CHECK(parts.kind == JsonValue::Kind::Array && parts.items.size() == 2);
  const JsonValue& cut = parts.items[0].items.at(1);
  FUZZ_CHECK(cut.kind == JsonValue::Kind::Array && cut.items.size() == 2);
  const GeoPosition fromSide{cut.items[1].number, from.longitude < 0 ? -180.0 : 180.0};
  const GeoPosition toSide{fromSide.latitude, -fromSide.longitude};
  FUZZ_CHECK(fromSide.latitude >= std::min(from.latitude, to.latitude) - 1e-6);
  FUZZ_CHECK(fromSide.latitude <= std::max(from.latitude, to.latitude) + 1e-6);
  CheckJsonLine(parts.items[0], from, fromSide);
  CheckJsonLine(parts.items[1], toSide, to);
}

void CheckGeoJson(const NetworkModel& network, std::string_view text) {
  const std::optional<JsonValue> document = picture_formats::ParseJson(text);
  FUZZ_CHECK(document.has_value());
  FUZZ_CHECK(JsonText(*document, "type") == "FeatureCollection");
  const JsonValue& features = Member(*document, "features");
  FUZZ_CHECK(features.kind == JsonValue::Kind::Array);
  FUZZ_CHECK(features.items.size() == network.stations.size() + network.links.size());

  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const MapStation& station = network.stations[i];
    const JsonValue& feature = features.items[i];
    const JsonValue& geometry = JsonGeometry(feature, "Point", station.position.has_value());
    if (station.position) CheckJsonPosition(Member(geometry, "coordinates"), *station.position);
    const JsonValue& properties = Member(feature, "properties");
    FUZZ_CHECK(JsonText(properties, "feature") == "station");
    FUZZ_CHECK(JsonText(properties, "callsign") == Callsign(station));
    CheckJsonTextOrNull(properties, "locator", Utf8Field(station, station.record->Locator.View()));
    CheckJsonTextOrNull(properties, "comment", Utf8Field(station, station.record->Comment));
    const JsonValue& line = Member(properties, "line");
    if (HasEntry(station))
      FUZZ_CHECK(line.kind == JsonValue::Kind::Number && line.number == station.record->LineNo);
    else
      FUZZ_CHECK(line.kind == JsonValue::Kind::Null);
  }
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const MapLink& link = network.links[i];
    const MapStation& from = network.stations[link.from];
    const MapStation& to = network.stations[link.to];
    const JsonValue& feature = features.items[network.stations.size() + i];
    if (from.position && to.position) {
      if (std::fabs(to.position->longitude - from.position->longitude) <= 180)
        CheckJsonLine(Member(JsonGeometry(feature, "LineString", true), "coordinates"), *from.position, *to.position);
      else
        CheckJsonCutLine(Member(JsonGeometry(feature, "MultiLineString", true), "coordinates"), *from.position,
                         *to.position);
    } else {
      JsonGeometry(feature, "", false);
    }
    const JsonValue& properties = Member(feature, "properties");
    FUZZ_CHECK(JsonText(properties, "feature") == "link");
    FUZZ_CHECK(JsonText(properties, "from") == Callsign(from));
    FUZZ_CHECK(JsonText(properties, "to") == Callsign(to));
    const std::set<std::string> judgements = {"mutual", "one-sided", "mistyped", "no-entry"};
    FUZZ_CHECK(judgements.contains(JsonText(properties, "judgement")));
  }
}

const XmlElement& OnlyChild(const XmlElement& element, std::string_view name) {
  const std::vector<const XmlElement*> children = element.Children(name);
  FUZZ_CHECK(children.size() == 1);
  return *children[0];
}

// The "lon,lat" positions of a coordinates element, separated by blanks.
void CheckKmlPositions(const XmlElement& geometry, const std::vector<GeoPosition>& expected) {
  std::string_view text = OnlyChild(geometry, "coordinates").text;
  for (const GeoPosition& position : expected) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string tuple(text.substr(0, end));
    const std::size_t comma = tuple.find(',');
    FUZZ_CHECK(comma != std::string::npos);
    FUZZ_CHECK(Near(std::strtod(tuple.c_str(), nullptr), position.longitude));
    FUZZ_CHECK(Near(std::strtod(tuple.c_str() + comma + 1, nullptr), position.latitude));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  FUZZ_CHECK(text.empty());
}

// The placemark's extended data of that name, or empty.
std::string KmlData(const XmlElement& placemark, std::string_view name) {
  for (const XmlElement* data : OnlyChild(placemark, "ExtendedData").Children("Data")) {
    const std::string* dataName = data->Attribute("name");
    FUZZ_CHECK(dataName != nullptr);
    if (*dataName == name) return OnlyChild(*data, "value").text;
  }
  return "";
}

void CheckKml(const NetworkModel& network, std::string_view text) {
  const std::optional<XmlElement> kml = picture_formats::ParseXml(text);
  FUZZ_CHECK(kml.has_value());
  FUZZ_CHECK(kml->name == "kml");
  const std::string* space = kml->Attribute("xmlns");
  FUZZ_CHECK(space != nullptr && *space == "http://www.opengis.net/kml/2.2");
  const XmlElement& document = OnlyChild(*kml, "Document");
  std::set<std::string> styles;
  for (const XmlElement* style : document.Children("Style")) {
    const std::string* id = style->Attribute("id");
    FUZZ_CHECK(id != nullptr && styles.insert("#" + *id).second);
  }
  const std::vector<const XmlElement*> folders = document.Children("Folder");
  FUZZ_CHECK(folders.size() == 2);
  const std::vector<const XmlElement*> stations = folders[0]->Children("Placemark");
  const std::vector<const XmlElement*> links = folders[1]->Children("Placemark");
  FUZZ_CHECK(stations.size() == network.stations.size());
  FUZZ_CHECK(links.size() == network.links.size());

  for (std::size_t i = 0; i < stations.size(); ++i) {
    const MapStation& station = network.stations[i];
    const XmlElement& placemark = *stations[i];
    FUZZ_CHECK(OnlyChild(placemark, "name").text == Callsign(station));
    FUZZ_CHECK(styles.contains(OnlyChild(placemark, "styleUrl").text));
    FUZZ_CHECK(KmlData(placemark, "comment") == Utf8Field(station, station.record->Comment));
    FUZZ_CHECK(KmlData(placemark, "locator") == Utf8Field(station, station.record->Locator.View()));
    FUZZ_CHECK(placemark.Children("Point").size() == (station.position ? 1u : 0u));
    if (station.position) CheckKmlPositions(OnlyChild(placemark, "Point"), {*station.position});
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    const MapLink& link = network.links[i];
    const MapStation& from = network.stations[link.from];
    const MapStation& to = network.stations[link.to];
    const XmlElement& placemark = *links[i];
    FUZZ_CHECK(styles.contains(OnlyChild(placemark, "styleUrl").text));
    FUZZ_CHECK(KmlData(placemark, "from") == Callsign(from));
    FUZZ_CHECK(KmlData(placemark, "to") == Callsign(to));
    const bool placed = from.position && to.position;
    FUZZ_CHECK(placemark.Children("LineString").size() == (placed ? 1u : 0u));
    if (placed) CheckKmlPositions(OnlyChild(placemark, "LineString"), {*from.position, *to.position});
  }
}

std::string DotLabel(const picture_formats::DotAttributes& attributes, std::string_view name) {
  const std::string* value = picture_formats::FindAttribute(attributes, name);
  FUZZ_CHECK(value != nullptr);
  const std::optional<std::string> label = picture_formats::UnescapeLabel(*value);
  FUZZ_CHECK(label.has_value());
  return *label;
}

void CheckDot(const NetworkModel& network, std::string_view text) {
  const std::optional<picture_formats::DotGraph> graph = picture_formats::ParseDot(text);
  FUZZ_CHECK(graph.has_value() && !graph->directed);
  FUZZ_CHECK(graph->nodes.size() == network.stations.size());
  FUZZ_CHECK(graph->edges.size() == network.links.size());
  for (std::size_t i = 0; i < network.stations.size(); ++i) {
    const picture_formats::DotNode& node = graph->nodes[i];
    FUZZ_CHECK(node.id == Callsign(network.stations[i]));
    FUZZ_CHECK(DotLabel(node.attributes, "xlabel") == node.id);
    FUZZ_CHECK(DotLabel(node.attributes, "tooltip") == DescribeStation(network.stations[i]));
  }
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const MapLink& link = network.links[i];
    const picture_formats::DotEdge& edge = graph->edges[i];
    FUZZ_CHECK(edge.from == Callsign(network.stations[link.from]));
    FUZZ_CHECK(edge.to == Callsign(network.stations[link.to]));
    FUZZ_CHECK(DotLabel(edge.attributes, "tooltip") == DescribeLink(network, link));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string mapName = MapFileHolding({reinterpret_cast<const char*>(data), size});
  MapReading reading;
  FUZZ_CHECK(ReadMap(mapName, reading));
  const NetworkModel network = BuildNetwork(reading.index, reading.facts);
  CheckGeoJson(network, Written([&](const PictureSink& sink) { WriteGeoJson(network, sink); }));
  CheckKml(network, Written([&](const PictureSink& sink) { WriteKml(network, mapName, sink); }));
  CheckDot(network, NetworkDot(network, LayOutPicture(network)));
  return 0;
}
