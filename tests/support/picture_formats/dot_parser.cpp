/*
 * Turns DOT text into a DotGraph in two layers. DotScanner cuts the text into tokens on demand,
 * and DotReader walks the grammar with one token of lookahead, taking each token only once it
 * fits. A scanning error arrives as an Invalid token, which fits nowhere in the grammar, so both
 * kinds of failure end as an empty result from ParseDot. Quoted values keep their backslash pairs,
 * which is the form that UnescapeLabel expects afterwards.
 */
#include "dot_parser.hpp"

#include "utf8_scan.hpp"

namespace PictureFormats {

namespace {

struct Token {
  enum class Kind { End, Id, Keyword, Punctuation, EdgeOperator, Invalid } Kind = Kind::End;
  std::string Text;  // an ID's value, a keyword in small letters, the punctuation or operator
};

// Bytes from 0x80 up count as letters, so a UTF-8 character outside ASCII stays whole within a
// name. The cast matters where char is signed and such bytes are negative.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

class DotScanner {
 public:
  explicit DotScanner(std::string_view text) : text_(text) {}

  Token Next() {
    if (!SkipBlanksAndComments()) return {Token::Kind::Invalid, ""};
    if (at_ >= text_.size()) return {};
    const char c = text_[at_];
    if (std::string_view("{}[]=;,").find(c) != std::string_view::npos) {
      ++at_;
      return {Token::Kind::Punctuation, std::string(1, c)};
    }
    // This has to come before the numerals, which also begin with '-'. At the last byte substr
    // returns a shorter view, so neither comparison reads past the end.
    if (text_.substr(at_, 2) == "--" || text_.substr(at_, 2) == "->") {
      at_ += 2;
      return {Token::Kind::EdgeOperator, std::string(text_.substr(at_ - 2, 2))};
    }
    if (c == '"') return QuotedString();
    if (IsNameStart(c)) {
      const std::size_t start = at_;
      while (at_ < text_.size() && (IsNameStart(text_[at_]) || IsDigit(text_[at_]))) ++at_;
      const std::string word(text_.substr(start, at_ - start));
      // Keywords match in any letter case, so DiGraph is one. A quoted "graph" does not come
      // through here and stays an ID.
      const std::string lowered = Lowered(word);
      for (std::string_view keyword : {"node", "edge", "graph", "digraph", "subgraph", "strict"})
        if (lowered == keyword) return {Token::Kind::Keyword, lowered};
      return {Token::Kind::Id, word};
    }
    if (c == '-' || c == '.' || IsDigit(c)) return Numeral();
    return {Token::Kind::Invalid, ""};
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;

  // False for a comment that does not end.
  bool SkipBlanksAndComments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      const bool lineStart = at_ == 0 || text_[at_ - 1] == '\n';
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++at_;
      } else if (text_.substr(at_, 2) == "//" || (c == '#' && lineStart)) {
        const std::size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end;
      } else if (text_.substr(at_, 2) == "/*") {
        const std::size_t end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) return false;
        at_ = end + 2;
      } else {
        return true;
      }
    }
    return true;
  }

  Token QuotedString() {
    std::string value;
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return {Token::Kind::Id, value};
      }
      if (c == '\\' && text_.substr(at_ + 1, 1) == "\"") {
        value += '"';
        at_ += 2;
      } else if (c == '\\' && text_.substr(at_ + 1, 1) == "\\") {
        // The pair is taken in one step so that its second backslash cannot escape a quote behind
        // it: in "a\\" the last quote ends the string. Both backslashes stay in the value.
        value += "\\\\";
        at_ += 2;
      } else if (c == '\\' && text_.substr(at_ + 1, 1) == "\n") {
        at_ += 2;
      } else {
        value += c;
        ++at_;
      }
    }
    return {Token::Kind::Invalid, ""};
  }

  // -?(\.[0-9]+|[0-9]+(\.[0-9]*)?), which must not run into a name.
  Token Numeral() {
    const std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    // Digits on both sides of the point count together, so -.5 and 5. pass, while a lone '-' or
    // '.' has none and is refused.
    std::size_t digits = 0;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_, ++digits;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_, ++digits;
    }
    if (digits == 0 || (at_ < text_.size() && (IsNameStart(text_[at_]) || text_[at_] == '.')))
      return {Token::Kind::Invalid, ""};
    return {Token::Kind::Id, std::string(text_.substr(start, at_ - start))};
  }
};

