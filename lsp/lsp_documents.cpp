#include "lsp_documents.hpp"

#include <algorithm>

#include "header_block.hpp"
#include "lsp_json.hpp"
#include "map_repairs.hpp"
#include "map_text_sort.hpp"
#include "whole_number.hpp"

namespace {

const char* CodeOf(FindingKind kind) {
  switch (kind) {
    case FindingKind::Record: return "record";
    case FindingKind::DoubleEntry: return "double-entry";
    case FindingKind::OneSided: return "one-sided";
    case FindingKind::Mistyped: return "mistyped";
    case FindingKind::NoEntry: return "no-entry";
  }
  return "record";
}

const std::string& TextOf(const nlohmann::json& change) {
  const nlohmann::json& text = Member(change, "text");
  // Anything but a string becomes an error for the client, before the typed access below.
  if (!text.is_string()) throw RequestError(RpcError::InvalidParams, "a change's text is no text");
  return text.get_ref<const std::string&>();
}

// The text of an opened document or of a whole change, taken out of the
// message, so that a large document is not held twice.
std::string TakeText(nlohmann::json& holder) {
  // Called only for its check, which throws before anything is moved.
  TextOf(holder);
  return std::move(holder["text"].get_ref<std::string&>());
}

// The header block of a document's map text. It mostly ends within the
// text's first block: only one that may reach past it is looked for in the
// whole map text, joined.
std::size_t HeaderLinesOf(const LspServer& server, OpenDocument& document) {
  const BlockText& bytes = document.Text.Bytes;
  if (bytes.Blocks.size() > 1) {
    const std::size_t lines = HeaderLineCount(server.Settings.Header, BlockBytes(bytes, 0).substr(0, document.MapSize));
    if (lines < bytes.Blocks[0].Lines.size()) return lines;
  }
  return HeaderLineCount(server.Settings.Header, JoinedBytes(document.Text.Bytes).substr(0, document.MapSize));
}

}  // namespace

MapAnalysis AnalyseDocument(const OpenDocument& document) {
  MapAnalysis analysis;
  analysis.Map = document.Map();
  analysis.HeaderLines = document.Model.HeaderLines;
  analysis.Findings = FindMapFaults(analysis.Text(), document.Model);
  return analysis;
}

void TellHeaderWordMissing(LspServer& server, const std::string& uri, OpenDocument& document) {
  const SorterSettings& header = server.Settings.Header;
  if (header.SortMode != SorterMode::AfterWord) return;
  const HeaderSetting setting{HeaderSetting::Kind::UpToWord, 0, header.SearchWord};
  if (ScanHeader(setting, JoinedBytes(document.Text.Bytes).substr(0, document.MapSize)).Ended) return;
  ShowMessage(
      server, kWarningMessage,
      "no line of " + uri + " holds the header word \"" + header.SearchWord + "\": every line is taken as the header");
}

void ReadModel(const LspServer& server, OpenDocument& document) {
  document.Model = MapModel();  // the old one let go before the new one is read
  const std::string_view text = MapTextPart(JoinedBytes(document.Text.Bytes));
  document.MapSize = text.size();
  document.Model = ReadMapModel(MachineWorkPlan(), text, HeaderLineCount(server.Settings.Header, text));
}

nlohmann::json DiagnosticJson(const std::string& uri, const OpenDocument& document, const MapAnalysis& analysis,
                              const MapFinding& finding, PositionEncoding encoding) {
  // A message quotes the file's bytes: the editor is shown their characters.
  const auto shown = [&document](const std::string& message) { return Utf8OfBytes(message, document.Text.Encoding); };
  const auto location = [&](const MapSpan& span) {
    return nlohmann::json{{"uri", uri}, {"range", RangeJson(document.Text, span.Start, span.End, encoding)}};
  };
  nlohmann::json diagnostic = {
      {"range", RangeJson(document.Text, finding.Shown.Start, finding.Shown.End, encoding)},
      {"severity", 1},
      {"source", "velmark"},
      {"code", CodeOf(finding.Kind)},
      {"message", shown(finding.Message)},
  };
  const std::string refusal = RefusalOf(analysis.Text(), analysis.Findings, finding);
  if (!refusal.empty()) diagnostic["message"] = shown(finding.Message + " (" + refusal + ")");
  nlohmann::json related = nlohmann::json::array();
  if (finding.Related)
    related.push_back({{"location", location(*finding.Related)}, {"message", shown(finding.RelatedMessage)}});
  if (finding.Shown.Start != finding.Span.Start)
    related.push_back({{"location", location(finding.Span)},
                       {"message", "the entry, on line " +
                                       std::to_string(MapLineHolding(analysis.Findings.Map, finding.Span.Start) + 1)}});
  if (!related.empty()) diagnostic["relatedInformation"] = std::move(related);
  return diagnostic;
}

