/*
 * Parsing gathers the magnitude in 64 bits, checks it after each digit and applies the sign last;
 * formatting pads the converted digits on the left.
 */
#include "whole_number.hpp"

#include <charconv>

#include "char_sets.hpp"

std::optional<std::int32_t> ConvertWholeNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  std::uint64_t magnitude = 0;
  const bool hexadecimal = at < text.size() && text[at] == '$';
  if (hexadecimal) ++at;
  // Blanks alone, or a sign or '$' with nothing behind it, do not convert.
  if (at == text.size()) return std::nullopt;
  for (; at < text.size(); ++at) {
    if (hexadecimal) {
      const int digit = HexDigitValue(text[at]);
      if (digit < 0) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    } else {
      if (text[at] < '0' || text[at] > '9') return std::nullopt;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0');
      // The limit ignores the sign, so -2147483648 converts only in hexadecimal, as $80000000.
      if (magnitude > 2147483647u) return std::nullopt;
    }
  }
  // Wrap-around is the point for hexadecimal: $FFFFFFFF is -1.
  const auto bits = static_cast<std::uint32_t>(magnitude);
  // Negated unsigned, where wrapping is defined: -$FFFFFFFF gives 1.
  const std::uint32_t pattern = negative ? 0u - bits : bits;
  return static_cast<std::int32_t>(pattern);
}

std::string FormatNumber(std::int64_t value, int width) {
  char digits[24];
  const auto length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  std::string text;
  // Unguarded, a negative difference would become a huge unsigned count.
  if (length < width) text.assign(static_cast<std::size_t>(width - length), ' ');
  text.append(digits, static_cast<std::size_t>(length));
  return text;
}
