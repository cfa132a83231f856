/*
 * Builds the binary geometry values of a GeoPackage: a header, then the shape as well-known binary
 * (WKB). Values are copied from memory in the order a reader expects them, so the type of each
 * value fixes how many bytes it takes. Points go without an envelope; lines carry one, worked out
 * first because it stands in the header.
 */
#include "gpkg_geometry.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "the blobs are written in the machine's byte order");

constexpr std::uint32_t kWkbPoint = 1;
constexpr std::uint32_t kWkbLineString = 2;
constexpr std::uint32_t kWkbMultiLineString = 5;
constexpr char kLittleEndian = 1;

template <typename Value>
void Append(std::string& out, Value value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

// Magic, version 0, flags: little-endian, envelope kind (0 none, 1 x and y).
void AppendHeader(std::string& out, const GeoEnvelope* envelope) {
  out += "GP";
  out += '\0';
  // Bit 0 says little-endian and the envelope kind starts at bit 1: the byte is 3 with an
  // envelope, 1 without.
  out += static_cast<char>((envelope != nullptr ? 1 << 1 : 0) | 1);
  Append(out, kWgs84SrsId);
  if (envelope == nullptr) return;
  Append(out, envelope->MinX);
  Append(out, envelope->MaxX);
  Append(out, envelope->MinY);
  Append(out, envelope->MaxY);
}

void AppendWkbType(std::string& out, std::uint32_t type) {
  out += kLittleEndian;
  Append(out, type);
}

void AppendCoordinates(std::string& out, GeoPosition position) {
  Append(out, position.Longitude);
  Append(out, position.Latitude);
}

}  // namespace

std::string GeoPackagePoint(GeoPosition position) {
  std::string blob;
  AppendHeader(blob, nullptr);
  AppendWkbType(blob, kWkbPoint);
  AppendCoordinates(blob, position);
  return blob;
}

std::string GeoPackageLines(const LinkPath& path) {
  std::string blob;
  const GeoEnvelope envelope = EnvelopeOf(path);
  AppendHeader(blob, &envelope);
  // A single part is written as a collection of one too, so that links share one geometry type.
  AppendWkbType(blob, kWkbMultiLineString);
  // A WKB count takes four bytes, while a std::size_t may take eight.
  Append(blob, static_cast<std::uint32_t>(path.Count));
  for (std::size_t part = 0; part < path.Count; ++part) {
    AppendWkbType(blob, kWkbLineString);
    Append(blob, std::uint32_t{2});
    for (const GeoPosition& end : path.Parts[part]) AppendCoordinates(blob, end);
  }
  return blob;
}

GeoEnvelope EnvelopeOf(const LinkPath& path) {
  const GeoPosition first = path.Parts[0][0];
  GeoEnvelope envelope{first.Longitude, first.Longitude, first.Latitude, first.Latitude};
  // Parts past Count are unused, and their default positions could stretch the envelope. A link
  // cut at the antimeridian spans -180 to 180.
  for (std::size_t part = 0; part < path.Count; ++part)
    for (const GeoPosition& end : path.Parts[part]) {
      envelope.MinX = std::min(envelope.MinX, end.Longitude);
      envelope.MaxX = std::max(envelope.MaxX, end.Longitude);
      envelope.MinY = std::min(envelope.MinY, end.Latitude);
      envelope.MaxY = std::max(envelope.MaxY, end.Latitude);
    }
  return envelope;
}
