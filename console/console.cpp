/*
 * Ends lines with CR and LF, as LF alone keeps the column.
 */
#include "console.hpp"

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}
