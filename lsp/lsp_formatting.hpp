#pragma once
// textDocument/formatting: keldoran's sort of the document under the header
// setting, byte for byte what keldoran writes for the same text, as one edit
// of the whole document; a line keldoran refuses fails the request with
// keldoran's message, and nothing changes.
#include <nlohmann/json.hpp>

#include "server_state.hpp"

nlohmann::json FormatDocument(LspServer& server, const nlohmann::json& params);
