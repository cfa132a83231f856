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
      R"({"text":")" + pad + R"(\x"})",                 // no such escape
      R"({"text":")" + pad + "\x01" + R"("})",          // a control character
      R"({"text":")" + pad + "\xED\xA0\x80" + R"("})",  // a surrogate in UTF-8
      R"({"text":")" + pad + "\xC0\xAF" + R"("})",      // an overlong form
      R"({"text":")" + pad + R"(")",                    // no closing quote
  };
  for (const std::string& text : cases) {
    const nlohmann::json expected = nlohmann::json::parse(text, nullptr, false);
    std::string body = text;
    const nlohmann::json read = ParsedMessage(body).Value;
    ASSERT_EQ(read.is_discarded(), expected.is_discarded()) << text.substr(kLongLiteral);
    if (!expected.is_discarded()) {
      EXPECT_EQ(read, expected) << text.substr(kLongLiteral);
    }
  }
}

// An escaped surrogate without its partner (an editor may cut a pair in
// two) is U+FFFD for that character, in a short literal or a long one; the
// rest of the message is read as it is.
TEST(ParsedMessage, ASurrogateAloneIsTheReplacementCharacter) {
  const std::string pad(kLongLiteral, 'x');
  struct Case {
    std::string Literal;
    std::string Text;
  };
  const Case cases[] = {
      {R"(a\ud800b)", "a\uFFFDb"},         {R"(a\udc00)", "a\uFFFD"}, {R"(\ud83d\ud83d\ude42)", "\uFFFD\U0001F642"},
      {R"(\\ud800)", "\\ud800"},  // an escaped backslash, then letters
      {pad + R"(\ud800)", pad + "\uFFFD"},
  };
  for (const Case& c : cases) {
    std::string body = R"({"method":"m","text":")" + c.Literal + R"("})";
    const nlohmann::json read = ParsedMessage(body).Value;
    ASSERT_FALSE(read.is_discarded()) << c.Literal.substr(0, 40);
    EXPECT_EQ(read["text"], c.Text) << c.Literal.substr(0, 40);
    EXPECT_EQ(read["method"], "m");
  }
}

}  // namespace