class DotReader {
 public:
  // From here on token_ is the first token not yet taken; the methods below rely on that and
  // restore it with Advance.
  explicit DotReader(std::string_view text) : scanner_(text) { Advance(); }

  std::optional<DotGraph> Graph() {
    DotGraph graph;
    if (IsKeyword("strict")) Advance();
    if (IsKeyword("digraph")) {
      graph.Directed = true;
    } else if (!IsKeyword("graph")) {
      return std::nullopt;
    }
    Advance();
    if (token_.Kind == Token::Kind::Id) {
      graph.Name = token_.Text;
      Advance();
    }
    if (!TakePunctuation("{")) return std::nullopt;
    while (!TakePunctuation("}")) {
      // A statement that succeeds has taken at least one token, and one that meets the end of the
      // text fails, so the loop ends even without a closing brace.
      if (!Statement(graph)) return std::nullopt;
      TakePunctuation(";");
    }
    if (token_.Kind != Token::Kind::End) return std::nullopt;
    return graph;
  }

 private:
  DotScanner scanner_;
  Token token_;

  void Advance() { token_ = scanner_.Next(); }
  bool IsKeyword(std::string_view word) const { return token_.Kind == Token::Kind::Keyword && token_.Text == word; }
  bool TakePunctuation(std::string_view mark) {
    if (token_.Kind != Token::Kind::Punctuation || token_.Text != mark) return false;
    Advance();
    return true;
  }

  std::optional<std::string> Id() {
    if (token_.Kind != Token::Kind::Id) return std::nullopt;
    std::string id = token_.Text;
    Advance();
    return id;
  }

  // [a=b, c=d; e=f] [more], the brackets optional as a whole.
  bool AttributeLists(DotAttributes& attributes) {
    while (TakePunctuation("[")) {
      while (!TakePunctuation("]")) {
        const std::optional<std::string> name = Id();
        if (!name || !TakePunctuation("=")) return false;
        const std::optional<std::string> value = Id();
        if (!value) return false;
        attributes.emplace_back(*name, *value);
        // One separator at most is taken, and it may be missing: [a=b c=d] reads as two
        // attributes.
        if (!TakePunctuation(",")) TakePunctuation(";");
      }
    }
    return true;
  }

  bool Statement(DotGraph& graph) {
    if (IsKeyword("graph") || IsKeyword("node") || IsKeyword("edge")) {
      Advance();
      DotAttributes defaults;
      // The bracket is tested first because AttributeLists also accepts its absence. The defaults
      // are checked for their form and then dropped; they do not reach the nodes or edges.
      return token_.Kind == Token::Kind::Punctuation && token_.Text == "[" && AttributeLists(defaults);
    }
    const std::optional<std::string> first = Id();
    if (!first) return false;
    if (TakePunctuation("=")) return Id().has_value();
    std::vector<std::string> chain{*first};
    while (token_.Kind == Token::Kind::EdgeOperator) {
      if (token_.Text != (graph.Directed ? "->" : "--")) return false;
      Advance();
      const std::optional<std::string> next = Id();
      if (!next) return false;
      chain.push_back(*next);
    }
    DotAttributes attributes;
    if (!AttributeLists(attributes)) return false;
    if (chain.size() == 1) {
      graph.Nodes.push_back({*first, attributes});
    } else {
      // a -> b -> c [x=1] becomes the edges a to b and b to c, each with its own copy of x=1. The
      // IDs in a chain add nothing to Nodes.
      for (std::size_t i = 0; i + 1 < chain.size(); ++i) graph.Edges.push_back({chain[i], chain[i + 1], attributes});
    }
    return true;
  }
};

}  // namespace

std::optional<DotGraph> ParseDot(std::string_view text) {
  if (!IsUtf8(text)) return std::nullopt;
  return DotReader(text).Graph();
}

// The pointer leads into `attributes` and holds only as long as that vector lives unchanged.
const std::string* FindAttribute(const DotAttributes& attributes, std::string_view name) {
  for (const auto& [attributeName, value] : attributes)
    if (attributeName == name) return &value;
  return nullptr;
}

std::optional<std::string> UnescapeLabel(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
    } else if (i + 1 < value.size() && (value[i + 1] == '\\' || value[i + 1] == 'n')) {
      // Stepping i over the second character keeps a pair together: two backslashes and an n
      // become a backslash and an n, not a line break.
      text += value[++i] == 'n' ? '\n' : '\\';
    } else {
      return std::nullopt;
    }
  }
  return text;
}

}  // namespace PictureFormats
