#include "lsp_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// Hands the server one message and returns what it sent back.
std::vector<json> Send(LspServer& server, const std::string& body) {
  // Emptied first, so that what is returned was caused by this message alone.
  server.Outgoing.clear();
  HandleFrame(server, Frame{Frame::Kind::Message, body, {}});
  std::vector<json> sent;
  for (const std::string& message : server.Outgoing) sent.push_back(json::parse(message));
  return sent;
}

// The overload for text stays open to bodies that are not JSON at all, which a json value could
// not express.
std::vector<json> Send(LspServer& server, const json& message) { return Send(server, message.dump()); }

// Hands the server messages that arrived together and returns what it sent back.
std::vector<json> SendTogether(LspServer& server, const std::vector<json>& messages) {
  // All frames go over in one call, so that a cancellation can be seen before the request it names
  // is worked on. Sending them one by one would have the request answered first.
  std::vector<Frame> frames;
  for (const json& message : messages) frames.push_back(Frame{Frame::Kind::Message, message.dump(), {}});
  server.Outgoing.clear();
  std::vector<json> sent;
  // The callback takes over and empties Outgoing whenever the server calls it, which keeps the
  // answers in the order they were sent and counts none of them twice.
  HandleFrames(server, frames, [&] {
    for (const std::string& body : server.Outgoing) sent.push_back(json::parse(body));
    server.Outgoing.clear();
  });
  return sent;
}

// The id is what makes this a request that must be answered; a message without one is a
// notification and gets no answer.
json Request(int id, const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

json Notification(const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// The error code of the one answer, or 0 for a result.
int ErrorCodeOf(const std::vector<json>& sent) {
  // A failed EXPECT does not leave the function, so the empty case returns by itself before
  // sent[0] is read. Its -1 is none of the codes the tests expect.
  EXPECT_EQ(sent.size(), 1u);
  if (sent.empty()) return -1;
  return sent[0].contains("error") ? sent[0]["error"]["code"].get<int>() : 0;
}

// An ASSERT in a helper leaves only the helper, so after a failed handshake the calling test still
// goes on and may report further failures.
void Initialize(LspServer& server) {
  ASSERT_EQ(ErrorCodeOf(Send(server, Request(1, "initialize", {{"capabilities", json::object()}}))), 0);
  Send(server, Notification("initialized"));
}

TEST(LspLifecycle, RequestsBeforeInitializeAreRefusedAndNotificationsDropped) {
  LspServer server;
  // -32002 is the protocol's code for a server that is not yet initialized.
  EXPECT_EQ(ErrorCodeOf(Send(server, Request(5, "textDocument/formatting"))), -32002);
  EXPECT_TRUE(
      Send(server, Notification("textDocument/didOpen", {{"textDocument", {{"uri", "u"}, {"text", "x"}}}})).empty());
  // The dropped notification must leave no trace, or the document would turn up as open after the
  // handshake.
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
      // Between shutdown and exit the server still answers, but it refuses further work as an
      // invalid request.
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
  const BlockText& bytes = server.Documents.at("file:///m").Text.Bytes;
  EXPECT_EQ(CopyBytes(bytes, 0, TextSize(bytes)), "QQ1AB,JO,7,1,1,(),\r\n");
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
  // Two answers for three messages: the cancelled request still gets its own, and the
  // cancellation, being a notification, gets none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["id"], 7);
  // -32800 is the protocol's code for a cancelled request.
  EXPECT_EQ(sent[0]["error"]["code"], -32800);
  EXPECT_EQ(sent[1]["id"], 8);
  // One symbol, for the one station line of the map.
  EXPECT_EQ(sent[1]["result"].size(), 1u);
  // Request 8 is answered already, so this must not be remembered; otherwise the next request that
  // uses the id 8 would be refused.
  EXPECT_TRUE(SendTogether(server, {Notification("$/cancelRequest", {{"id", 8}})}).empty());
  EXPECT_EQ(ErrorCodeOf(Send(server, Request(8, "textDocument/documentSymbol", symbols))), 0);
}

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

// A link's length stands behind its entry, mark included, where both
// stations are placed: the figure that hovering the entry shows too. A
// station without a locator, or without a line, gets none; a range gives
// its lines alone. Behind a header block, the lines are the body's.
TEST(LspInlayHints, ShowEachPlacedLinksLengthAsTheHoverDoes) {
  for (const int header : {0, 1}) {
    LspServer server;
    Send(server, Request(1, "initialize",
                         {{"capabilities", json::object()},
                          {"initializationOptions", {{"velmark", {{"headerLines", header}}}}}}));
    Send(server, Notification("initialized"));
    Send(server, Notification("textDocument/didOpen", {{"textDocument",
                                                        {{"uri", "file:///m.txt"},
                                                         {"version", 1},
                                                         {"text", std::string(header == 1 ? "Title\r\n" : "") +
                                                                      "QQ1AA,JO31AA,1, , ,(QQ2BB#, QQ3CC, QQ9ZZ),a\r\n"
                                                                      "QQ2BB,JO41AA,1, , ,(QQ1AA#),b\r\n"
                                                                      "QQ3CC, ,1, , ,(QQ1AA),c\r\n"}}}}));
    const json document = {{"uri", "file:///m.txt"}};
    const auto hintsOf = [&](int firstLine, int lastLine) {
      return Send(server, Request(2, "textDocument/inlayHint",
                                  {{"textDocument", document},
                                   {"range",
                                    {{"start", {{"line", header + firstLine}, {"character", 0}}},
                                     {"end", {{"line", header + lastLine}, {"character", 0}}}}}}))
          .at(0)["result"];
    };
    const json all = hintsOf(0, 3);
    ASSERT_EQ(all.size(), 2u) << all.dump();
    EXPECT_EQ(all[0]["position"], json({{"line", header}, {"character", 26}}));
    EXPECT_EQ(all[1]["position"], json({{"line", header + 1}, {"character", 26}}));
    EXPECT_EQ(all[0]["label"], all[1]["label"]);
    const std::string label = all[0]["label"].get<std::string>();
    EXPECT_TRUE(label.ends_with(" km")) << label;
    const json hover =
        Send(server, Request(3, "textDocument/hover",
                             {{"textDocument", document}, {"position", {{"line", header}, {"character", 22}}}}))
            .at(0)["result"];
    EXPECT_NE(hover["contents"]["value"].get<std::string>().find(", " + label), std::string::npos) << hover.dump();
    EXPECT_EQ(hintsOf(1, 1).size(), 1u);
    EXPECT_EQ(hintsOf(2, 2).size(), 0u);
  }
}

json OpenText(const std::string& uri, const std::string& text) {
  return Notification("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", text}}}});
}

