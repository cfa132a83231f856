#pragma once
// Whole numbers as text, both ways.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Leading blanks, an optional sign, then decimal digits (magnitude at most
// 2147483647) or '$' and hexadecimal digits (a 32-bit two's-complement
// pattern); nothing may follow. Empty when the text does not convert.
std::optional<std::int32_t> ConvertWholeNumber(std::string_view text);

// Decimal, right-aligned in `width` characters; a wider number is written whole.
std::string FormatNumber(std::int64_t value, int width = 0);
