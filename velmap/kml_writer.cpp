/*
 * Streams the network as one KML document to a sink, piece by piece, so that no more than one
 * placemark's text is held at a time after the head. WriteKml sends the styles and schemas first,
 * then a folder of stations and a folder of links. The helpers append to the caller's string,
 * except StartPlacemark, which begins it anew. Style ids and schema ids tie the pieces together
 * and have to match.
 */
#include "kml_writer.hpp"

#include "geo_features.hpp"
#include "xml_text.hpp"

namespace {

// The styles, their colours as KML writes them (alpha, blue, green, red)
// matching the SVG picture's.
constexpr std::string_view kStyles =
    "<Style id=\"station-type1\"><IconStyle><color>ffbf5f1f</color></IconStyle></Style>\n"
    "<Style id=\"station-type2\"><IconStyle><color>ff578b2e</color></IconStyle></Style>\n"
    "<Style id=\"station-type3\"><IconStyle><color>ffad448e</color></IconStyle></Style>\n"
    "<Style id=\"station-no-entry\"><IconStyle><color>ffffffff</color></IconStyle></Style>\n"
    "<Style id=\"station-faulty-line\"><IconStyle><color>ff5b18c2</color></IconStyle></Style>\n"
    "<Style id=\"link-mutual\"><LineStyle><color>ff85776b</color><width>2</width></LineStyle></Style>\n"
    "<Style id=\"link-one-sided\"><LineStyle><color>ff2827d6</color><width>2</width></LineStyle></Style>\n"
    "<Style id=\"link-mistyped\"><LineStyle><color>ff008cff</color><width>3</width></LineStyle></Style>\n"
    "<Style id=\"link-no-entry\"><LineStyle><color>ff999999</color><width>1</width></LineStyle></Style>\n"
    "<Style id=\"link-faulty-line\"><LineStyle><color>ff5b18c2</color><width>2</width></LineStyle></Style>\n";

// A new GeoField type needs a case here, or its values are declared as strings.
std::string_view KmlType(GeoField::Type type) {
  switch (type) {
    case GeoField::Type::Text: return "string";
    case GeoField::Type::Integer: return "int";
    case GeoField::Type::Real: return "double";
  }
  return "string";
}

// The typed fields of the placemarks' data, as a schema that `id` names.
template <std::size_t Count>
void AppendSchema(std::string& out, std::string_view id, const std::array<GeoField, Count>& fields) {
  // The id is what a placemark's schemaUrl points to: `station` here, `#station` there.
  out += "<Schema name=\"";
  out += id;
  out += "\" id=\"";
  out += id;
  out += "\">";
  for (const GeoField& field : fields) {
    out += "<SimpleField name=\"";
    out += field.Name;
    out += "\" type=\"";
    out += KmlType(field.ValueType);
    out += "\"/>";
  }
  out += "</Schema>\n";
}

std::string_view StationStyle(const MapStation& station) {
  // Record is read only past this line, for a station with an entry.
  if (!HasEntry(station)) return station.Skipped != nullptr ? "#station-faulty-line" : "#station-no-entry";
  switch (station.Record->StationType) {
    case 1: return "#station-type1";
    case 2: return "#station-type2";
    // Any type besides 1 and 2 gets the style of type 3.
    default: return "#station-type3";
  }
}

// "lon,lat", as KML orders a position.
void AppendCoordinates(std::string& out, GeoPosition position) {
  AppendDegrees(out, position.Longitude);
  out += ',';
  AppendDegrees(out, position.Latitude);
}

void AppendElement(std::string& out, std::string_view tag, std::string_view utf8) {
  out += '<';
  out += tag;
  out += '>';
  // Only the content is escaped; the tag has to be a valid name already.
  AppendXmlEscaped(out, utf8);
  out += "</";
  out += tag;
  out += '>';
}

// Name and style; the properties that have a value, as data of the schema
// that `schemaUrl` names.
template <std::size_t Count>
void StartPlacemark(std::string& out, std::string_view name, std::string_view style, std::string_view schemaUrl,
                    const std::array<GeoProperty, Count>& properties) {
  // Assigned, not appended, which clears the placemark before. The element stays open: WriteKml
  // adds the geometry, if there is one, and the end tag.
  out = "<Placemark>";
  AppendElement(out, "name", name);
  AppendElement(out, "styleUrl", style);
  out += "<ExtendedData><SchemaData schemaUrl=\"";
  out += schemaUrl;
  out += "\">";
  for (const GeoProperty& property : properties) {
    // Left out altogether, so that a missing value can be told from an empty one.
    if (property.Form == GeoProperty::Kind::Missing) continue;
    out += "<SimpleData name=\"";
    out += property.Name;
    out += "\">";
    AppendXmlEscaped(out, property.Value);
    out += "</SimpleData>";
  }
  out += "</SchemaData></ExtendedData>";
}

// A line that follows the ground, on a globe too.
void AppendLineString(std::string& out, const std::array<GeoPosition, 2>& ends) {
  out += "<LineString><tessellate>1</tessellate><coordinates>";
  AppendCoordinates(out, ends[0]);
  // KML parts positions by blanks and the numbers within one by commas, so a blank belongs only
  // here.
  out += ' ';
  AppendCoordinates(out, ends[1]);
  out += "</coordinates></LineString>";
}

}  // namespace

