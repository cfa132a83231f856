/*
 * Checks how MapNumberValue turns text into a double: which spellings it accepts, what value they
 * give and when the result is empty. The optional second argument is a power of ten that is
 * applied before the result is rounded. The cases go from a table of spellings through scaled
 * values and a comparison with std::from_chars to the ends of the double range.
 */
#include "map_number.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

TEST(MapNumber, Syntax) {
  struct Case {
    const char* Text;
    std::optional<double> Expected;
  };
  // The written exponent may reach 63 in either direction, and after a $ it is read as
  // hexadecimal: 1e$3F is 63 and passes, 1E$40 is 64 and is refused. A digit or a point must come
  // first, so "." is 0 while "+" and "E3" give no value. Blanks are not skipped at either end.
  const Case cases[] = {
      {"3", 3},         {"144.875", 144.875},
      {"-5", -5},       {"+5", 5},
      {"2.", 2},        {".5", 0.5},
      {".", 0},         {"-.", 0},
      {"+.", 0},        {"1E3", 1000},
      {"2.5e-1", 0.25}, {"1E+3", 1000},
      {"1E63", 1e63},   {"1E-63", 1e-63},
      {"1E$A", 1e10},   {"1E-$A", 1e-10},
      {"1e$3F", 1e63},  {".E2", 0},
      {"007", 7},       {"1.e2", 100},
      {"", {}},         {"+", {}},
      {"-", {}},        {"3 km", {}},
      {"1.2.3", {}},    {"1E", {}},
      {"1E64", {}},     {"1E-64", {}},
      {"1E$40", {}},    {"1E$", {}},
      {"1E+", {}},      {"E3", {}},
      {" 3", {}},       {"3 ", {}},
      {"\t3", {}},      {"1,5", {}},
      {"$10", {}},      {"1E3.5", {}},
      {"--1", {}},      {"1e$G", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MapNumberValue(c.Text), c.Expected) << '"' << c.Text << '"';
}

TEST(MapNumber, ScaledValuesAreRoundedOnceFromTheExactDecimal) {
  EXPECT_EQ(MapNumberValue("438.125", 3), 438125.0);
  EXPECT_EQ(MapNumberValue("1.005", 3), 1005.0);  // 1.005 * 1000 in doubles gives 1004.999...
  EXPECT_EQ(MapNumberValue("145.2875", 3), 145287.5);
  EXPECT_EQ(MapNumberValue("-2", 3), -2000.0);
  // The limit of 63 holds for the written exponent alone; the scale comes on top, 63 + 3 = 66.
  EXPECT_EQ(MapNumberValue("1E63", 3), 1e66);
}

TEST(MapNumber, PlainDecimalsAgreeWithTheExactConversionAroundTheDigitLimit) {
  // Up to 15 digits a plain decimal is read in one pass; beyond, or with a
  // scale past 10^22, the exact conversion takes over: both give one value.
  const std::string_view texts[] = {"123456789012345",
                                    "1234567890123456",
                                    "12345678.1234567",
                                    "12345678.12345678",
                                    "0000000000000001.5",
                                    "99999999999999.9",
                                    "0.0000000000000000000001",
                                    "5.",
                                    "1.005"};
  for (std::string_view text : texts)
    for (int scale : {0, 3, 22}) {
      // The scale goes in as a written exponent, so "1.005" with scale 3 becomes "1.005e3" and
      // from_chars rounds once, too.
      const std::string decimal = std::string(text) + "e" + std::to_string(scale);
      double exact = 0;
      std::from_chars(decimal.data(), decimal.data() + decimal.size(), exact);
      EXPECT_EQ(MapNumberValue(text, scale), exact) << text << " scale " << scale;
    }
}

TEST(MapNumber, BeyondTheRangeOfADoubleIsNotANumberButTooSmallIsZero) {
  // 250 nines times 10^63 is about 1e313, past the largest double of about 1.8e308.
  EXPECT_EQ(MapNumberValue(std::string(250, '9') + "E63"), std::nullopt);
  EXPECT_EQ(MapNumberValue(std::string(250, '9')), 1e250);
  // A 1 after 300 zeros is 1e-301, and E-63 takes it to 1e-364, below the smallest double above
  // zero.
  const std::optional<double> tiny = MapNumberValue(std::string(".").append(300, '0').append("1E-63"));
  ASSERT_TRUE(tiny);
  EXPECT_EQ(*tiny, 0.0);
  // Tiny for the zeros of its fraction, despite a positive exponent.
  EXPECT_EQ(MapNumberValue(std::string(".").append(400, '0').append("1E16")), 0.0);
  // Below the normal range but not out of it: the value stands.
  EXPECT_EQ(MapNumberValue(std::string(".").append(309, '0').append("1")), 1e-310);
}
