/*
 * Joins pieces of text in order into one string, its size summed first to avoid repeated
 * allocation.
 */
#include "embedded_text.hpp"

std::string WholeText(const std::string_view* pieces, std::size_t count) {
  std::size_t size = 0;
  for (std::size_t piece = 0; piece < count; ++piece) size += pieces[piece].size();
  std::string whole;
  whole.reserve(size);
  for (std::size_t piece = 0; piece < count; ++piece) whole += pieces[piece];
  return whole;
}
