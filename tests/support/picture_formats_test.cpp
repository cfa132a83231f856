// The strict parsers that the fuzz targets check the pictures with: each
// refuses what its format forbids, so a writer's slip cannot pass unseen.
#include <gtest/gtest.h>

#include <string>

#include "dot_parser.hpp"
#include "json_parser.hpp"
#include "xml_parser.hpp"

namespace {

using namespace PictureFormats;

// A text and whether the parser should take it; the tables compare only this answer, not the
// values parsed.
struct FormatCase {
  std::string Text;
  bool Valid;
};

// The refused texts are mostly near misses of accepted ones. Mind the two levels of escapes: in
// the "tab" case C++ resolves \t, so the parser meets a raw tab, while "\\x41" reaches it as a
// backslash and an x.
TEST(ParseJson, AcceptsOnlyTheGrammar) {
  const FormatCase cases[] = {
      {"null", true},
      {" {\"a\": [1, -0.5e+3, 0, 1E2, true, false, null, \"\"]}\r\n", true},
      {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\ud83d\\ude00\"", true},
      {"\"\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80\"", true},
      {"", false},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"[1 2]", false},
      {"{\"a\" 1}", false},
      {"{a:1}", false},
      {"{\"a\":1,\"a\":2}", false},  // names unique
      {"[01]", false},
      {"[1.]", false},
      {"[.5]", false},
      {"[+1]", false},
      {"[1e]", false},
      {"[-]", false},
      {"[NaN]", false},
      {"[Infinity]", false},
      {"'a'", false},
      {"tru", false},
      {"\"a\x01\"", false},  // a raw control code
      {"\"tab\there\"", false},
      {"\"\\x41\"", false},
      {"\"\\u12\"", false},
      {"\"\\ud800\"", false},  // a lone surrogate
      {"\"\\udc00\\ud800\"", false},
      {"\"\xC3\"", false},              // cut UTF-8
      {"\"\xC0\xAF\"", false},          // overlong
      {"\"\xED\xA0\x80\"", false},      // an encoded surrogate
      {"\"\xF4\x90\x80\x80\"", false},  // above U+10FFFF
      {"[1] x", false},
      {"\"open", false},
  };
  // EXPECT lets the loop go on after a mismatch, and the text is printed to tell which case it
  // was.
  for (const FormatCase& c : cases) EXPECT_EQ(ParseJson(c.Text).has_value(), c.Valid) << c.Text;
}

TEST(ParseJson, GivesTheValuesWithEscapesResolved) {
  const std::optional<JsonValue> value = ParseJson("{\"s\":\"a\\\"b\\\\c\\u00e9\\ud83d\\ude00\",\"n\":[-1.5e2]}");
  // ASSERT leaves the test here, since the lines below would otherwise dereference an empty
  // optional.
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->Member("s")->Text, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(value->Member("n")->Items.at(0).Number, -150);
  // A number keeps its spelling beside its value, so a test can tell -1.5e2 from -150.
  EXPECT_EQ(value->Member("n")->Items.at(0).Text, "-1.5e2");
  // A name that is not there gives a null pointer, so the chained calls above rely on the member
  // being present.
  EXPECT_EQ(value->Member("missing"), nullptr);
}

