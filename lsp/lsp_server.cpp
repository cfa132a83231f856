#include "lsp_server.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "editor_settings.hpp"
#include "lsp_code_actions.hpp"
#include "lsp_documents.hpp"
#include "lsp_formatting.hpp"
#include "lsp_inlay_hints.hpp"
#include "lsp_json.hpp"
#include "lsp_navigation.hpp"
#include "lsp_semantic_tokens.hpp"
#include "message_json.hpp"
#include "standard_input.hpp"
#include "standard_output.hpp"

namespace {

constexpr std::size_t kReadSize = 1 << 16;

nlohmann::json Capabilities(const LspServer& server) {
  return {
      {"positionEncoding", server.Encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"documentFormattingProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix", "source.fixAll"}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"hoverProvider", true},
      {"documentSymbolProvider", true},
      {"completionProvider", {{"triggerCharacters", {"(", ","}}}},
      {"renameProvider", {{"prepareProvider", true}}},
      {"inlayHintProvider", true},
      {"semanticTokensProvider", {{"legend", SemanticTokensLegend()}, {"range", true}, {"full", true}}},
  };
}

// Only an exact "utf-8" counts; absent capabilities mean UTF-16, the protocol's default. A general
// member of the wrong type makes value() throw, and TakeMessage answers InvalidParams.
bool OffersUtf8(const nlohmann::json& params) {
  const auto capabilities = params.find("capabilities");
  if (capabilities == params.end() || !capabilities->is_object()) return false;
  const nlohmann::json encodings =
      capabilities->value("general", nlohmann::json::object()).value("positionEncodings", nlohmann::json::array());
  if (!encodings.is_array()) return false;
  for (const nlohmann::json& encoding : encodings)
    if (encoding == "utf-8") return true;
  return false;
}

bool AnswersConfiguration(const nlohmann::json& params) {
  const nlohmann::json capabilities = params.value("capabilities", nlohmann::json::object());
  if (!capabilities.is_object()) return false;
  const nlohmann::json workspace = capabilities.value("workspace", nlohmann::json::object());
  return workspace.is_object() && workspace.value("configuration", false) == true;
}

// The settings came: every document is read anew under them.
void TakeSettings(LspServer& server, const nlohmann::json& given) {
  ReadEditorSettings(given, server.Settings);
  for (auto& [uri, document] : server.Documents) {
    RecodeEditorText(document.Text, server.Settings.Encoding);
    ReadModel(server, document);
    TellHeaderWordMissing(server, uri, document);
    PublishDiagnostics(server, uri, document);
  }
}

// Does nothing for a client that did not declare workspace/configuration. The answer comes later
// as a message of its own, through TakeResponse, and the old setting holds meanwhile.
void AskConfiguration(LspServer& server) {
  if (server.AsksConfiguration) SendRequest(server, "workspace/configuration", {{"items", {{{"section", "velmark"}}}}});
}

nlohmann::json Initialize(LspServer& server, const nlohmann::json& params) {
  if (!params.is_object()) throw RequestError(RpcError::InvalidParams, "initialize takes an object");
  server.Encoding = OffersUtf8(params) ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
  server.AsksConfiguration = AnswersConfiguration(params);
  const auto options = params.find("initializationOptions");
  if (options != params.end()) ReadEditorSettings(*options, server.Settings);
  server.State = LspServer::Stage::Running;
  return {{"capabilities", Capabilities(server)},
          {"serverInfo", {{"name", "velmark-lsp"}, {"version", VELMARK_LSP_VERSION}}}};
}

