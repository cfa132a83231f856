/*
 * Answers a formatting request by sorting the open document's map text as bytes and returning
 * either no edit or one that replaces the whole text. Refusals leave as a RequestError, so a
 * failing request changes nothing.
 */
#include "lsp_formatting.hpp"

#include "lsp_documents.hpp"
#include "lsp_json.hpp"
#include "map_text_sort.hpp"

nlohmann::json FormatDocument(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const EditorText& text = document.Text;
  if (const std::optional<std::size_t> unmapped = FirstUnmapped(text, 0, text.Bytes.size())) {
    const TextPosition at = PositionOf(text, *unmapped, server.Encoding);
    throw RequestError(RpcError::RequestFailed,
                       "line " + std::to_string(at.Line + 1) + " holds a character that code page 437 lacks");
  }
  const SortedMapText sorted = SortMapText(server.Header, MapTextPart(text.Bytes));
  if (!sorted.Stop.empty()) throw RequestError(RpcError::RequestFailed, sorted.Stop);
  nlohmann::json edits = nlohmann::json::array();
  if (!sorted.Text) return edits;
  // No character stands for no byte here, so bytes alike are characters alike.
  if (*sorted.Text == text.Bytes) return edits;
  edits.push_back({{"range", RangeJson(text, 0, text.Bytes.size(), server.Encoding)},
                   {"newText", Utf8OfBytes(*sorted.Text, text.CodePage)}});
  return edits;
}
