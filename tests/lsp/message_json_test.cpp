#include "message_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Long literals, taken out of the body before it is read, come back as the
// reader itself reads them, escapes and all, in their places among the
// other strings; a literal that is no valid JSON leaves the message none.
TEST(ParsedMessage, LongLiteralsReadAsTheReaderReadsThem) {
  const std::string pad(kLongLiteral, 'x');
  const std::string cases[] = {
      R"({"text":")" + pad + R"(\u00e9\ud83d\ude42\r\n\"\\\/\b\f\t","uri":"file:///m","n":[1,"two",null]})",
      R"({")" + pad + R"(":")" + pad + "\xC3\xA9\xE2\x96\x91\xF0\x9F\x99\x82" + R"(","short":""})",
      R"(["a",")" + pad + R"(","b",")" + pad + R"(y"])",
      R"({"text":")" + pad + R"(\ud800"})",             // a high surrogate alone
      R"({"text":")" + pad + R"(\udc00"})",             // a low surrogate alone
      R"({"text":")" + pad + R"(\x"})",                 // no such escape
      R"({"text":")" + pad + "\x01" + R"("})",          // a control character
      R"({"text":")" + pad + "\xED\xA0\x80" + R"("})",  // a surrogate in UTF-8
      R"({"text":")" + pad + "\xC0\xAF" + R"("})",      // an overlong form
      R"({"text":")" + pad + R"(")",                    // no closing quote
  };
  for (const std::string& text : cases) {
    const nlohmann::json expected = nlohmann::json::parse(text, nullptr, false);
    std::string body = text;
    const nlohmann::json read = ParsedMessage(body);
    ASSERT_EQ(read.is_discarded(), expected.is_discarded()) << text.substr(kLongLiteral);
    if (!expected.is_discarded()) {
      EXPECT_EQ(read, expected) << text.substr(kLongLiteral);
    }
  }
}

}  // namespace