// Several cases differ by one detail: a declaration is taken only at the very first byte, so one
// blank before it is enough to refuse the text, and "&amp" fails for want of its semicolon. The
// codes 0x7F and U+0080 are accepted because the ban on control codes covers only those below
// 0x20, apart from tab, line feed and carriage return.
TEST(ParseXml, AcceptsOnlyWellFormedText) {
  const FormatCase cases[] = {
      {"<a/>", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\" y='&amp;'>t&#233;&#x41;<b/></a>\n", true},
      {"<!-- c --><a><![CDATA[<x> & ]]><b></b ></a><!-- d -->", true},
      {"<a>\t\r\n\xE2\x98\xBA</a>", true},
      {"", false},
      {"<a>", false},
      {"<a></b>", false},
      {"<a><b></a></b>", false},
      {"<a/><b/>", false},
      {"text<a/>", false},
      {"<a/>text", false},
      {"<a x=\"1\" x=\"2\"/>", false},
      {"<a x=1/>", false},
      {"<a x=\"1\"y=\"2\"/>", false},
      {"<a x=\"<\"/>", false},
      {"<a>&foo;</a>", false},
      {"<a>&amp</a>", false},
      {"<a>x & y</a>", false},
      {"<a>&#1;</a>", false},
      {"<a>&#xFFFE;</a>", false},
      {"<a>\x01</a>", false},  // XML 1.0 forbids most control codes
      {"<a>\x7F\xC2\x80</a>", true},
      {"<a>x < y</a>", false},
      {"<a>]]></a>", false},
      {"<a><![CDATA[x</a>", false},
      {"<a><!-- x -- y --></a>", false},
      {"<!DOCTYPE a><a/>", false},
      {"<?xml version=\"1.1\"?><a/>", false},
      {"<?xml encoding=\"UTF-8\"?><a/>", false},
      {" <?xml version=\"1.0\"?><a/>", false},
      {"<a/><?xml version=\"1.0\"?>", false},
      {"<?xml version=\"1.0\"?>", false},
      {"<a>\xC3</a>", false},
      {"<1a/>", false},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(ParseXml(c.Text).has_value(), c.Valid) << c.Text;
}

// Two elements named p stand around a q, so the lookup by name has to pass over a sibling and
// still keep the order.
TEST(ParseXml, GivesTheTreeWithReferencesResolved) {
  const std::optional<XmlElement> root = ParseXml("<r><p n=\"&quot;1&quot;\">a&lt;&#x263A;</p><q/><p/></r>");
  ASSERT_TRUE(root.has_value());
  ASSERT_EQ(root->Children("p").size(), 2u);
  // Each call of Children returns a new vector, but its pointers lead into root, so they remain
  // valid after that vector is gone.
  EXPECT_EQ(*root->Children("p")[0]->Attribute("n"), "\"1\"");
  // The reference &#x263A; becomes the three bytes E2 98 BA, joined to the '<' that came from
  // &lt;.
  EXPECT_EQ(root->Children("p")[0]->Text, "a<\xE2\x98\xBA");
  EXPECT_EQ(root->Children("q").size(), 1u);
}

// The edge operator has to fit the kind of graph, "--" for graph and "->" for digraph, and
// statements may follow each other without a semicolon. The last group holds texts that Graphviz
// reads but this parser must refuse.
TEST(ParseDot, AcceptsTheSubsetAsGraphvizScansIt) {
  const FormatCase cases[] = {
      {"graph {}", true},
      {"strict graph g { a -- b -- c [color=red, style=\"dashed\"]; node [shape=circle] x=1 }", true},
      {"digraph \"G\" { \"a b\" -> 2.5 [w=-.5]; /* c */ // d\n c }", true},
      {"graph { a [label=\"x\\\\\"] }", true},       // a backslash pair, then the end of the string
      {"graph { a [label=\"x\\\"y\"] }", true},      // an escaped quote
      {"graph { a [label=\"one\\\ntwo\"] }", true},  // a joined line
      {"graph { a -> b }", false},
      {"digraph { a -- b }", false},
      {"graph { \"a }", false},
      {"graph { a [label=\"x\\\"] }", false},  // the quote is escaped: the string runs on
      {"graph { node [a=b }", false},
      {"graph { a [b] }", false},
      {"graph { node }", false},
      {"graph { a -- }", false},
      {"graph { a } b", false},
      {"graph { /* open }", false},
      {"graf { }", false},
      // Graphviz takes the rest with at most a warning; the subset refuses them.
      {"graph { a:p -- b }", false},
      {"graph { subgraph s { a } }", false},
      {"graph { a [label=<b>] }", false},
      {"graph { a [label=\"x\" + \"y\"] }", false},
      {"graph { 1x }", false},
      {"graph { a [label=\"\xC3\"] }", false},
  };
  // Each case was run through Graphviz's dot too.
  for (const FormatCase& c : cases) EXPECT_EQ(ParseDot(c.Text).has_value(), c.Valid) << c.Text;
}

// Covers what the parser hands back: the graph's name, nodes, edges and attributes, and the
// separate step that resolves the escapes of a label.
TEST(ParseDot, GivesNodesEdgesAndTheirLabels) {
  const std::optional<DotGraph> graph =
      ParseDot("graph n {\n  \"A\\\"1\" [xlabel=\"a\\\\b\\nc\"];\n  A -- B -- C [tooltip=t];\n}\n");
  ASSERT_TRUE(graph.has_value());
  EXPECT_EQ(graph->Name, "n");
  // Only the node with a statement of its own is listed; A, B and C appear just as ends of edges
  // and add no nodes.
  ASSERT_EQ(graph->Nodes.size(), 1u);
  EXPECT_EQ(graph->Nodes[0].Id, "A\"1");
  // In an attribute the backslash pairs stay as written, while the escaped quote in the node's
  // name above is already resolved. UnescapeLabel does the rest: the pair becomes one backslash
  // and \n a line break.
  EXPECT_EQ(*FindAttribute(graph->Nodes[0].Attributes, "xlabel"), "a\\\\b\\nc");
  EXPECT_EQ(UnescapeLabel("a\\\\b\\nc"), "a\\b\nc");
  // An escape such as \N, which Graphviz replaces by the node's name, has no fixed text and gives
  // nothing; so does a backslash at the very end.
  EXPECT_EQ(UnescapeLabel("a\\N"), std::nullopt);
  EXPECT_EQ(UnescapeLabel("a\\"), std::nullopt);
  // The chain A -- B -- C counts as two edges, A to B and B to C.
  ASSERT_EQ(graph->Edges.size(), 2u);
  EXPECT_EQ(graph->Edges[1].From, "B");
  EXPECT_EQ(graph->Edges[1].To, "C");
  // The attribute list stands after the whole chain, yet the first edge must carry it too.
  EXPECT_EQ(*FindAttribute(graph->Edges[0].Attributes, "tooltip"), "t");
}

}  // namespace
