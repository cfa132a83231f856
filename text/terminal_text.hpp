#pragma once
// Text on its way to a terminal. A map file may hold any byte, and a message
// that quotes it (an invalid callsign, say) must not let it drive the
// terminal: an escape sequence could set the window's title or hide what
// follows, a bare LF could fake a line of its own.
#include <string>
#include <string_view>

// The text with every control character shown as "\xHH": the bytes below 32
// but the tab, DEL, and the UTF-8 form of a C1 control (C2 80 to C2 9F, the
// CSI among them). Every other byte stays as it is.
std::string EscapeControls(std::string_view text);
