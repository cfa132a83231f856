#include "lsp_server.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Hands the server one message and returns what it sent back.
std::vector<json> Send(LspServer& server, const std::string& body) {
  server.Outgoing.clear();
  HandleFrame(server, Frame{Frame::Kind::Message, body, {}});
  std::vector<json> sent;
  for (const std::string& message : server.Outgoing) sent.push_back(json::parse(message));
  return sent;
}

std::vector<json> Send(LspServer& server, const json& message) { return Send(server, message.dump()); }

// Hands the server messages that arrived together and returns what it sent back.
std::vector<json> SendTogether(LspServer& server, const std::vector<json>& messages) {
  std::vector<Frame> frames;
  for (const json& message : messages) frames.push_back(Frame{Frame::Kind::Message, message.dump(), {}});
  server.Outgoing.clear();
  std::vector<json> sent;
  HandleFrames(server, frames, [&] {
    for (const std::string& body : server.Outgoing) sent.push_back(json::parse(body));
    server.Outgoing.clear();
  });
  return sent;
}

json Request(int id, const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// The error code of the one answer, or 0 for a result.
int ErrorCodeOf(const std::vector<json>& sent) {
  EXPECT_EQ(sent.size(), 1u);
  if (sent.empty()) return -1;
  return sent[0].contains("error") ? sent[0]["error"]["code"].get<int>() : 0;
}

void Initialize(LspServer& server) {
  ASSERT_EQ(ErrorCodeOf(Send(server, Request(1, "initialize", {{"capabilities", json::object()}}))), 0);
  Send(server, Notification("initialized"));
}

TEST(LspLifecycle, RequestsBeforeInitializeAreRefusedAndNotificationsDropped) {
  LspServer server;
  EXPECT_EQ(ErrorCodeOf(Send(server, Request(5, "textDocument/formatting"))), -32002);
  EXPECT_TRUE(
      Send(server, Notification("textDocument/didOpen", {{"textDocument", {{"uri", "u"}, {"text", "x"}}}})).empty());
  EXPECT_TRUE(server.Documents.empty());
  Initialize(server);
  EXPECT_EQ(ErrorCodeOf(Send(server, Request(2, "initialize"))), -32600);  // only once
}

TEST(LspLifecycle, BadMessagesAreAnsweredAndTheServerGoesOn) {
  LspServer server;
  Initialize(server);
  struct Case {
    const char* What;
    std::string Body;
    int Code;
    json Id;
  };
  const Case cases[] = {
      {"no JSON", "{\"id\": 3, \"method\":", -32700, nullptr},
      {"no object", "[1, 2]", -32600, nullptr},
      {"no method", R"({"jsonrpc":"2.0","id":4})", -32600, 4},
      {"a method that is no text", R"({"jsonrpc":"2.0","id":"a","method":7})", -32600, "a"},
      {"an unknown method", R"({"jsonrpc":"2.0","id":6,"method":"textDocument/nothing"})", -32601, 6},
      {"params of the wrong shape", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/formatting","params":{"x":1}})",
       -32602, 7},
      {"a document never opened", R"({"jsonrpc":"2.0","id":8,"method":"textDocument/formatting",
        "params":{"textDocument":{"uri":"file:///none"},"options":{}}})",
       -32602, 8},
  };
  for (const Case& test : cases) {
    const std::vector<json> sent = Send(server, test.Body);
    EXPECT_EQ(ErrorCodeOf(sent), test.Code) << test.What;
    if (!sent.empty()) {
      EXPECT_EQ(sent[0]["id"], test.Id) << test.What;
    }
  }
  // An unknown notification, or a change of a document never opened, is no error.
  EXPECT_TRUE(Send(server, Notification("custom/thing")).empty());
  EXPECT_TRUE(
      Send(server, Notification("textDocument/didChange", {{"textDocument", {{"uri", "file:///none"}, {"version", 2}}},
                                                           {"contentChanges", json::array()}}))
          .empty());
  server.Outgoing.clear();
  HandleFrame(server, Frame{Frame::Kind::TooLarge, {}, "a message of 9 bytes, more than the limit"});
  ASSERT_EQ(server.Outgoing.size(), 2u);
  EXPECT_EQ(json::parse(server.Outgoing[0])["error"]["code"], -32600);
  // A document that is not read is told to the user, too.
  EXPECT_EQ(json::parse(server.Outgoing[1])["method"], "window/showMessage");
  EXPECT_FALSE(server.Ended);
}

TEST(LspLifecycle, ExitEndsWithZeroOnlyAfterShutdown) {
  for (const bool shutDown : {true, false}) {
    LspServer server;
    Initialize(server);
    if (shutDown) {
      EXPECT_EQ(ErrorCodeOf(Send(server, Request(9, "shutdown"))), 0);
      EXPECT_EQ(ErrorCodeOf(Send(server, Request(10, "textDocument/formatting"))), -32600);
    }
    EXPECT_FALSE(server.Ended);
    Send(server, Notification("exit"));
    EXPECT_TRUE(server.Ended);
    EXPECT_EQ(server.ExitCode, shutDown ? 0 : 1);
  }
}

