/*
 * Cuts, searches and packs texts by byte. Positions run from 1, which leaves 0 for "not found": a
 * failed Search passed on to Delete changes nothing, while Take reads 0 as the first character.
 */
#include "bounded_string.hpp"

#include <bit>
#include <cstring>

std::string Bounded(std::string_view text, std::size_t capacity) { return std::string(text.substr(0, capacity)); }

std::string Take(std::string_view text, long position, long count) {
  if (position < 1) position = 1;
  const long length = static_cast<long>(text.size());
  if (position > length || count < 0) return {};
  // The checks above keep substr from throwing; a count past the end is cut, so 9 characters from
  // position 3 of "abcd" give "cd".
  return std::string(text.substr(position - 1, count));
}

long Search(std::string_view needle, std::string_view text) {
  // Without this, an empty needle would be found at 1 in an empty text.
  if (text.empty()) return 0;
  const std::size_t found = text.find(needle);
  return found == std::string_view::npos ? 0 : static_cast<long>(found) + 1;
}

void Delete(std::string& text, long position, long count) {
  const long length = static_cast<long>(text.size());
  if (count <= 0 || position < 1 || position > length) return;
  text.erase(position - 1, count);
}

std::string Join(std::string_view first, std::string_view second) {
  std::string joined(first);
  joined.append(second);
  return Bounded(joined, kLineCapacity);
}

std::uint64_t LeadingBytes(std::string_view text) {
  if (text.size() >= 8) {
    // Most texts are longer: one load, in the byte order that compares.
    std::uint64_t loaded = 0;
    std::memcpy(&loaded, text.data(), sizeof loaded);
    return std::endian::native == std::endian::little ? __builtin_bswap64(loaded) : loaded;
  }
  std::uint64_t bytes = 0;
  // "AB" gives 0x4142000000000000. The cast keeps codes above 127 from spreading sign bits over
  // earlier characters.
  for (std::size_t at = 0; at < 8; ++at)
    bytes = bytes << 8 | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
  return bytes;
}
