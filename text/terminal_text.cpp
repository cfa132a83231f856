/*
 * Copies the text in one pass, looking one byte ahead to catch two-byte controls.
 */
#include "terminal_text.hpp"

namespace {

// The byte is unsigned so that the shift indexes 0 to 15: 27 gives "\x1b".
void AppendEscaped(std::string& shown, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 15];
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // A C2 that ends the text has no partner and is copied unchanged.
    const bool c1 = byte == 0xc2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[at + 1]) <= 0x9f;
    if (c1) {
      AppendEscaped(shown, byte);
      // Steps past the second byte, which the loop would otherwise copy raw.
      AppendEscaped(shown, static_cast<unsigned char>(text[++at]));
    } else if ((byte < 32 && byte != '\t') || byte == 127) {
      AppendEscaped(shown, byte);
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}
