#pragma once
// Geometries as a GeoPackage stores them: the "GP" header (version 0,
// little-endian, the SRS id, for lines their envelope) before the geometry's
// well-known binary form.
#include <array>
#include <cstdint>
#include <string>

#include "geo_features.hpp"
#include "locator.hpp"

inline constexpr std::int32_t kWgs84SrsId = 4326;

// A bounding box in degrees: longitudes x, latitudes y.
struct GeoEnvelope {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// A point, without an envelope, which would only repeat it.
std::string GeoPackagePoint(GeoPosition position);

// A MultiLineString of the path's parts, with its envelope.
std::string GeoPackageLines(const LinkPath& path);

GeoEnvelope EnvelopeOf(const LinkPath& path);
