/*
 * Builds the messages that go to the client and takes apart the params that come from it. Every
 * outgoing message passes through Send, which only appends its serialised text to server.Outgoing.
 * The reading helpers throw RequestError instead of returning a default, so a handler can use what
 * they return without checking it. Positions are converted between the editor's line and character
 * and the text's byte index in the encoding passed along.
 */
#include "lsp_json.hpp"

#include "standard_error.hpp"
#include "terminal_text.hpp"
#include "text_lines.hpp"

namespace {

void Send(LspServer& server, nlohmann::json message) {
  message["jsonrpc"] = "2.0";
  // Bytes that are not valid UTF-8 become replacement characters; by default dump would throw on
  // them and the message would be lost.
  server.Outgoing.push_back(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

void SendResult(LspServer& server, const nlohmann::json& id, nlohmann::json result) {
  Send(server, {{"id", id}, {"result", std::move(result)}});
}

void SendError(LspServer& server, const nlohmann::json& id, RpcError code, const std::string& message) {
  Send(server, {{"id", id}, {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void SendNotification(LspServer& server, const std::string& method, nlohmann::json params) {
  Send(server, {{"method", method}, {"params", std::move(params)}});
}

void SendRequest(LspServer& server, const std::string& method, nlohmann::json params) {
  // Counted up before use, so the first id is "velmark-1" and none repeats.
  const nlohmann::json id = "velmark-" + std::to_string(++server.RequestsSent);
  // The id is kept in its serialised form, quotes included, so an answer's id has to be dumped too
  // before it is looked up.
  server.AwaitedAnswers.insert(id.dump());
  Send(server, {{"id", id}, {"method", method}, {"params", std::move(params)}});
}

void ShowMessage(LspServer& server, int type, const std::string& message) {
  SendNotification(server, "window/showMessage", {{"type", type}, {"message", "velmark-lsp: " + message}});
}

void LogLine(const std::string& text) {
  // What a client sent may be anything: the log shows its control
  // characters escaped, and not without end.
  constexpr std::size_t kLongest = 300;
  // The cut comes before the escaping, so the limit counts bytes as received and the written line
  // can be longer.
  std::string line = "velmark-lsp: " + EscapeControls(std::string_view(text).substr(0, kLongest));
  if (text.size() > kLongest) line += "...";
  WriteErrorLine(line);
}

void GiveUpIfInterrupted(const LspServer& server, std::size_t done) {
  // The counter is tested first, so the callback runs only at 4096, 8192 and so on, not at 0;
  // without a callback no request is given up.
  if (done % kWorkChunk == 0 && done > 0 && server.Interrupted && server.Interrupted())
    throw RequestError(RpcError::RequestCancelled, "the request was cancelled, or its document changed");
}

// The result refers into `object`, which has to outlive it. A member that is present but null is
// returned like any other; a value that is no object counts as lacking the member.
const nlohmann::json& Member(const nlohmann::json& object, const char* name) {
  if (object.is_object()) {
    const auto found = object.find(name);
    if (found != object.end()) return *found;
  }
  throw RequestError(RpcError::InvalidParams, std::string("missing ") + name);
}

TextPosition PositionFrom(const nlohmann::json& position) {
  const nlohmann::json& line = Member(position, "line");
  const nlohmann::json& character = Member(position, "character");
  // The JSON parser stores whole numbers from 0 up as unsigned, so -1 and 1.5 are both refused
  // here.
  if (!line.is_number_unsigned() || !character.is_number_unsigned())
    throw RequestError(RpcError::InvalidParams, "a position's line and character are numbers from 0");
  return {line.get<std::size_t>(), character.get<std::size_t>()};
}

nlohmann::json PositionJson(const EditorText& text, std::size_t index, PositionEncoding encoding) {
  const TextPosition position = PositionOf(text, index, encoding);
  return {{"line", position.Line}, {"character", position.Character}};
}

nlohmann::json RangeJson(const EditorText& text, std::size_t start, std::size_t end, PositionEncoding encoding) {
  return {{"start", PositionJson(text, start, encoding)}, {"end", PositionJson(text, end, encoding)}};
}

std::string UriOf(const nlohmann::json& params) {
  const nlohmann::json& uri = Member(Member(params, "textDocument"), "uri");
  if (!uri.is_string()) throw RequestError(RpcError::InvalidParams, "textDocument.uri is no text");
  return uri.get<std::string>();
}

// The reference is to the server's own entry, so changes through it change the open document, and
// it is dead once that document is closed.
OpenDocument& DocumentOf(LspServer& server, const nlohmann::json& params) {
  const std::string uri = UriOf(params);
  const auto found = server.Documents.find(uri);
  if (found == server.Documents.end()) throw RequestError(RpcError::InvalidParams, "the document is not open: " + uri);
  return found->second;
}

// The range's end is looked up as a place, not as an exclusive bound: a range that ends at the
// very start of a map line takes that line in as well.
MapLineRange MapLinesOfRange(const LspServer& server, const OpenDocument& document, const nlohmann::json& params) {
  const nlohmann::json& range = Member(params, "range");
  const auto lineOf = [&](const char* end) {
    return MapLineHolding(document.Map(), IndexOf(document.Text, PositionFrom(Member(range, end)), server.Encoding));
  };
  return {lineOf("start"), lineOf("end")};
}
