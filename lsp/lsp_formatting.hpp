#pragma once
// textDocument/formatting: keldoran's sort of the document under the header
// setting, byte for byte what keldoran writes for the same text (what
// follows a character 26 kept as it is), as the edits of the lines that
// change, in the document's own line ends; a last line without a line end
// gets one, as keldoran writes it. A sorted file gets no edit. A line
// keldoran refuses fails the request with keldoran's message, and nothing
// changes.
#include <nlohmann/json.hpp>

#include "server_state.hpp"

nlohmann::json FormatDocument(LspServer& server, const nlohmann::json& params);
