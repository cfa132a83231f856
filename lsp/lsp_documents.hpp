#pragma once
// The open documents: opened, changed (whole or by ranges) and closed, each
// judged anew after every change and its diagnostics pushed with its
// version.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "editor_text.hpp"
#include "map_findings.hpp"
#include "server_state.hpp"

// What is found in a document's map text, the bytes before its first
// character 26 (the document's own, which the analysis does not outlive).
struct MapAnalysis {
  MapText Map;
  std::size_t HeaderLines = 0;
  MapFindings Findings;
  const MapText& Text() const { return Map; }
};

MapAnalysis AnalyseDocument(const OpenDocument& document);

// Reads the document's model anew, as after a change of the header setting.
void ReadModel(const LspServer& server, OpenDocument& document);
// A header word that no line of the document holds makes every line the
// header, as keldoran and velfix read it: the user is told, as velfix tells it.
void TellHeaderWordMissing(LspServer& server, const std::string& uri, OpenDocument& document);

// These take the documents' texts out of `params`.
void DidOpen(LspServer& server, nlohmann::json& params);
void DidChange(LspServer& server, nlohmann::json& params);
void DidClose(LspServer& server, const nlohmann::json& params);

// The diagnostic of a finding, as published.
nlohmann::json DiagnosticJson(const std::string& uri, const OpenDocument& document, const MapAnalysis& analysis,
                              const MapFinding& finding, PositionEncoding encoding);
void PublishDiagnostics(LspServer& server, const std::string& uri, const OpenDocument& document);
