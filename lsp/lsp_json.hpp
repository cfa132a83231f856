#pragma once
// The protocol's JSON pieces that every request shares: messages, errors,
// positions and ranges.
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "editor_text.hpp"
#include "server_state.hpp"

// The protocol's error codes.
enum class RpcError : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
  RequestCancelled = -32800,
};

// Thrown by a request's handler: the error the request is answered with.
struct RequestError : std::runtime_error {
  RequestError(RpcError code, const std::string& message) : std::runtime_error(message), Code(code) {}
  RpcError Code;
};

void SendResult(LspServer& server, const nlohmann::json& id, nlohmann::json result);
void SendError(LspServer& server, const nlohmann::json& id, RpcError code, const std::string& message);
void SendNotification(LspServer& server, const std::string& method, nlohmann::json params);
// The request's id is awaited until its answer comes.
void SendRequest(LspServer& server, const std::string& method, nlohmann::json params);
// window/showMessage: the user is told, not only the log.
void ShowMessage(LspServer& server, int type, const std::string& message);
inline constexpr int kErrorMessage = 1;
inline constexpr int kWarningMessage = 2;
// Written to standard error, where editors keep a server's log.
void LogLine(const std::string& text);

// Called between the steps of a long request's work (`done` of them so
// far), every kWorkChunk steps: a request whose cancellation, or a change of
// whose document, has come in meanwhile is given up, answered as cancelled.
inline constexpr std::size_t kWorkChunk = 4096;
void GiveUpIfInterrupted(const LspServer& server, std::size_t done);

// A member of an object, or InvalidParams naming it.
const nlohmann::json& Member(const nlohmann::json& object, const char* name);

TextPosition PositionFrom(const nlohmann::json& position);
nlohmann::json PositionJson(const EditorText& text, std::size_t index, PositionEncoding encoding);
nlohmann::json RangeJson(const EditorText& text, std::size_t start, std::size_t end, PositionEncoding encoding);

// The map-file lines that the params' range touches, the last included.
struct MapLineRange {
  std::size_t First = 0;
  std::size_t Last = 0;
};
MapLineRange MapLinesOfRange(const LspServer& server, const OpenDocument& document, const nlohmann::json& params);

// The open document that the params' textDocument names, or InvalidParams.
OpenDocument& DocumentOf(LspServer& server, const nlohmann::json& params);
std::string UriOf(const nlohmann::json& params);
