/*
 * Writes the network as JSON text, handing it to the sink in pieces: the opening, one piece for
 * each feature, and the closing. WriteGeoJson builds a feature in one reused string, geometry
 * first and then the properties that geo_features supplies. The Append helpers add to the end of
 * that string, so the order of the calls is the order of the output.
 */
#include "geojson_writer.hpp"

#include "geo_features.hpp"
#include "json_text.hpp"

namespace {

// [longitude, latitude], as GeoJSON orders a position.
void AppendPosition(std::string& out, GeoPosition position) {
  out += '[';
  AppendDegrees(out, position.Longitude);
  out += ',';
  AppendDegrees(out, position.Latitude);
  out += ']';
}

void AppendLine(std::string& out, const std::array<GeoPosition, 2>& ends) {
  out += '[';
  AppendPosition(out, ends[0]);
  out += ',';
  AppendPosition(out, ends[1]);
  out += ']';
}

// A path of one part is a bare line, one of two an array of lines, so its coordinates are nested a
// level deeper.
void AppendLinkGeometry(std::string& out, GeoPosition from, GeoPosition to) {
  const LinkPath path = LinkPathOf(from, to);
  if (path.Count == 1) {
    out += "{\"type\":\"LineString\",\"coordinates\":";
    AppendLine(out, path.Parts[0]);
    out += '}';
    return;
  }
  out += "{\"type\":\"MultiLineString\",\"coordinates\":[";
  AppendLine(out, path.Parts[0]);
  out += ',';
  AppendLine(out, path.Parts[1]);
  out += "]}";
}

template <std::size_t Count>
void AppendProperties(std::string& out, const std::array<GeoProperty, Count>& properties) {
  out += "\"properties\":{";
  for (const GeoProperty& property : properties) {
    // The first property is known by its address, so the loop must take references, not copies.
    if (&property != &properties.front()) out += ',';
    AppendJsonString(out, property.Name);
    out += ':';
    switch (property.Form) {
      case GeoProperty::Kind::Missing: out += "null"; break;
      // The value is already in JSON's number form, so it goes in unquoted.
      case GeoProperty::Kind::Number: out += property.Value; break;
      case GeoProperty::Kind::Text: AppendJsonString(out, property.Value); break;
    }
  }
  out += '}';
}

}  // namespace

void WriteGeoJson(const NetworkModel& network, const PictureSink& sink) {
  sink("{\"type\":\"FeatureCollection\",\"features\":[");
  std::string feature;
  bool first = true;
  const auto startFeature = [&feature, &first] {
    // Assigning drops the feature already sent. `first` is shared by both loops, so the first link
    // after the stations still gets its comma.
    feature = first ? "\n" : ",\n";
    first = false;
    feature += "{\"type\":\"Feature\",\"geometry\":";
  };
  for (const MapStation& station : network.Stations) {
    startFeature();
    if (station.Position) {
      feature += "{\"type\":\"Point\",\"coordinates\":";
      AppendPosition(feature, *station.Position);
      feature += '}';
    } else {
      feature += "null";
    }
    feature += ',';
    AppendProperties(feature, StationPropertiesOf(station));
    feature += '}';
    sink(feature);
  }
  for (const MapLink& link : network.Links) {
    startFeature();
    const std::optional<GeoPosition>& from = network.Stations[link.From].Position;
    const std::optional<GeoPosition>& to = network.Stations[link.To].Position;
    if (from && to) {
      AppendLinkGeometry(feature, *from, *to);
    } else {
      feature += "null";
    }
    feature += ',';
    AppendProperties(feature, LinkPropertiesOf(network, link));
    feature += '}';
    sink(feature);
  }
  sink("\n]}\n");
}