nlohmann::json AnswerRequest(LspServer& server, const std::string& method, const nlohmann::json& params) {
  if (method == "initialize") {
    if (server.State != LspServer::Stage::Starting)
      throw RequestError(RpcError::InvalidRequest, "initialize was sent before");
    return Initialize(server, params);
  }
  if (server.State == LspServer::Stage::Starting)
    throw RequestError(RpcError::ServerNotInitialized, "the server is not initialized yet");
  if (server.State == LspServer::Stage::ShutDown)
    throw RequestError(RpcError::InvalidRequest, "the server is shut down: only exit is taken");
  if (method == "shutdown") {
    server.State = LspServer::Stage::ShutDown;
    return nullptr;
  }
  if (method == "textDocument/formatting") return FormatDocument(server, params);
  if (method == "textDocument/codeAction") return CodeActions(server, params);
  if (method == "textDocument/definition") return Definition(server, params);
  if (method == "textDocument/references") return References(server, params);
  if (method == "textDocument/hover") return Hover(server, params);
  if (method == "textDocument/documentSymbol") return DocumentSymbols(server, params);
  if (method == "textDocument/completion") return Completion(server, params);
  if (method == "textDocument/prepareRename") return PrepareRename(server, params);
  if (method == "textDocument/rename") return Rename(server, params);
  if (method == "textDocument/inlayHint") return InlayHints(server, params);
  if (method == "textDocument/semanticTokens/full") return SemanticTokensFull(server, params);
  if (method == "textDocument/semanticTokens/range") return SemanticTokensRange(server, params);
  throw RequestError(RpcError::MethodNotFound, "no such method: " + method);
}

void TakeNotification(LspServer& server, const std::string& method, nlohmann::json& params) {
  if (method == "$/cancelRequest") {
    // Its request is answered by now: a cancellation not used up is dropped.
    if (params.is_object() && params.contains("id")) server.Cancelled.erase(params["id"].dump());
    return;
  }
  if (method == "exit") {
    server.Ended = true;
    server.ExitCode = server.State == LspServer::Stage::ShutDown ? 0 : 1;
    return;
  }
  if (server.State != LspServer::Stage::Running) {
    LogLine(method + " before initialize or after shutdown, ignored");
    return;
  }
  if (method == "initialized") return AskConfiguration(server);
  if (method == "textDocument/didOpen") return DidOpen(server, params);
  if (method == "textDocument/didChange") return DidChange(server, params);
  if (method == "textDocument/didClose") return DidClose(server, params);
  if (method == "workspace/didChangeConfiguration") {
    // A client that pushes the settings sends them here; others are asked.
    const nlohmann::json settings = params.is_object() ? params.value("settings", nlohmann::json()) : nlohmann::json();
    if (settings.is_object() && settings.contains("velmark")) return TakeSettings(server, settings);
    return AskConfiguration(server);
  }
  if (method.rfind("$/", 0) == 0) return;  // optional notifications, such as $/cancelRequest
  LogLine("unknown notification, ignored: " + method);
}

// An answer to a request of the server's: only workspace/configuration asks.
// An answer to nothing the server asked is no configuration.
void TakeResponse(LspServer& server, const nlohmann::json& message) {
  if (server.AwaitedAnswers.erase(message["id"].dump()) == 0) {
    LogLine("an answer to no request of the server's, ignored: " + message["id"].dump());
    return;
  }
  const auto result = message.find("result");
  if (result == message.end() || !result->is_array() || result->empty()) {
    if (message.contains("error")) LogLine("the client refused a request: " + message["error"].dump());
    return;
  }
  TakeSettings(server, (*result)[0]);
}

