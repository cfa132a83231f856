// Random incremental edits of a document, sent as the editor sends them
// (ranges in UTF-16 positions, worked out here on the side): after every
// edit the server's text is the text edited the plain way, held as opening
// it would hold it, and its diagnostics are those of opening the text in a
// server of its own.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "editor_text.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "lsp_server.hpp"

namespace {

using nlohmann::json;

// The pieces the fuzz bytes pick: callsigns, marks and the fields between
// them, whole lines that link to one another (one with a fault), line ends,
// a few characters that take two UTF-16 units or no byte, and a character 26.
const std::u32string kPieces[] = {
    U"QQ1A",
    U"QQ2A",
    U"qq3a",
    U",JO,1,1,1,(",
    U")",
    U",",
    U"#",
    U"!",
    U"\r\n",
    U"\n",
    U" ",
    U"\r",
    U"QQ1A,JO,1,1,1,(QQ2A,qq3a#),x\r\n",
    U"QQ2A,JO,1,1,1,(QQ1A),\r\n",
    U"qq3a,JO,1,1,1,(QQ1A!, QQ9Z),\r\n",
    U"QQ1A,JO31ABC,1,1,1,(QQ2A),\r\n",
    U"\u00E9",
    U"\u2591",
    U"\U0001F642",
    U"\x1a",
};

std::string Utf8Of(const std::u32string& text) {
  std::string utf8;
  for (const char32_t c : text) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
      continue;
    }
    const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    const char32_t lead = more == 1 ? 0xC0 : more == 2 ? 0xE0 : 0xF0;
    utf8.push_back(static_cast<char>(lead | (c >> (6 * more))));
    for (int shift = 6 * (more - 1); shift >= 0; shift -= 6)
      utf8.push_back(static_cast<char>(0x80 | ((c >> shift) & 0x3F)));
  }
  return utf8;
}

std::u32string TextOf(FuzzInput& input, std::size_t pieces) {
  std::u32string text;
  for (std::size_t i = 0; i < pieces; ++i) text += kPieces[input.Byte() % std::size(kPieces)];
  return text;
}

// The editor's position of a character index: lines end at CR LF, CR or LF.
json PositionAt(const std::u32string& text, std::size_t index) {
  std::size_t line = 0, character = 0;
  for (std::size_t at = 0; at < index; ++at) {
    if (text[at] == U'\r' && at + 1 < text.size() && text[at + 1] == U'\n') continue;  // counted at the LF
    if (text[at] == U'\r' || text[at] == U'\n') {
      ++line;
      character = 0;
    } else {
      character += text[at] >= 0x10000 ? 2 : 1;
    }
  }
  return {{"line", line}, {"character", character}};
}

// An index that is no place inside a CR LF.
std::size_t PlaceAt(const std::u32string& text, std::size_t index) {
  index = std::min(index, text.size());
  if (index > 0 && index < text.size() && text[index - 1] == U'\r' && text[index] == U'\n') --index;
  return index;
}

std::vector<json> Publish(LspServer& server, const json& message) {
  server.Outgoing.clear();
  HandleFrame(server, Frame{Frame::Kind::Message, message.dump(), {}});
  std::vector<json> sent;
  for (const std::string& body : server.Outgoing) sent.push_back(json::parse(body));
  return sent;
}

LspServer Started(std::uint8_t header) {
  LspServer server;
  Publish(server,
          {{"jsonrpc", "2.0"},
           {"id", 1},
           {"method", "initialize"},
           {"params", {{"capabilities", json::object()}, {"initializationOptions", {{"headerLines", header % 3}}}}}});
  return server;
}

// Where each of the editor's lines starts, as its positions tell it.
std::vector<std::size_t> LineStartsOf(const EditorText& text) {
  std::vector<std::size_t> starts;
  for (std::size_t line = 0; line < EditorLineCount(text); ++line)
    starts.push_back(IndexOf(text, {line, 0}, PositionEncoding::Utf16));
  return starts;
}

std::string BytesOf(const EditorText& text) { return CopyBytes(text.Bytes, 0, TextSize(text.Bytes)); }

json Opened(const std::u32string& text, int version) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", {{"textDocument", {{"uri", "file:///m"}, {"version", version}, {"text", Utf8Of(text)}}}}}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t header = input.Byte();
  std::u32string text = TextOf(input, input.Byte() % 48);
  LspServer server = Started(header);
  // The document in blocks of a few bytes as well, so that the edits fall
  // on their borders, join and split the lines there and empty blocks.
  constexpr std::size_t kCuts[] = {kBlockBytes, 1, 4, 16};
  server.Documents["file:///m"].Text.Bytes.CutBytes = kCuts[header / 3 % std::size(kCuts)];
  std::vector<json> last = Publish(server, Opened(text, 1));
  int version = 1;
  while (!input.Bytes.empty()) {
    const std::size_t from = PlaceAt(text, input.Byte() % (text.size() + 1));
    const std::size_t to = PlaceAt(text, from + input.Byte() % 16);
    const std::u32string replacement = TextOf(input, input.Byte() % 4);
    const json change = {{"range", {{"start", PositionAt(text, from)}, {"end", PositionAt(text, to)}}},
                         {"text", Utf8Of(replacement)}};
    text.replace(from, to - from, replacement);
    last = Publish(
        server,
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didChange"},
         {"params", {{"textDocument", {{"uri", "file:///m"}, {"version", ++version}}}, {"contentChanges", {change}}}}});
    const EditorText& edited = server.Documents.at("file:///m").Text;
    FUZZ_CHECK(EditorUtf8(edited) == Utf8Of(text));
    // What is found around the change is what reading the whole text finds.
    EditorText whole;
    SetEditorText(whole, Utf8Of(text), FileEncoding::CodePage437);
    FUZZ_CHECK(BytesOf(edited) == BytesOf(whole) && edited.LfLineEnds == whole.LfLineEnds &&
               edited.Unmapped == whole.Unmapped);
    FUZZ_CHECK(edited.Returns == whole.Returns && LineStartsOf(edited) == LineStartsOf(whole));
    LspServer fresh = Started(header);
    const std::vector<json> opened = Publish(fresh, Opened(text, version));
    FUZZ_CHECK(last.size() == 1 && opened.size() == 1);
    FUZZ_CHECK(last[0]["params"] == opened[0]["params"]);
  }
  return 0;
}
