#pragma once
// The console's texts are 8-bit code page 437; the terminal speaks UTF-8.
#include <optional>
#include <string>

// Appends, in UTF-8, the glyph the code page shows for `code`. Control codes
// come out as their glyphs too, so no written text can send the terminal a
// control sequence.
void AppendGlyph(std::string& utf8, char code);

// The code of a character of the code page's upper half (128 to 255);
// nothing for any other character.
std::optional<char> UpperCodeOf(char32_t character);
