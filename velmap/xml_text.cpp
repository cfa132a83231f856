/*
 * Converts map texts to UTF-8 glyph by glyph, and escapes UTF-8 for XML.
 */
#include "xml_text.hpp"

#include "code_page_437.hpp"

std::string Utf8FromCodePage(std::string_view codePageText) {
  std::string utf8;
  for (char c : codePageText) AppendGlyph(utf8, c);
  return utf8;
}

void AppendXmlEscaped(std::string& out, std::string_view utf8) {
  // Bytewise is enough: multi-byte UTF-8 sequences contain no ASCII bytes.
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
}
