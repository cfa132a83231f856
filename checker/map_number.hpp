#pragma once
// The numbers of a map file's type, frequency and radius fields: an optional
// sign; digits with an optional '.' and fraction (a '.' alone counts, and is
// 0); then optionally 'E' or 'e', an optional sign and decimal digits or '$'
// and hexadecimal digits, the exponent within -63..63. Nothing else, not even
// a blank.
#include <optional>
#include <string_view>

// The value times 10 to the power `scale`, rounded once from the exact
// decimal value; empty when the text is not a number or lies beyond the range
// of a double.
std::optional<double> MapNumberValue(std::string_view text, int scale = 0);
