// The map file's number syntax on arbitrary text against a plain reading of
// its rules, with the value from the C library's correctly rounded
// conversion of the same decimal.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "map_number.hpp"

namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";

// Cuts the longest prefix built from `members` off the front of `text` and returns it. An empty
// run is a normal result, which the callers judge for themselves.
std::string_view TakeRun(std::string_view& text, std::string_view members) {
  // A text made up of members to its end gives npos, which the minimum turns into its length.
  const std::size_t length = std::min(text.find_first_not_of(members), text.size());
  const std::string_view run = text.substr(0, length);
  text.remove_prefix(length);
  return run;
}

// Leaves `text` as it was when it returns false, so an optional sign or point can simply be tried.
bool TakeOne(std::string_view& text, std::string_view members) {
  if (text.empty() || members.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

// The exponent after the 'E': a sign, then decimal digits or '$' and
// hexadecimal digits, worth at most 63.
std::optional<long> Exponent(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  TakeOne(text, "+-");
  const bool hexadecimal = TakeOne(text, "$");
  const std::string_view digits = TakeRun(text, hexadecimal ? kHexDigits : kDigits);
  if (digits.empty() || !text.empty()) return std::nullopt;
  // Leading zeros go first, so that the length bounds the value and `stol` cannot overflow: "0007"
  // becomes "7", "000" becomes empty and counts as 0.
  const std::string significant(digits.substr(std::min(digits.find_first_not_of('0'), digits.size())));
  if (significant.size() > 2) return std::nullopt;
  const long value = significant.empty() ? 0 : std::stol(significant, nullptr, hexadecimal ? 16 : 10);
  // Two digits still reach 99, or 255 in hexadecimal: "$3F" is 63 and passes, "$40" is 64 and
  // fails.
  if (value > 63) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> Expected(std::string_view text, int scale) {
  const bool negative = !text.empty() && text.front() == '-';
  TakeOne(text, "+-");
  const std::string_view integer = TakeRun(text, kDigits);
  const bool point = TakeOne(text, ".");
  const std::string_view fraction = point ? TakeRun(text, kDigits) : std::string_view();
  // A lone "." passes and is worth 0, while "" and "-" are refused.
  if (integer.empty() && !point) return std::nullopt;
  long exponent = 0;
  if (TakeOne(text, "Ee")) {
    const std::optional<long> written = Exponent(text);
    if (!written) return std::nullopt;
    exponent = *written;
  } else if (!text.empty()) {
    return std::nullopt;
  }
  // The scale goes into the exponent, so the conversion rounds once: "-.5E2" at scale 3 becomes
  // "-0.5e5".
  const std::string decimal = std::string(negative ? "-" : "") + (integer.empty() ? "0" : std::string(integer)) + "." +
                              (fraction.empty() ? "0" : std::string(fraction)) + "e" + std::to_string(exponent + scale);
  errno = 0;
  const double value = std::strtod(decimal.c_str(), nullptr);
  // Overflow is a refusal, but underflow to zero or a subnormal still counts as a value.
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// Comparing bytes tells -0.0 from 0.0, which == would not.
bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const int scale = input.Byte() % 7 - 3;
  const std::string text = input.Rest();

  const std::optional<double> value = MapNumberValue(text, scale);
  const std::optional<double> expected = Expected(text, scale);
  FUZZ_CHECK(value.has_value() == expected.has_value());
  if (value) FUZZ_CHECK(SameDouble(*value, *expected));
  return 0;
}
