#include "lsp_semantic_tokens.hpp"

#include <algorithm>

#include "lsp_json.hpp"
#include "map_findings.hpp"
#include "record_line.hpp"
#include "record_parser.hpp"

namespace {

// The legend's order: a token's type is its index.
enum class TokenType : int { Variable, String, Number, Operator, Comment };
constexpr int kDeclaration = 1;  // the legend's first modifier, as a bit

struct Token {
  std::size_t Start = 0;  // in the text
  std::size_t End = 0;
  TokenType Type = TokenType::Variable;
  int Modifiers = 0;
};

void AddRecordTokens(std::vector<Token>& tokens, const MapText& text, const LineSpan& line, RecordParse& parse,
                     std::vector<std::string_view>& entries) {
  entries.clear();
  parse = RecordParse{};
  parse.LinkTexts = &entries;
  const std::string_view bytes = MapBytes(text, line);
  ReadRecord(RecordText(bytes, {0, line.Length}), parse);
  // A view into the line's bytes as a token of the text.
  const auto add = [&](std::string_view part, TokenType type, int modifiers = 0) {
    if (part.empty()) return;
    const MapSpan span = SpanOf(line.Start, bytes, part);
    tokens.push_back({span.Start, span.End, type, modifiers});
  };
  add(parse.Callsign, TokenType::Variable, kDeclaration);
  add(parse.Locator, TokenType::String);
  for (const std::string_view number : {parse.TypeText, parse.FrequencyText, parse.RadiusText})
    add(number, TokenType::Number);
  for (const std::string_view entry : entries) {
    const bool marked = !entry.empty() && std::string_view("!#$%&@").find(entry.back()) != std::string_view::npos;
    add(entry.substr(0, entry.size() - (marked ? 1 : 0)), TokenType::Variable);
    if (marked) add(entry.substr(entry.size() - 1), TokenType::Operator);
  }
  add(parse.Comment, TokenType::Comment);
}

// The tokens of the lines from `first` to before `last`, in text order.
std::vector<Token> TokensOf(const OpenDocument& document, std::size_t first, std::size_t last) {
  const MapText text = document.Map();
  std::vector<Token> tokens;
  RecordParse parse;
  std::vector<std::string_view> entries;
  for (std::size_t index = first; index < std::min(last, text.LineCount); ++index) {
    const LineSpan line = MapLine(text, index);
    if (index < document.Model.HeaderLines)
      tokens.push_back({line.Start, line.Start + line.Length, TokenType::Comment, 0});
    else
      AddRecordTokens(tokens, text, line, parse, entries);
  }
  return tokens;
}

// The protocol's relative form: each token's line and start from the one
// before, its length and type, in the client's units. A token never spans
// an editor's line: a map-file line with a bare LF in it is two of them, so
// such a token is cut there.
nlohmann::json Encoded(const EditorText& text, const std::vector<Token>& tokens, PositionEncoding encoding) {
  std::vector<std::uint32_t> data;
  data.reserve(tokens.size() * 5);
  TextPosition previous;
  for (const Token& token : tokens) {
    const TextPosition start = PositionOf(text, token.Start, encoding);
    const TextPosition end = PositionOf(text, token.End, encoding);
    const std::size_t length =
        end.Line == start.Line
            ? end.Character - start.Character
            : PositionOf(text, IndexOf(text, {start.Line, SIZE_MAX}, encoding), encoding).Character - start.Character;
    if (length == 0) continue;
    const std::size_t deltaLine = start.Line - previous.Line;
    data.push_back(static_cast<std::uint32_t>(deltaLine));
    data.push_back(static_cast<std::uint32_t>(deltaLine == 0 ? start.Character - previous.Character : start.Character));
    data.push_back(static_cast<std::uint32_t>(length));
    data.push_back(static_cast<std::uint32_t>(token.Type));
    data.push_back(static_cast<std::uint32_t>(token.Modifiers));
    previous = start;
  }
  return {{"data", std::move(data)}};
}

}  // namespace

nlohmann::json SemanticTokensLegend() {
  return {{"tokenTypes", {"variable", "string", "number", "operator", "comment"}}, {"tokenModifiers", {"declaration"}}};
}

nlohmann::json SemanticTokensFull(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  return Encoded(document.Text, TokensOf(document, 0, document.Map().LineCount), server.Encoding);
}

nlohmann::json SemanticTokensRange(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const MapLineRange lines = MapLinesOfRange(server, document, params);
  return Encoded(document.Text, TokensOf(document, lines.First, lines.Last + 1), server.Encoding);
}
