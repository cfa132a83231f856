#pragma once
// textDocument/inlayHint: the length of each link beside its entry in the
// link lists of the range's sound lines, where both stations are placed
// (link_distance.hpp): the same figure that hovering the entry shows.
#include <nlohmann/json.hpp>

#include "server_state.hpp"

nlohmann::json InlayHints(LspServer& server, const nlohmann::json& params);
