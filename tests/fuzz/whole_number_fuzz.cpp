// The whole-number conversion on arbitrary text against a plain reading of
// its rules, and the number's text back again.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "whole_number.hpp"

namespace {

bool AllOf(std::string_view text, std::string_view members) {
  return !text.empty() && text.find_first_not_of(members) == std::string_view::npos;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Blanks, a sign, then decimal digits of a magnitude up to 2^31 - 1, or '$'
// and hexadecimal digits of a 32-bit pattern; the sign negates in 32 bits.
std::optional<std::int32_t> Expected(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  const bool hexadecimal = !text.empty() && text.front() == '$';
  if (hexadecimal) text.remove_prefix(1);
  if (!AllOf(text, hexadecimal ? "0123456789abcdefABCDEF" : "0123456789")) return std::nullopt;
  const std::string significant(WithoutLeadingZeros(text));
  if (significant.size() > (hexadecimal ? 8u : 10u)) return std::nullopt;
  const std::uint64_t magnitude = significant.empty() ? 0 : std::stoull(significant, nullptr, hexadecimal ? 16 : 10);
  if (!hexadecimal && magnitude > 2147483647u) return std::nullopt;
  const auto pattern = static_cast<std::uint32_t>(negative ? (~magnitude + 1) : magnitude);
  return static_cast<std::int32_t>(pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const int width = input.Byte() % 16;
  const std::string text = input.Rest();

  const std::optional<std::int32_t> value = ConvertWholeNumber(text);
  FUZZ_CHECK(value == Expected(text));
  if (!value) return 0;

  const std::string written = FormatNumber(*value, width);
  const std::string digits = std::to_string(*value);
  FUZZ_CHECK(written.size() == std::max<std::size_t>(digits.size(), static_cast<std::size_t>(width)));
  FUZZ_CHECK(written.substr(written.size() - digits.size()) == digits);
  FUZZ_CHECK(written.find_first_not_of(' ') == written.size() - digits.size());
  // Every value but the one without a decimal magnitude reads back.
  if (*value != INT32_MIN) FUZZ_CHECK(ConvertWholeNumber(written) == value);
  return 0;
}
