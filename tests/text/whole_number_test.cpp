/*
 * Checks reading whole numbers from text, where unreadable text gives no value, and formatting
 * them to a width.
 */
#include "whole_number.hpp"

#include <gtest/gtest.h>

TEST(WholeNumber, Conversion) {
  struct Case {
    const char* Text;
    std::optional<std::int32_t> Expected;
  };
  // '$' marks hexadecimal and comes after the sign: "-$10" is -16. Hexadecimal may fill all 32
  // bits, so $FFFFFFFF is -1, but a decimal stops at 2147483647 for either sign, so -2147483648
  // gives no value.
  const Case cases[] = {
      {"123", 123},
      {"  42", 42},
      {"+7", 7},
      {"-5", -5},
      {"0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000001", 1},
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", std::nullopt},
      {"99999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"12 ", std::nullopt},
      {"12a", std::nullopt},
      {"\"5\"", std::nullopt},
      {"1.5", std::nullopt},
      {"$G", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertWholeNumber(c.Text), c.Expected) << '"' << c.Text << '"';
}

TEST(WholeNumber, FormatRightAligned) {
  // The width is a minimum that includes the sign: 10000 in width 4 keeps its five digits.
  EXPECT_EQ(FormatNumber(12, 4), "  12");
  EXPECT_EQ(FormatNumber(0, 4), "   0");
  EXPECT_EQ(FormatNumber(10000, 4), "10000");
  EXPECT_EQ(FormatNumber(-5, 4), "  -5");
  EXPECT_EQ(FormatNumber(-12345, 4), "-12345");
  EXPECT_EQ(FormatNumber(40000), "40000");
}
