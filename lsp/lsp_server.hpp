#pragma once
// The map file's language server: JSON-RPC messages in, messages out. The
// server's whole state lives here; RunLspServer drives it over standard
// input and output, and tests drive it message by message.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor_text.hpp"
#include "message_framing.hpp"
#include "sorter_settings.hpp"

struct OpenDocument {
  EditorText Text;
  std::int64_t Version = 0;
};

struct LspServer {
  enum class Stage { Starting, Running, ShutDown } State = Stage::Starting;
  PositionEncoding Encoding = PositionEncoding::Utf16;
  bool AsksConfiguration = false;  // the client answers workspace/configuration
  SorterSettings Header;
  std::map<std::string, OpenDocument> Documents;  // by URI
  std::int64_t RequestsSent = 0;
  std::vector<std::string> Outgoing;  // message bodies not sent yet
  bool Ended = false;
  int ExitCode = 0;
};

// Handles one frame, which may put messages into server.Outgoing and end the
// server (server.Ended, with its exit code).
void HandleFrame(LspServer& server, const Frame& frame);

inline constexpr std::size_t kDefaultMessageLimit = std::size_t{256} << 20;

// Serves until `exit` or the end of the input; returns the exit code.
int RunLspServer(LspServer& server, std::size_t messageLimit);
