#pragma once
// The map file's language server: JSON-RPC messages in, messages out. The
// state is in server_state.hpp; RunLspServer drives it over standard
// input and output, and tests drive it message by message.
#include <cstddef>
#include <functional>
#include <vector>

#include "message_framing.hpp"
#include "server_state.hpp"

// Handles one frame, which may put messages into server.Outgoing and end the
// server (server.Ended, with its exit code). The frame's body is let go once
// it is read.
void HandleFrame(LspServer& server, Frame frame);

// Handles frames that arrived together in turn, each as HandleFrame does,
// and calls `flush` after each to send what it put into server.Outgoing. A
// request whose cancellation stands among the frames behind it, which the
// client sent while the server was busy, is answered as cancelled, not
// worked on; so is a long one whose cancellation, or a change of whose
// document, comes in (server.Arrived) while it is worked on.
void HandleFrames(LspServer& server, std::vector<Frame> frames, const std::function<void()>& flush);

inline constexpr std::size_t kDefaultMessageLimit = std::size_t{256} << 20;

// Serves until `exit` or the end of the input; returns the exit code.
int RunLspServer(LspServer& server, std::size_t messageLimit);
