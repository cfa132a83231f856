/*
 * Escapes byte by byte in one pass; multi-byte UTF-8 sequences go through unchanged.
 */
#include "json_text.hpp"

void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : utf8) {
    // Unsigned, as bytes from 0x80 could otherwise be negative and pass for control codes.
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (code < 0x20) {
      out += "\\u00";
      out.push_back(kHexDigits[code >> 4]);
      out.push_back(kHexDigits[code & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}