json At(const std::string& uri, std::size_t line, std::size_t character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// Stations Q00000 and on, one a line; `faulty` lines have a wrong type.
std::string Stations(std::size_t count, const std::vector<std::size_t>& faulty = {}) {
  std::string text;
  char line[64];
  for (std::size_t at = 0; at < count; ++at) {
    const bool bad = std::find(faulty.begin(), faulty.end(), at) != faulty.end();
    std::snprintf(line, sizeof line, "Q%05zu,JO,%d,1,1,(),\r\n", at, bad ? 9 : 1);
    text += line;
  }
  return text;
}

// The server filters: at most 100 items, those that start with what was
// typed (upper-cased), marks behind a callsign and nothing behind a mark.
TEST(LspCompletion, OffersAtMostAHundredOfTheCallsignsTyped) {
  struct Case {
    std::string Typed;  // behind the "(" of the last line
    std::size_t Callsigns;
    bool Marks;
    bool Incomplete;
    const char* First;
  };
  const Case cases[] = {
      {"", 100, false, true, "QA000"},      {"qa1", 50, true, false, "QA100"},    {"QA0", 94, true, true, "QA000"},
      {"QB1!", 0, false, false, ""},        {"QB1, q", 94, true, true, "QA000"},  {"QB1,qz", 0, true, false, ""},
      {"QB1, ", 100, false, true, "QA000"}, {"QA1234567890", 0, true, false, ""},
  };
  for (const Case& c : cases) {
    LspServer server;
    Initialize(server);
    std::string text;
    char line[64];
    for (int at = 0; at < 150; ++at) {
      std::snprintf(line, sizeof line, "QA%03d,JO,1,1,1,(QB1),\r\n", at);
      text += line;
    }
    text += "QB1,JO,1,1,1,(" + c.Typed;
    Send(server, OpenText("file:///c", text));
    const std::vector<json> sent =
        Send(server, Request(3, "textDocument/completion", At("file:///c", 150, 14 + c.Typed.size())));
    ASSERT_EQ(ErrorCodeOf(sent), 0) << c.Typed;
    const json& result = sent[0]["result"];
    EXPECT_EQ(result["isIncomplete"], c.Incomplete) << c.Typed;
    std::size_t callsigns = 0, marks = 0;
    for (const json& item : result["items"]) (item["kind"] == 6 ? callsigns : marks) += 1;
    EXPECT_EQ(callsigns, c.Callsigns) << c.Typed;
    EXPECT_EQ(marks, c.Marks ? 6u : 0u) << c.Typed;
    if (callsigns > 0) {
      EXPECT_EQ(result["items"][0]["label"], c.First) << c.Typed;
    }
  }
}

// Up to 20,000 stations each is a symbol; a larger file's are grouped into
// at most 1,000 symbols of consecutive lines, named by their first and last
// callsign, their faulty lines counted.
TEST(LspDocumentSymbols, ALargeFilesStationsAreGrouped) {
  struct Case {
    std::size_t Lines;
    std::size_t Symbols;
    const char* FirstName;
    const char* SecondDetail;
    std::size_t FirstEnd;  // the line where the first symbol ends
  };
  const Case cases[] = {
      {20000, 20000, "Q00000", "JO", 0},
      {30000, 1000, "Q00000 - Q00029", "30 stations, 1 faulty", 29},
  };
  for (const Case& c : cases) {
    LspServer server;
    Initialize(server);
    Send(server, OpenText("file:///s", Stations(c.Lines, {31})));
    const std::vector<json> sent =
        Send(server, Request(4, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///s"}}}}));
    ASSERT_EQ(ErrorCodeOf(sent), 0);
    const json& symbols = sent[0]["result"];
    ASSERT_EQ(symbols.size(), c.Symbols) << c.Lines;
    EXPECT_EQ(symbols[0]["name"], c.FirstName) << c.Lines;
    EXPECT_EQ(symbols[1]["detail"], c.SecondDetail) << c.Lines;
    EXPECT_EQ(symbols[0]["range"]["start"]["line"], 0) << c.Lines;
    EXPECT_EQ(symbols[0]["range"]["end"]["line"], c.FirstEnd) << c.Lines;
    EXPECT_EQ(symbols.back()["range"]["end"]["line"], c.Lines - 1) << c.Lines;
  }
}

// A long request is given up, answered as cancelled, when its cancellation
// or a change of its document comes in while it is worked on; a change of
// another document does not stop it, and what came in is handled behind it.
TEST(LspCancellation, ALongRequestGivesUpWhenItsCancellationOrAChangeComes) {
  struct Case {
    const char* What;
    json Arriving;
    bool GivenUp;
  };
  const json change = {
      {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}, {"text", "x"}};
  const auto changeOf = [&](const char* uri) {
    return Notification("textDocument/didChange",
                        {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", {change}}});
  };
  const Case cases[] = {
      {"its cancellation", Notification("$/cancelRequest", {{"id", 7}}), true},
      {"a change of its document", changeOf("file:///m"), true},
      {"another request's cancellation", Notification("$/cancelRequest", {{"id", 6}}), false},
      {"a change of another document", changeOf("file:///other"), false},
  };
  for (const Case& c : cases) {
    LspServer server;
    Initialize(server);
    Send(server, OpenText("file:///m", Stations(30000)));
    bool arrived = false;
    server.Arrived = [&] {
      std::vector<Frame> frames;
      if (!std::exchange(arrived, true)) frames.push_back(Frame{Frame::Kind::Message, c.Arriving.dump(), {}});
      return frames;
    };
    const std::vector<json> sent =
        SendTogether(server, {Request(7, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///m"}}}})});
    ASSERT_TRUE(arrived) << c.What;
    ASSERT_FALSE(sent.empty()) << c.What;
    EXPECT_EQ(sent[0]["id"], 7) << c.What;
    EXPECT_EQ(sent[0].contains("error"), c.GivenUp) << c.What;
    if (c.GivenUp) {
      EXPECT_EQ(sent[0]["error"]["code"], -32800) << c.What;
    }
    const bool changed =
        c.Arriving["method"] == "textDocument/didChange" && c.Arriving["params"]["textDocument"]["uri"] == "file:///m";
    EXPECT_EQ(sent.size(), changed ? 2u : 1u) << c.What;  // the change's diagnostics behind the answer
  }
}

// A message whose values would take many times its size to build is
// refused, answered by its id, and the user told; one as large that holds
// a long text is read.
TEST(LspLifecycle, AMessageOfTooManyValuesIsRefused) {
  const std::size_t count = 1500000;
  std::string many = R"({"jsonrpc":"2.0","id":5,"method":"velmark/x","params":{"a":[)";
  for (std::size_t at = 0; at < count; ++at) many += at == 0 ? "\"\"" : ",\"\"";
  many += "]}}";
  LspServer server;
  Initialize(server);
  const std::vector<json> refused = Send(server, many);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0]["id"], 5);
  EXPECT_EQ(refused[0]["error"]["code"], -32600);
  EXPECT_EQ(refused[1]["method"], "window/showMessage");
  const std::vector<json> read = Send(server, OpenText("file:///long", std::string(3 * count, 'Q')));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]["method"], "textDocument/publishDiagnostics");
}

// A file of many faults is sent the first thousand, in line order, and a
// last diagnostic that counts the others.
TEST(LspDiagnostics, AreSentAThousandAtMostWithTheRestCounted) {
  std::vector<std::size_t> faulty;
  for (std::size_t line = 0; line < 1200; ++line) faulty.push_back(line);
  LspServer server;
  Initialize(server);
  const std::vector<json> sent = Send(server, OpenText("file:///f", Stations(1300, faulty)));
  ASSERT_EQ(sent.size(), 1u);
  const json& diagnostics = sent[0]["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1001u);
  EXPECT_EQ(diagnostics[999]["range"]["start"]["line"], 999);
  EXPECT_EQ(diagnostics[1000]["range"]["start"]["line"], 1000);
  EXPECT_EQ(diagnostics[1000]["message"], "200 more faults from here on, not shown (velcheck lists them all)");
}

}  // namespace
