#pragma once
// The lines of a map file as the text-line rules have them, worked out on the
// whole text at once: the input ends at its end or at a character 26, a line
// ends at CR, an LF right after that CR belongs to the line end, and 255
// characters of each line are kept.
#include <string>
#include <string_view>
#include <vector>

struct OracleLine {
  std::string Kept;
  std::size_t Length;  // the whole line's
};

inline std::vector<OracleLine> OracleLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<OracleLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t cr = bytes.find('\r', at);
    const std::size_t end = cr == std::string_view::npos ? bytes.size() : cr;
    const std::string_view line = bytes.substr(at, end - at);
    lines.push_back({std::string(line.substr(0, 255)), line.size()});
    at = end;
    if (cr != std::string_view::npos) {
      ++at;
      if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
  }
  return lines;
}
