// The fuzz targets' XML checker: it must refuse what a parser refuses, or a
// broken picture would pass the fuzzing unseen.
#include "xml_well_formed.hpp"

#include <gtest/gtest.h>

namespace {

// The document packs in forms that must pass: both kinds of quotes, named, decimal and hexadecimal
// references, a comment, and a CDATA section whose bare < and && would be refused as ordinary
// text. The visitor must get the start tags in document order, with the self-closing g among them.
TEST(XmlProblem, AcceptsWellFormedDocumentsAndVisitsEachStartTag) {
  std::vector<std::string> seen;
  const std::string problem = XmlProblem(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg a=\"1\" b='x &amp; &#60; &#x3C;'><g class=\"s t\"/>"
      "<text>QQ1AB → &lt;</text><!-- note --><script><![CDATA[if (a < b && c) {}]]></script></svg>\n",
      [&seen](const XmlElement& element) {
        seen.emplace_back(element.name);
        if (element.name == "g") {
          EXPECT_EQ(element.Attribute("class"), "s t");
        }
      });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(seen, (std::vector<std::string>{"svg", "g", "text", "script"}));
}

TEST(XmlProblem, RefusesWhatIsNotWellFormed) {
  struct Case {
    const char* name;
    std::string document;
  };
  // Each case is named after the rule it breaks. In the unclosed CDATA, the section swallows the
  // end tag as plain characters; in the invalid UTF-8, C3 announces a second byte that the bracket
  // cannot be.
  const Case cases[] = {
      {"unclosed element", "<svg><g></svg>"},
      {"crossed tags", "<svg><g><text></g></text></svg>"},
      {"two roots", "<a/><b/>"},
      {"text outside", "<a/>x"},
      {"bare ampersand", "<a>Hill & top</a>"},
      {"unknown entity", "<a>&nbsp;</a>"},
      {"less-than in a value", "<a b=\"<\"/>"},
      {"attribute twice", "<a b=\"1\" b=\"2\"/>"},
      {"unquoted value", "<a b=1/>"},
      {"attributes not apart", "<a b=\"1\"c=\"2\"/>"},
      {"unclosed CDATA", "<a><![CDATA[x</a>"},
      {"double dash in a comment", "<a><!-- a -- b --></a>"},
      {"invalid UTF-8", "<a>\xC3(</a>"},
      {"a control character", std::string("<a>\x01</a>")},
      {"no root", "<?xml version=\"1.0\"?>"},
      {"late declaration", "<a/><?xml version=\"1.0\"?>"},
  };
  // Any non-empty answer counts as a refusal, so the wording of the messages may change freely.
  for (const Case& c : cases) EXPECT_NE(XmlProblem(c.document), "") << c.name;
}

}  // namespace