// The id that a cancellation names, when the frame is one; a large message
// is passed over unparsed.
std::optional<std::string> CancelledId(const Frame& frame) {
  constexpr std::size_t kLongestCancellation = 512;
  // A text search is cheap, so just a short frame that mentions the method is parsed. The name may
  // also stand inside some other message's text, which is why the parsed method is compared again
  // below.
  if (frame.What != Frame::Kind::Message || frame.Body.size() > kLongestCancellation ||
      frame.Body.find("$/cancelRequest") == std::string::npos)
    return std::nullopt;
  // With false as its third argument parse reports bad JSON as a discarded value, which is no
  // object, and does not throw; HandleFrame answers the bad message in its turn.
  const nlohmann::json message = nlohmann::json::parse(frame.Body, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  const auto method = message.find("method");
  const auto params = message.find("params");
  if (method == message.end() || *method != "$/cancelRequest" || params == message.end() || !params->is_object() ||
      !params->contains("id"))
    return std::nullopt;
  return (*params)["id"].dump();
}

// A frame taken in, to be handled in its turn; a cancellation counts from
// the moment it comes.
void Queue(LspServer& server, Frame frame) {
  if (const std::optional<std::string> id = CancelledId(frame)) server.Cancelled.insert(*id);
  server.Pending.push_back(std::move(frame));
}

void TakeArrived(LspServer& server) {
  if (!server.Arrived) return;
  for (Frame& frame : server.Arrived()) Queue(server, std::move(frame));
}

// Whether a frame may change the document: a didChange that names its URI
// (as JSON writes it) is not parsed to be sure, since it may hold a whole
// large text; one that only quotes the URI in its text costs a request given
// up, which the editor asks again.
bool MayChange(const Frame& frame, const std::string& uri) {
  return frame.What == Frame::Kind::Message && frame.Body.find("\"textDocument/didChange\"") != std::string::npos &&
         frame.Body.find(uri) != std::string::npos;
}

// While the request is worked on, its cancellation or a change of its
// document among the frames behind it gives it up; each frame is looked at once.
void WatchForInterruption(LspServer& server, std::string id, const nlohmann::json& params) {
  std::string uri;
  if (params.is_object() && params.contains("textDocument") && params["textDocument"].is_object()) {
    const nlohmann::json& named = params["textDocument"].value("uri", nlohmann::json());
    if (named.is_string()) uri = named.dump();
  }
  server.Interrupted = [&server, id = std::move(id), uri = std::move(uri), looked = std::size_t{0}]() mutable {
    TakeArrived(server);
    if (server.Cancelled.contains(id)) return true;
    for (; !uri.empty() && looked < server.Pending.size(); ++looked)
      if (MayChange(server.Pending[looked], uri)) return true;
    return false;
  };
}

void TakeMessage(LspServer& server, nlohmann::json& message) {
  const auto id = message.find("id");
  const bool hasId = id != message.end();
  if (hasId && !id->is_string() && !id->is_number_integer() && !id->is_null()) {
    SendError(server, nullptr, RpcError::InvalidRequest, "an id is a number or a text");
    return;
  }
  const auto method = message.find("method");
  if (method == message.end()) {
    if (hasId && (message.contains("result") || message.contains("error"))) return TakeResponse(server, message);
    SendError(server, hasId ? *id : nlohmann::json(), RpcError::InvalidRequest, "a message without a method");
    return;
  }
  if (!method->is_string()) {
    SendError(server, hasId ? *id : nlohmann::json(), RpcError::InvalidRequest, "the method is no text");
    return;
  }
  const std::string& name = method->get_ref<const std::string&>();
  // By reference: a notification may take a large text out of it.
  nlohmann::json noParams;
  const auto given = message.find("params");
  nlohmann::json& params = given != message.end() ? *given : noParams;
  if (!hasId) {
    try {
      TakeNotification(server, name, params);
    } catch (const RequestError& error) {
      LogLine(name + ": " + error.what());
    } catch (const nlohmann::json::exception& error) {
      LogLine(name + ": " + error.what());
    }
    return;
  }
  if (server.Cancelled.erase(id->dump()) > 0) {
    SendError(server, *id, RpcError::RequestCancelled, "the request was cancelled");
    return;
  }
  WatchForInterruption(server, id->dump(), params);
  try {
    SendResult(server, *id, AnswerRequest(server, name, params));
  } catch (const RequestError& error) {
    if (error.Code == RpcError::RequestCancelled) server.Cancelled.erase(id->dump());
    SendError(server, *id, error.Code, error.what());
  } catch (const nlohmann::json::exception& error) {
    SendError(server, *id, RpcError::InvalidParams, error.what());
  } catch (const std::bad_alloc&) {
    throw;  // the fatal stop of exhausted memory
  } catch (const std::exception& error) {
    LogLine(name + ": " + error.what());
    SendError(server, *id, RpcError::InternalError, error.what());
  }
  server.Interrupted = nullptr;
}

}  // namespace

