#pragma once
// textDocument/codeAction: a quick fix for each link fault in the range
// (velfix's repairs, and the two ways of making a mistyped link's marks
// agree), and source.fixAll with every repair velfix makes by default.
#include <nlohmann/json.hpp>

#include "server_state.hpp"

nlohmann::json CodeActions(LspServer& server, const nlohmann::json& params);
