#pragma once
// textDocument/semanticTokens (full and range): the fields of every line as
// the record parser reads them, for an editor without a grammar of its own:
// a line's callsign (a declaration) and the callsigns of its link list as
// variables, the locator as a string, type, frequency and radius as numbers,
// a link's type mark as an operator, the comment and the header block's
// lines as comments. A line is marked up to its first fault, as far as the
// parser read it.
#include <nlohmann/json.hpp>

#include "server_state.hpp"

// The legend that the capabilities announce.
nlohmann::json SemanticTokensLegend();

nlohmann::json SemanticTokensFull(LspServer& server, const nlohmann::json& params);
nlohmann::json SemanticTokensRange(LspServer& server, const nlohmann::json& params);