void HandleFrame(LspServer& server, Frame frame) {
  if (frame.What != Frame::Kind::Message) {
    LogLine(frame.Problem);
    SendError(server, nullptr, RpcError::InvalidRequest, frame.Problem);
    // A document too large to take is otherwise a silent editor.
    if (frame.What == Frame::Kind::TooLarge)
      ShowMessage(server, kErrorMessage, frame.Problem + " (see --max-message-bytes): it is not read");
    return;
  }
  // The body is let go once read: a large document would be held once more
  // while it is worked on.
  const std::size_t size = frame.Body.size();
  MessageRead read = ParsedMessage(frame.Body);
  if (read.OverBudget) {
    const std::string problem =
        "a message of " + std::to_string(size) + " bytes that holds too many values to be read in its memory";
    LogLine(problem);
    SendError(server, read.Id, RpcError::InvalidRequest, problem);
    ShowMessage(server, kErrorMessage, problem + ": it is not read");
    return;
  }
  nlohmann::json& message = read.Value;
  if (message.is_discarded()) {
    LogLine("a message that is no JSON");
    SendError(server, nullptr, RpcError::ParseError, "the message is no JSON");
    return;
  }
  if (!message.is_object()) {
    SendError(server, nullptr, RpcError::InvalidRequest, "a message is a JSON object");
    return;
  }
  TakeMessage(server, message);
}

void HandleFrames(LspServer& server, std::vector<Frame> frames, const std::function<void()>& flush) {
  for (Frame& frame : frames) Queue(server, std::move(frame));
  while (!server.Pending.empty() && !server.Ended) {
    Frame frame = std::move(server.Pending.front());
    server.Pending.pop_front();
    HandleFrame(server, std::move(frame));
    flush();
  }
}

namespace {

// What the reader of standard input has framed and the server not yet taken.
struct InputQueue {
  std::mutex Lock;
  std::condition_variable Came;
  std::vector<Frame> Frames;
  bool Ended = false;  // the input ended behind them
};

// Reads standard input into frames until it ends. The queue is shared: the
// reader may still wait in a read when the server has ended.
void ReadFrames(const std::shared_ptr<InputQueue>& queue, std::size_t messageLimit) {
  FrameReader reader;
  reader.Limit = messageLimit;
  std::string bytes(kReadSize, '\0');
  for (;;) {
    const std::size_t got = ReadInput(bytes.data(), bytes.size());
    std::vector<Frame> frames;
    FeedBytes(reader, std::string_view(bytes).substr(0, got));
    while (std::optional<Frame> frame = NextFrame(reader)) frames.push_back(std::move(*frame));
    {
      const std::lock_guard lock(queue->Lock);
      for (Frame& frame : frames) queue->Frames.push_back(std::move(frame));
      queue->Ended = got == 0;
    }
    queue->Came.notify_one();
    if (got == 0) return;
  }
}

}  // namespace

// Standard input is read on a thread of its own, which only cuts it into
// frames and queues them; every frame is handled on this one, in turn. So a
// long request can look, between chunks of its work, at what came in while
// it was worked on (server.Arrived), without waiting for input or reading
// it itself. The reader reads ahead of the server as the client writes.
int RunLspServer(LspServer& server, std::size_t messageLimit) {
  const auto queue = std::make_shared<InputQueue>();
  std::thread(ReadFrames, queue, messageLimit).detach();
  server.Arrived = [queue] {
    const std::lock_guard lock(queue->Lock);
    return std::exchange(queue->Frames, {});
  };
  const auto flush = [&] {
    for (const std::string& body : server.Outgoing) WriteOut(FramedMessage(body));
    server.Outgoing.clear();
    FlushOut();
  };
  while (!server.Ended) {
    std::vector<Frame> frames;
    bool ended = false;
    {
      std::unique_lock lock(queue->Lock);
      queue->Came.wait(lock, [&] { return !queue->Frames.empty() || queue->Ended; });
      frames = std::exchange(queue->Frames, {});
      ended = queue->Ended;
    }
    HandleFrames(server, std::move(frames), flush);
    if (ended && !server.Ended) {
      LogLine(server.State == LspServer::Stage::ShutDown ? "end of input" : "end of input without shutdown");
      return server.State == LspServer::Stage::ShutDown ? 0 : 1;
    }
  }
  return server.ExitCode;
}