// The protocol sends a document's whole list with every change: a file of a
// great many faults would send some 300 bytes of each on every keystroke,
// more than an editor shows with use. The first kShownFindings in line order
// are sent, and one more on the next fault's place tells how many velcheck
// reports besides.
void PublishDiagnostics(LspServer& server, const std::string& uri, const OpenDocument& document) {
  constexpr std::size_t kShownFindings = 1000;
  const MapAnalysis analysis = AnalyseDocument(document);
  const std::vector<MapFinding>& findings = analysis.Findings.Findings;
  nlohmann::json diagnostics = nlohmann::json::array();
  for (std::size_t at = 0; at < std::min(findings.size(), kShownFindings); ++at)
    diagnostics.push_back(DiagnosticJson(uri, document, analysis, findings[at], server.Encoding));
  if (findings.size() > kShownFindings) {
    const MapSpan& next = findings[kShownFindings].Shown;
    diagnostics.push_back({{"range", RangeJson(document.Text, next.Start, next.End, server.Encoding)},
                           {"severity", 1},
                           {"source", "velmark"},
                           {"code", "more"},
                           {"message", FormatNumber(static_cast<std::int64_t>(findings.size() - kShownFindings)) +
                                           " more faults from here on, not shown (velcheck lists them all)"}});
  }
  SendNotification(server, "textDocument/publishDiagnostics",
                   {{"uri", uri}, {"version", document.Version}, {"diagnostics", std::move(diagnostics)}});
}

void DidOpen(LspServer& server, nlohmann::json& params) {
  const std::string uri = UriOf(params);
  nlohmann::json& item = params["textDocument"];
  OpenDocument& document = server.Documents[uri];
  SetEditorText(document.Text, TakeText(item), server.Settings.Encoding);
  const auto version = item.find("version");
  document.Version = version != item.end() && version->is_number_integer() ? version->get<std::int64_t>() : 0;
  ReadModel(server, document);
  TellHeaderWordMissing(server, uri, document);
  PublishDiagnostics(server, uri, document);
}

void DidChange(LspServer& server, nlohmann::json& params) {
  const std::string uri = UriOf(params);
  const auto found = server.Documents.find(uri);
  if (found == server.Documents.end()) {
    LogLine("didChange for a document that is not open, ignored: " + uri);
    return;
  }
  if (!Member(params, "contentChanges").is_array())
    throw RequestError(RpcError::InvalidParams, "contentChanges is no list");
  nlohmann::json& changes = params["contentChanges"];
  const nlohmann::json& version = Member(Member(params, "textDocument"), "version");
  // Several changes apply to a copy of the text, so that one that does not
  // fit changes nothing; a single one, which changes nothing when it does
  // not fit, applies in place (a copy of a large text would cost more than
  // its judgement), and the model follows it where it can.
  OpenDocument& document = found->second;
  EditorText copy;
  if (changes.size() > 1) copy = document.Text;
  EditorText& text = changes.size() > 1 ? copy : document.Text;
  const bool wholeMap = document.MapSize == TextSize(document.Text.Bytes);
  std::optional<TextEdit> edit;
  for (nlohmann::json& change : changes) {
    if (!change.is_object() || !change.contains("range")) {
      SetEditorText(text, TakeText(change), server.Settings.Encoding);
      edit.reset();
      continue;
    }
    const nlohmann::json& range = Member(change, "range");
    edit = ReplaceRange(text, PositionFrom(Member(range, "start")), PositionFrom(Member(range, "end")), TextOf(change),
                        server.Encoding);
    if (!edit) throw RequestError(RpcError::InvalidParams, "a change's range ends before it starts");
  }
  if (version.is_number_integer()) document.Version = version.get<std::int64_t>();
  if (&text == &copy) document.Text = std::move(copy);
  // A text without a character 26 has one after the edit only among the bytes it put in.
  const bool stillWhole =
      changes.size() == 1 && edit && wholeMap &&
      CopyBytes(document.Text.Bytes, edit->Start, edit->Start + edit->Length).find('\x1a') == std::string::npos;
  if (stillWhole) document.MapSize = TextSize(document.Text.Bytes);
  if (!stillWhole ||
      !UpdateMapModel(MachineWorkPlan(), document.Model, document.Text.Bytes, HeaderLinesOf(server, document), *edit))
    ReadModel(server, document);
  PublishDiagnostics(server, uri, document);
}

void DidClose(LspServer& server, const nlohmann::json& params) {
  const std::string uri = UriOf(params);
  // Erasing also tells whether the document was open; if it was not, nothing is sent.
  if (server.Documents.erase(uri) == 0) {
    LogLine("didClose for a document that is not open, ignored: " + uri);
    return;
  }
  // The editor drops a closed document's diagnostics only when told.
  SendNotification(server, "textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", nlohmann::json::array()}});
}