TEST(LspDocuments, ChangesApplyInTurnAndABadOneChangesNothing) {
  LspServer server;
  Initialize(server);
  const std::vector<json> opened = Send(
      server,
      Notification("textDocument/didOpen",
                   {{"textDocument", {{"uri", "file:///m"}, {"version", 1}, {"text", "QQ1AB,JO,1,1,1,(),\r\n"}}}}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["params"]["version"], 1);
  EXPECT_TRUE(opened[0]["params"]["diagnostics"].empty());
  const json change = {
      {"range", {{"start", {{"line", 0}, {"character", 9}}}, {"end", {{"line", 0}, {"character", 10}}}}},
      {"text", "7"}};
  const std::vector<json> changed = Send(
      server, Notification("textDocument/didChange",
                           {{"textDocument", {{"uri", "file:///m"}, {"version", 2}}}, {"contentChanges", {change}}}));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0]["params"]["version"], 2);
  ASSERT_EQ(changed[0]["params"]["diagnostics"].size(), 1u);
  EXPECT_EQ(changed[0]["params"]["diagnostics"][0]["message"], "Wrong type value 7");
  const json backwards = {
      {"range", {{"start", {{"line", 0}, {"character", 5}}}, {"end", {{"line", 0}, {"character", 1}}}}}, {"text", ""}};
  Send(server,
       Notification("textDocument/didChange", {{"textDocument", {{"uri", "file:///m"}, {"version", 3}}},
                                               {"contentChanges", {{{"text", "a whole new text"}}, backwards}}}));
  EXPECT_EQ(server.Documents.at("file:///m").Version, 2);
  EXPECT_EQ(server.Documents.at("file:///m").Text.Bytes, "QQ1AB,JO,7,1,1,(),\r\n");
}

// A request cancelled while it waited behind others is not worked on; the
// others, and a later request of an id whose cancellation came too late, are
// answered as ever.
TEST(LspCancellation, ARequestCancelledWhileItWaitedIsAnsweredAsCancelled) {
  LspServer server;
  Initialize(server);
  Send(server,
       Notification("textDocument/didOpen",
                    {{"textDocument", {{"uri", "file:///m"}, {"version", 1}, {"text", "QQ1AB,JO,1,1,1,(),\r\n"}}}}));
  const json symbols = {{"textDocument", {{"uri", "file:///m"}}}};
  const std::vector<json> sent = SendTogether(
      server, {Request(7, "textDocument/documentSymbol", symbols), Request(8, "textDocument/documentSymbol", symbols),
               Notification("$/cancelRequest", {{"id", 7}})});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["id"], 7);
  EXPECT_EQ(sent[0]["error"]["code"], -32800);
  EXPECT_EQ(sent[1]["id"], 8);
  EXPECT_EQ(sent[1]["result"].size(), 1u);
  EXPECT_TRUE(SendTogether(server, {Notification("$/cancelRequest", {{"id", 8}})}).empty());
  EXPECT_EQ(ErrorCodeOf(Send(server, Request(8, "textDocument/documentSymbol", symbols))), 0);
}

}  // namespace

namespace {

// What a client sends may be anything: the log on standard error shows it
// with its control characters escaped, so that it cannot drive a terminal.
TEST(LspLog, ShowsControlCharactersEscaped) {
  LspServer server;
  Initialize(server);
  testing::internal::CaptureStderr();
  Send(server, Notification("velmark/\x1b]0;owned\x07\nfake line"));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("velmark/\\x1b]0;owned\\x07\\x0afake line"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

}  // namespace

namespace {

// A message quotes the file's bytes as the characters the editor shows for
// them under the code-page setting, never as a replacement character.
TEST(LspDiagnostics, QuoteTheFilesCharactersUnderTheSetting) {
  struct Case {
    const char* Encoding;
    std::string Text;
    std::string Message;
  };
  const Case cases[] = {
      {"cp437", "Q\u00FC\u2591,JO31AA,1, , ,(),a\r\n", "Invalid callsign Q\u00FC\u2591"},
      {"latin1", "Q\u00FC\u00C0,JO31AA,1, , ,(),a\r\n", "Invalid callsign Q\u00FC\u00C0"},
  };
  for (const Case& c : cases) {
    LspServer server;
    ASSERT_EQ(
        ErrorCodeOf(Send(server, Request(1, "initialize",
                                         {{"capabilities", json::object()},
                                          {"initializationOptions", {{"velmark", {{"encoding", c.Encoding}}}}}}))),
        0);
    const std::vector<json> sent =
        Send(server, Notification("textDocument/didOpen",
                                  {{"textDocument", {{"uri", "file:///m.txt"}, {"version", 1}, {"text", c.Text}}}}));
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]["params"]["diagnostics"].size(), 1u) << sent[0].dump();
    EXPECT_EQ(sent[0]["params"]["diagnostics"][0]["message"], c.Message) << c.Encoding;
  }
}

}  // namespace

