#include "xml_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(XmlText, CodePageTextBecomesUtf8) {
  EXPECT_EQ(Utf8FromCodePage("Relay north"), "Relay north");
  EXPECT_EQ(Utf8FromCodePage("K\x94ln"), "K\xC3\xB6ln");  // code 148: o with diaeresis
  EXPECT_EQ(Utf8FromCodePage("a\tb"),
            "a\xE2\x97\x8B"
            "b");  // a tab is shown as its glyph
  EXPECT_EQ(Utf8FromCodePage(std::string_view("\0", 1)), " ");
}

TEST(XmlText, ReservedCharactersBecomeReferences) {
  std::string out = "x";
  AppendXmlEscaped(out, "Hill & <top> \"A\" 'b'");
  EXPECT_EQ(out, "xHill &amp; &lt;top&gt; &quot;A&quot; 'b'");
}

}  // namespace
