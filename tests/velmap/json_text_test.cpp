/*
 * Checks that AppendJsonString adds a quoted, escaped JSON string after whatever the output
 * already holds, here an x.
 */
#include "json_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AppendJsonString, QuotesBackslashesAndControlCodesAreEscaped) {
  // The explicit length 5 keeps the null byte, where a plain literal would end the string.
  const std::pair<std::string, std::string> cases[] = {
      {"Relay north", "\"Relay north\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\", "\"C:\\\\\""},
      {std::string("a\0b\n\x1f", 5), "\"a\\u0000b\\u000a\\u001f\""},
      {"\x7f \xC3\xB6 \xE2\x98\xBA </script>", "\"\x7f \xC3\xB6 \xE2\x98\xBA </script>\""},
  };
  for (const auto& [text, json] : cases) {
    std::string out = "x";
    AppendJsonString(out, text);
    EXPECT_EQ(out, "x" + json) << text;
  }
}

}  // namespace
