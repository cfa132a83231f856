#pragma once
// A parser of the Graphviz DOT language, for the subset that graphs written
// by programs use: one graph or digraph (strict or not), node, edge and
// attribute statements, edge chains, `ID = ID`, and IDs as names, numerals
// and double-quoted strings, scanned as Graphviz scans them (in a quoted
// string \" is a quote, \\ stays a pair, a backslash before a line feed
// joins the lines, and every other backslash stays). Subgraphs, ports, HTML
// strings and string concatenation are refused; so is text that is not UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PictureFormats {

using DotAttributes = std::vector<std::pair<std::string, std::string>>;

struct DotNode {
  std::string Id;
  DotAttributes Attributes;
};

struct DotEdge {
  std::string From, To;
  DotAttributes Attributes;
};

struct DotGraph {
  bool Directed = false;
  std::string Name;
  std::vector<DotNode> Nodes;  // the node statements, in order
  std::vector<DotEdge> Edges;  // one per edge operator, in order
};

// Nothing when the text is not a graph of the subset.
std::optional<DotGraph> ParseDot(std::string_view text);

// An attribute's value, or nothing.
const std::string* FindAttribute(const DotAttributes& attributes, std::string_view name);

// A label's text with the escapes that the writer uses resolved: \\ is a
// backslash, \n a line break; nothing when another escape is left.
std::optional<std::string> UnescapeLabel(std::string_view value);

}  // namespace PictureFormats
