#include "geojson_writer.hpp"

#include <cmath>

#include "geo_features.hpp"
#include "json_text.hpp"

namespace {

// [longitude, latitude], as GeoJSON orders a position.
void AppendPosition(std::string& out, GeoPosition position) {
  out += '[';
  AppendDegrees(out, position.longitude);
  out += ',';
  AppendDegrees(out, position.latitude);
  out += ']';
}

// A link whose ends lie more than 180 degrees of longitude apart runs the
// shorter way, over the antimeridian, where it is cut in two, so that no part
// spans the whole map.
void AppendLinkGeometry(std::string& out, GeoPosition from, GeoPosition to) {
  const double span = to.longitude - from.longitude;
  if (std::fabs(span) <= 180) {
    out += "{\"type\":\"LineString\",\"coordinates\":[";
    AppendPosition(out, from);
    out += ',';
    AppendPosition(out, to);
    out += "]}";
    return;
  }
  const double cut = span > 0 ? -180 : 180;  // on the side of `from`
  const double toBeyondCut = to.longitude + 2 * cut;
  const double latitude =
      from.latitude + (to.latitude - from.latitude) * (cut - from.longitude) / (toBeyondCut - from.longitude);
  out += "{\"type\":\"MultiLineString\",\"coordinates\":[[";
  AppendPosition(out, from);
  out += ',';
  AppendPosition(out, {latitude, cut});
  out += "],[";
  AppendPosition(out, {latitude, -cut});
  out += ',';
  AppendPosition(out, to);
  out += "]]}";
}

template <std::size_t count>
void AppendProperties(std::string& out, const std::array<GeoProperty, count>& properties) {
  out += "\"properties\":{";
  for (const GeoProperty& property : properties) {
    if (&property != &properties.front()) out += ',';
    AppendJsonString(out, property.name);
    out += ':';
    switch (property.kind) {
      case GeoProperty::Kind::Missing: out += "null"; break;
      case GeoProperty::Kind::Number: out += property.value; break;
      case GeoProperty::Kind::Text: AppendJsonString(out, property.value); break;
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
    feature = first ? "\n" : ",\n";
    first = false;
    feature += "{\"type\":\"Feature\",\"geometry\":";
  };
  for (const MapStation& station : network.stations) {
    startFeature();
    if (station.position) {
      feature += "{\"type\":\"Point\",\"coordinates\":";
      AppendPosition(feature, *station.position);
      feature += '}';
    } else {
      feature += "null";
    }
    feature += ',';
    AppendProperties(feature, StationPropertiesOf(station));
    feature += '}';
    sink(feature);
  }
  for (const MapLink& link : network.links) {
    startFeature();
    const std::optional<GeoPosition>& from = network.stations[link.from].position;
    const std::optional<GeoPosition>& to = network.stations[link.to].position;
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
