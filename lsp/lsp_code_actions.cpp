/*
 * Analyses the document afresh, turns the repairs of each finding that touches the requested range
 * into quick fixes, then adds one action that carries the whole document's repairs. CodeActions
 * asks Wanted before each of these two parts, and both pass their byte edits through
 * WorkspaceEdit, which turns them into editor ranges and text or refuses them. An action whose
 * edits are refused is left out, so the answer may be an empty list but holds no half repair.
 */
#include "lsp_code_actions.hpp"

#include <optional>
#include <string>
#include <vector>

#include "lsp_documents.hpp"
#include "lsp_json.hpp"
#include "map_repairs.hpp"

namespace {

// Whether the client's `only` list, if any, asks for actions of `kind`: a
// listed kind takes in the kinds below it ("source" takes "source.fixAll").
bool Wanted(const nlohmann::json& context, const std::string& kind) {
  const auto only = context.find("only");
  // A missing or malformed `only` filters nothing, while an empty list gets past this line and
  // asks for nothing.
  if (only == context.end() || !only->is_array()) return true;
  for (const nlohmann::json& listed : *only) {
    if (!listed.is_string()) continue;
    const std::string& prefix = listed.get_ref<const std::string&>();
    // The added "." keeps "quick" from taking in "quickfix"; searching from 0 tests the start of
    // `kind` alone.
    if (kind == prefix || kind.rfind(prefix + ".", 0) == 0) return true;
  }
  return false;
}

// The edits as the workspace edit of the document; nothing when an edit
// would touch a character that no byte stands for.
std::optional<nlohmann::json> WorkspaceEdit(const std::string& uri, const OpenDocument& document,
                                            const std::vector<MapEdit>& edits, PositionEncoding encoding) {
  nlohmann::json textEdits = nlohmann::json::array();
  for (const MapEdit& edit : edits) {
    // One such edit refuses the whole set, since the edits of a repair belong together.
    if (FirstUnmapped(document.Text, edit.Span.Start, edit.Span.End)) return std::nullopt;
    // All ranges are counted in the text as it stands, not as earlier edits of the list would
    // leave it.
    textEdits.push_back({{"range", RangeJson(document.Text, edit.Span.Start, edit.Span.End, encoding)},
                         {"newText", EditorUtf8OfBytes(document.Text, edit.Bytes)}});
  }
  return nlohmann::json{{"changes", {{uri, std::move(textEdits)}}}};
}

}  // namespace

nlohmann::json CodeActions(LspServer& server, const nlohmann::json& params) {
  const std::string uri = UriOf(params);
  const OpenDocument& document = DocumentOf(server, params);
  const nlohmann::json& range = Member(params, "range");
  const std::size_t from = IndexOf(document.Text, PositionFrom(Member(range, "start")), server.Encoding);
  const std::size_t to = IndexOf(document.Text, PositionFrom(Member(range, "end")), server.Encoding);
  const auto context = params.find("context");
  // A named object, because `given` is a reference and needs something that lives as long as the
  // function.
  const nlohmann::json noContext = nlohmann::json::object();
  const nlohmann::json& given = context != params.end() && context->is_object() ? *context : noContext;

  const MapAnalysis analysis = AnalyseDocument(document);
  nlohmann::json actions = nlohmann::json::array();
  if (Wanted(given, "quickfix")) {
    for (const MapFinding& finding : analysis.Findings.Findings) {
      // Both ends count, so a bare cursor works: with from = to = 15, a span from 10 to 15 is
      // touched.
      const auto touched = [&](const MapSpan& span) { return span.End >= from && span.Start <= to; };
      if (!touched(finding.Span) && !touched(finding.Shown)) continue;
      for (const MapRepair& repair : RepairsOf(analysis.Text(), analysis.Findings, finding)) {
        const auto edit = WorkspaceEdit(uri, document, repair.Edits, server.Encoding);
        if (!edit) continue;
        actions.push_back({{"title", repair.Title},
                           {"kind", "quickfix"},
                           {"isPreferred", repair.Preferred},
                           {"diagnostics", {DiagnosticJson(uri, document, analysis, finding, server.Encoding)}},
                           {"edit", *edit}});
      }
    }
  }
  if (Wanted(given, "source.fixAll")) {
    // The requested range plays no part here: the repairs are those of the whole map text.
    const std::vector<MapEdit> edits = AllRepairs(analysis.Text(), analysis.Findings, analysis.HeaderLines);
    const auto edit = edits.empty() ? std::nullopt : WorkspaceEdit(uri, document, edits, server.Encoding);
    if (edit)
      actions.push_back({{"title", "Repair every link as velfix does"}, {"kind", "source.fixAll"}, {"edit", *edit}});
  }
  return actions;
}
