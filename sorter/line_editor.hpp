#pragma once
// The sorter's only way of reading the keyboard: a one-line entry field on
// the active console, beginning where the caller's prompt left the cursor.
#include <cstdint>
#include <string>

#include "char_sets.hpp"

// Offers `suggested`, cut to its members of `allowed` and to `maxLength` (at
// least 1) characters, for editing in a field that ends at column 78 at the
// latest, and returns the text accepted with Enter: never empty, only members
// of `allowed`, at most `maxLength` characters. The cursor then stands at the
// start of the line below the field. Escape ends the program with
// "Programm abgebrochen!!!" on the line below the field and exit code 0.
//
// Where the prompt leaves no cell before column 79, the field begins at the
// start of the next line instead.
std::string LineEditor(std::string suggested, CharSet allowed, std::int16_t maxLength);

// Rings the console's bell; the cursor stays.
void Beep();
