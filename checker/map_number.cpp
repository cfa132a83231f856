#include "map_number.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "char_sets.hpp"

namespace {

constexpr int kExponentLimit = 63;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the exponent after the 'E'; empty when it is malformed or out of range.
std::optional<int> ReadExponent(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    const int digit = base == 16 ? HexDigitValue(c) : (IsDigit(c) ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > kExponentLimit) return std::nullopt;
  }
  return negative ? -value : value;
}

// The significant digits of a number as they are read: up to 15 of them fit
// a double exactly.
struct Mantissa {
  std::uint64_t Value = 0;
  int Digits = 0;  // leading zeros not counted

  void Add(char digit) {
    if (Value == 0 && digit == '0') return;
    if (++Digits <= 15) Value = Value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
};

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::size_t kExactDigits = 15;
constexpr int kExactPower = 22;

// The mantissa times 10^exponent, when one multiplication or division of
// exact doubles gives it (at most 15 digits, 10^22 at most): the one rounding
// then matches the correctly rounded conversion.
std::optional<double> QuickValue(const Mantissa& mantissa, int exponent) {
  if (mantissa.Digits > static_cast<int>(kExactDigits)) return std::nullopt;
  if (mantissa.Value == 0) return 0.0;
  if (exponent > kExactPower || exponent < -kExactPower) return std::nullopt;
  const auto value = static_cast<double>(mantissa.Value);
  return exponent >= 0 ? value * kPowers[exponent] : value / kPowers[-exponent];
}

// The shape of nearly every number of a map file, such as 438.125 or 25:
// digits with at most one point among them, 15 digits at most, no sign and
// no exponent. Read in one pass, to the value QuickValue gives; false for
// any other text.
bool PlainDecimalValue(std::string_view text, int scale, double& value) {
  // The digits are gathered before they are counted, and may wrap around:
  // too many of them refuse the shape anyway.
  std::uint64_t digits = 0;
  std::size_t at = 0;
  const auto readDigits = [&] {
    for (; at < text.size() && IsDigit(text[at]); ++at)
      digits = digits * 10 + static_cast<std::uint64_t>(text[at] - '0');
  };
  readDigits();
  std::size_t count = at;
  std::size_t fraction = 0;  // digits behind the point
  if (at < text.size() && text[at] == '.') {
    const std::size_t point = ++at;
    readDigits();
    fraction = at - point;
    count += fraction;
  }
  if (at != text.size() || count == 0 || count > kExactDigits) return false;
  const int exponent = scale - static_cast<int>(fraction);
  if (exponent > kExactPower || exponent < -kExactPower) return false;
  const auto exact = static_cast<double>(digits);
  value = exponent >= 0 ? exact * kPowers[exponent] : exact / kPowers[-exponent];
  return true;
}

}  // namespace

std::optional<double> MapNumberValue(std::string_view text, int scale) {
  if (double plain = 0; PlainDecimalValue(text, scale, plain)) return plain;
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;

  Mantissa mantissa;
  const std::size_t integerStart = at;
  for (; at < text.size() && IsDigit(text[at]); ++at) mantissa.Add(text[at]);
  const std::string_view integerDigits = text.substr(integerStart, at - integerStart);
  const bool point = at < text.size() && text[at] == '.';
  if (point) ++at;
  const std::size_t fractionStart = at;
  for (; point && at < text.size() && IsDigit(text[at]); ++at) mantissa.Add(text[at]);
  const std::string_view fractionDigits = text.substr(fractionStart, at - fractionStart);
  if (integerDigits.empty() && !point) return std::nullopt;

  int exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    const std::optional<int> written = ReadExponent(text.substr(at + 1));
    if (!written) return std::nullopt;
    exponent = *written;
  } else if (at != text.size()) {
    return std::nullopt;
  }

  const int fractionPower = -static_cast<int>(fractionDigits.size());
  if (const std::optional<double> quick = QuickValue(mantissa, exponent + scale + fractionPower))
    return negative ? -*quick : *quick;

  std::string decimal = negative ? "-" : "";
  decimal.append(integerDigits.empty() ? "0" : integerDigits);
  decimal.push_back('.');
  decimal.append(fractionDigits.empty() ? "0" : fractionDigits);
  decimal.push_back('e');
  decimal.append(std::to_string(exponent + scale));

  // strtod in the "C" locale (no program of ours changes it), as
  // std::from_chars would need the maths library loaded at every start for
  // this rare path. Out of range is zero or infinite with ERANGE; a
  // subnormal value also sets ERANGE but stands.
  errno = 0;
  const double value = std::strtod(decimal.c_str(), nullptr);
  if (errno == ERANGE && (value == 0 || std::isinf(value))) {
    // Too small to hold counts as zero; too large is not a number. The power
    // of ten of the first significant digit (there is one, as the value is
    // not 0) tells which.
    const std::size_t significant = integerDigits.find_first_not_of('0');
    const long leadingPower = significant != std::string_view::npos
                                  ? static_cast<long>(integerDigits.size() - significant) - 1
                                  : -static_cast<long>(fractionDigits.find_first_not_of('0')) - 1;
    if (leadingPower + exponent + scale >= 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  return value;
}
