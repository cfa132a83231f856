#include "lsp_formatting.hpp"

#include "lsp_documents.hpp"
#include "lsp_json.hpp"
#include "map_text_sort.hpp"
#include "text_lines.hpp"
#include "work_blocks.hpp"

namespace {

constexpr std::string_view kFileLineEnd = "\r\n";

// What follows a line of the map text up to the next one: its line end,
// or nothing for a last line without one.
std::string_view LineEndAfter(std::string_view map, const LineSpan& line) {
  const std::size_t end = line.Start + line.Length;
  std::size_t next = end;
  if (next < map.size() && map[next] == '\r') ++next;
  if (next < map.size() && map[next] == '\n') ++next;
  return map.substr(end, next - end);
}

// The document's line end stands for the file's CR LF: as it is, or as the
// CR of a text held with LF line ends.
bool IsFileLineEnd(const EditorText& text, std::string_view lineEnd) {
  return lineEnd == kFileLineEnd || (text.LfLineEnds && lineEnd == "\r");
}

nlohmann::json Edit(nlohmann::json range, std::string newText) {
  return {{"range", std::move(range)}, {"newText", std::move(newText)}};
}

// The line end that a last line lacks. At the document's very end the
// range reaches past its last line, which an editor that keeps a final line
// end of its own on saving (Neovim's 'fixeol') takes for that line end
// instead of adding an empty line; every editor puts the text at the end.
nlohmann::json FinalLineEnd(const EditorText& text, std::size_t at, PositionEncoding encoding) {
  nlohmann::json range = RangeJson(text, at, at, encoding);
  if (at == TextSize(text.Bytes)) range["end"] = {{"line", EditorLineCount(text)}, {"character", 0}};
  return Edit(std::move(range), EditorUtf8OfBytes(text, kFileLineEnd));
}

}  // namespace

nlohmann::json FormatDocument(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const EditorText& text = document.Text;
  const PositionEncoding encoding = server.Encoding;
  if (const std::optional<std::size_t> unmapped = FirstUnmapped(text, 0, TextSize(text.Bytes))) {
    const TextPosition at = PositionOf(text, *unmapped, encoding);
    throw RequestError(RpcError::RequestFailed,
                       "line " + std::to_string(at.Line + 1) + " holds a character that code page 437 lacks");
  }
  // The sort reads the text in one piece: a copy, as the sorted text is one.
  const std::string bytes = CopyBytes(text.Bytes, 0, document.MapSize);
  const std::string_view map = bytes;
  const SortedMapText sorted = SortMapText(server.Settings.Header, map);
  if (!sorted.Stop.empty()) throw RequestError(RpcError::RequestFailed, Utf8OfBytes(sorted.Stop, text.Encoding));
  nlohmann::json edits = nlohmann::json::array();
  if (!sorted.Text) return edits;
  // The sort keeps every line, so the lines that differ are the edits, and
  // what follows the map text (from a character 26 on) stays as it is.
  const WorkPlan plan = MachineWorkPlan();
  const std::vector<LineSpan> lines = SplitLines(plan, map);
  const std::vector<LineSpan> sortedLines = SplitLines(plan, *sorted.Text);
  if (lines.size() != sortedLines.size())
    throw RequestError(RpcError::InternalError, "the sorted text has another number of lines");
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const LineSpan& line = lines[index];
    const std::string_view mine = map.substr(line.Start, line.Length);
    const std::string_view theirs =
        std::string_view(*sorted.Text).substr(sortedLines[index].Start, sortedLines[index].Length);
    const std::size_t end = line.Start + line.Length;
    if (mine != theirs)
      edits.push_back(Edit(RangeJson(text, line.Start, end, encoding), EditorUtf8OfBytes(text, theirs)));
    const std::string_view lineEnd = LineEndAfter(map, line);
    if (lineEnd.empty())
      edits.push_back(FinalLineEnd(text, end, encoding));
    else if (!IsFileLineEnd(text, lineEnd))
      edits.push_back(
          Edit(RangeJson(text, end, end + lineEnd.size(), encoding), EditorUtf8OfBytes(text, kFileLineEnd)));
  }
  return edits;
}
