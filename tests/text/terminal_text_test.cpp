#include "terminal_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EscapeControls, ShowsEveryControlCharacterAndNothingElse) {
  struct Case {
    std::string Text;
    std::string Shown;
  };
  const Case cases[] = {
      {"QQ1AA: no entry", "QQ1AA: no entry"},
      // The title set by an operating-system command, ended by BEL.
      {"Invalid callsign \x1b]0;owned\x07", "Invalid callsign \\x1b]0;owned\\x07"},
      {"a\nfake line\r", "a\\x0afake line\\x0d"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"tab\tstays", "tab\tstays"},
      // Code-page bytes stay; the UTF-8 form of CSI (U+009B) does not.
      {"\x81\x84\x94\xe1", "\x81\x84\x94\xe1"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"\xc2\xa0 and \xc2", "\xc2\xa0 and \xc2"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.Text), c.Shown) << c.Shown;
}

}  // namespace