namespace {

struct ShownToken {
  std::size_t Line, Character, Length;
  std::string Type;
  int Modifiers;
  bool operator==(const ShownToken&) const = default;
};

void PrintTo(const ShownToken& t, std::ostream* os) {
  *os << t.Line << ":" << t.Character << "+" << t.Length << " " << t.Type << "/" << t.Modifiers;
}

// The protocol's relative numbers made absolute, with the legend's names.
std::vector<ShownToken> TokensOf(const json& answer, const json& legend) {
  std::vector<ShownToken> tokens;
  const std::vector<std::size_t> data = answer["data"].get<std::vector<std::size_t>>();
  std::size_t line = 0, character = 0;
  for (std::size_t at = 0; at + 5 <= data.size(); at += 5) {
    character = data[at] == 0 ? character + data[at + 1] : data[at + 1];
    line += data[at];
    tokens.push_back({line, character, data[at + 2], legend["tokenTypes"][data[at + 3]].get<std::string>(),
                      static_cast<int>(data[at + 4])});
  }
  return tokens;
}

// Every field as the record parser reads it, the header block's lines as
// comments, a faulty line up to the field at fault (type 9 here), which is
// left unmarked; a range gives its lines alone.
TEST(LspSemanticTokens, MarkEachFieldAsTheParserReadsIt) {
  LspServer server;
  const std::vector<json> initialized =
      Send(server,
           Request(1, "initialize",
                   {{"capabilities", json::object()}, {"initializationOptions", {{"velmark", {{"headerLines", 1}}}}}}));
  const json legend = initialized.at(0)["result"]["capabilities"]["semanticTokensProvider"]["legend"];
  Send(server, Notification("textDocument/didOpen", {{"textDocument",
                                                      {{"uri", "file:///m.txt"},
                                                       {"version", 1},
                                                       {"text",
                                                        "Title\r\nQQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay\r\n"
                                                        "QQ2CD,JO31AC,9,1,1,(QQ1AB),x\r\n"}}}}));
  const json document = {{"uri", "file:///m.txt"}};
  const std::vector<json> full =
      Send(server, Request(2, "textDocument/semanticTokens/full", {{"textDocument", document}}));
  const std::vector<ShownToken> expected = {
      {0, 0, 5, "comment", 0},   {1, 0, 5, "variable", 1}, {1, 6, 6, "string", 0},    {1, 13, 1, "number", 0},
      {1, 15, 7, "number", 0},   {1, 23, 2, "number", 0},  {1, 27, 5, "variable", 0}, {1, 32, 1, "operator", 0},
      {1, 34, 5, "variable", 0}, {1, 41, 5, "comment", 0}, {2, 0, 5, "variable", 1},  {2, 6, 6, "string", 0},
  };
  EXPECT_EQ(TokensOf(full.at(0)["result"], legend), expected);
  const std::vector<json> range = Send(
      server,
      Request(3, "textDocument/semanticTokens/range",
              {{"textDocument", document},
               {"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 4}}}}}}));
  EXPECT_EQ(TokensOf(range.at(0)["result"], legend), std::vector<ShownToken>(expected.end() - 2, expected.end()));
}

}  // namespace

namespace {

// A link's length stands behind its entry, mark included, where both
// stations are placed: the figure that hovering the entry shows too. A
// station without a locator, or without a line, gets none; a range gives
// its lines alone.
TEST(LspInlayHints, ShowEachPlacedLinksLengthAsTheHoverDoes) {
  LspServer server;
  Initialize(server);
  Send(server, Notification("textDocument/didOpen", {{"textDocument",
                                                      {{"uri", "file:///m.txt"},
                                                       {"version", 1},
                                                       {"text",
                                                        "QQ1AA,JO31AA,1, , ,(QQ2BB#, QQ3CC, QQ9ZZ),a\r\n"
                                                        "QQ2BB,JO41AA,1, , ,(QQ1AA#),b\r\n"
                                                        "QQ3CC, ,1, , ,(QQ1AA),c\r\n"}}}}));
  const json document = {{"uri", "file:///m.txt"}};
  const auto hintsOf = [&](int firstLine, int lastLine) {
    return Send(server, Request(2, "textDocument/inlayHint",
                                {{"textDocument", document},
                                 {"range",
                                  {{"start", {{"line", firstLine}, {"character", 0}}},
                                   {"end", {{"line", lastLine}, {"character", 0}}}}}}))
        .at(0)["result"];
  };
  const json all = hintsOf(0, 3);
  ASSERT_EQ(all.size(), 2u) << all.dump();
  EXPECT_EQ(all[0]["position"], json({{"line", 0}, {"character", 26}}));
  EXPECT_EQ(all[1]["position"], json({{"line", 1}, {"character", 26}}));
  EXPECT_EQ(all[0]["label"], all[1]["label"]);
  const std::string label = all[0]["label"].get<std::string>();
  EXPECT_TRUE(label.ends_with(" km")) << label;
  const json hover = Send(server, Request(3, "textDocument/hover",
                                          {{"textDocument", document}, {"position", {{"line", 0}, {"character", 22}}}}))
                         .at(0)["result"];
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find(", " + label), std::string::npos) << hover.dump();
  EXPECT_EQ(hintsOf(1, 1).size(), 1u);
  EXPECT_EQ(hintsOf(2, 2).size(), 0u);
}

}  // namespace