void WriteKml(const NetworkModel& network, std::string_view mapName, const PictureSink& sink) {
  // Both separators count on any platform: `maps\net.txt` and `maps/net.txt` give `net.txt`.
  const std::size_t folderEnd = mapName.find_last_of("/\\");
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
  AppendElement(
      head, "name",
      "Network of " + Utf8FromCodePage(folderEnd == std::string_view::npos ? mapName : mapName.substr(folderEnd + 1)));
  head += '\n';
  head += kStyles;
  AppendSchema(head, "station", kStationFields);
  AppendSchema(head, "link", kLinkFields);
  head += "<Folder><name>Stations</name>\n";
  sink(head);

  std::string placemark;
  for (const MapStation& station : network.Stations) {
    const StationProperties properties = StationPropertiesOf(station);
    // The name is taken by position, so reordering the station's fields would change what the map
    // shows.
    StartPlacemark(placemark, properties[1].Value, StationStyle(station), "#station", properties);
    // A station without a position keeps its placemark, with name and data but nothing to draw.
    if (station.Position) {
      placemark += "<Point><coordinates>";
      AppendCoordinates(placemark, *station.Position);
      placemark += "</coordinates></Point>";
    }
    placemark += "</Placemark>\n";
    // The same string is overwritten for the next placemark, so the sink must be done with the
    // text when it returns.
    sink(placemark);
  }
  sink("</Folder>\n<Folder><name>Links</name>\n");
  for (const MapLink& link : network.Links) {
    const LinkProperties properties = LinkPropertiesOf(network, link);
    const std::string name = properties[1].Value + " - " + properties[2].Value;
    // Index 5 completes a style's id, so its values have to be the endings used in kStyles:
    // `mutual` gives `#link-mutual`. Like the two station names above, it depends on the order of
    // the link's fields.
    StartPlacemark(placemark, name, "#link-" + properties[5].Value, "#link", properties);
    const std::optional<GeoPosition>& from = network.Stations[link.From].Position;
    const std::optional<GeoPosition>& to = network.Stations[link.To].Position;
    if (from && to) {
      const LinkPath path = LinkPathOf(*from, *to);
      // A link split at the antimeridian has two parts; MultiGeometry keeps them in one placemark,
      // with one name, style and set of data.
      if (path.Count == 1) {
        AppendLineString(placemark, path.Parts[0]);
      } else {
        placemark += "<MultiGeometry>";
        AppendLineString(placemark, path.Parts[0]);
        AppendLineString(placemark, path.Parts[1]);
        placemark += "</MultiGeometry>";
      }
    }
    placemark += "</Placemark>\n";
    sink(placemark);
  }
  sink("</Folder>\n</Document>\n</kml>\n");
}
