#pragma once
// Finding one's way in a map file: from a callsign to the lines of its
// station (definition), to every entry naming it (references), what it is
// and how its links fare (hover), the stations as symbols, callsigns and
// marks completed inside a link list, and a callsign renamed everywhere.
#include <nlohmann/json.hpp>

#include "server_state.hpp"

nlohmann::json Definition(LspServer& server, const nlohmann::json& params);
nlohmann::json References(LspServer& server, const nlohmann::json& params);
nlohmann::json Hover(LspServer& server, const nlohmann::json& params);
nlohmann::json DocumentSymbols(LspServer& server, const nlohmann::json& params);
nlohmann::json Completion(LspServer& server, const nlohmann::json& params);
nlohmann::json PrepareRename(LspServer& server, const nlohmann::json& params);
nlohmann::json Rename(LspServer& server, const nlohmann::json& params);
