#pragma once
// The open documents: opened, changed (whole or by ranges) and closed, each
// judged anew after every change and its diagnostics pushed with its
// version.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "editor_text.hpp"
#include "server_state.hpp"
#include "map_findings.hpp"

// A document's text as the map file's bytes, and what is found in them.
struct MapAnalysis {
  MapTextBytes Map;
  std::size_t TextLength = 0;  // the bytes before the first character 26
  std::size_t HeaderLines = 0;
  MapFindings Findings;
  std::string_view Text() const { return std::string_view(Map.Bytes).substr(0, TextLength); }
};

MapAnalysis AnalyseDocument(const LspServer& server, const OpenDocument& document, MapDetail detail);

void DidOpen(LspServer& server, const nlohmann::json& params);
void DidChange(LspServer& server, const nlohmann::json& params);
void DidClose(LspServer& server, const nlohmann::json& params);

// The diagnostic of a finding, as published.
nlohmann::json DiagnosticJson(const std::string& uri, const OpenDocument& document, const MapAnalysis& analysis,
                              const MapFinding& finding, PositionEncoding encoding);
void PublishDiagnostics(LspServer& server, const std::string& uri, const OpenDocument& document);
