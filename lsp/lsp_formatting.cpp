#include "lsp_formatting.hpp"

#include "lsp_documents.hpp"
#include "lsp_json.hpp"
#include "map_text_sort.hpp"

nlohmann::json FormatDocument(LspServer& server, const nlohmann::json& params) {
  const OpenDocument& document = DocumentOf(server, params);
  const MapTextBytes map = MapBytesOf(document.Text.Characters);
  if (map.Unmapped) {
    const TextPosition at = PositionOf(document.Text, *map.Unmapped, server.Encoding);
    throw RequestError(RpcErrors::RequestFailed, "line " + std::to_string(at.Line + 1) +
                                                     " holds a character that code page 437 lacks");
  }
  const SortedMapText sorted = SortMapText(server.Header, MapTextPart(map.Bytes));
  if (!sorted.stop.empty()) throw RequestError(RpcErrors::RequestFailed, sorted.stop);
  nlohmann::json edits = nlohmann::json::array();
  if (!sorted.text) return edits;
  std::u32string characters = CharactersOf(*sorted.text, map.CodePage);
  if (characters == document.Text.Characters) return edits;
  edits.push_back({{"range", RangeJson(document.Text, 0, document.Text.Characters.size(), server.Encoding)},
                   {"newText", EncodedUtf8(characters)}});
  return edits;
}
