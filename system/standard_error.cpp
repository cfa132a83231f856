/*
 * Builds the whole line first, so a single WriteAll call carries it.
 */
#include "standard_error.hpp"

#include <string>

#include "write_all.hpp"

void WriteErrorLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  WriteAll(2, line);
}
