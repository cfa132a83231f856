#pragma once
// The map file's language server: JSON-RPC messages in, messages out. The
// state is in server_state.hpp; RunLspServer drives it over standard
// input and output, and tests drive it message by message.
#include <cstddef>

#include "message_framing.hpp"
#include "server_state.hpp"

// Handles one frame, which may put messages into server.Outgoing and end the
// server (server.Ended, with its exit code).
void HandleFrame(LspServer& server, const Frame& frame);

inline constexpr std::size_t kDefaultMessageLimit = std::size_t{256} << 20;

// Serves until `exit` or the end of the input; returns the exit code.
int RunLspServer(LspServer& server, std::size_t messageLimit);
