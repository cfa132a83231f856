// The message framing on arbitrary bytes fed in pieces of any size: the same
// frames as from the bytes at once, no body over the limit, nothing held
// beyond one header and one body; and bodies framed one after the other come
// back as they were, each over the limit refused and skipped. Every frame of
// both then goes to a server, which answers every problem and never stops;
// a body read with its string literals taken out beforehand is the value
// that nlohmann's own reader makes of it.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "lsp_server.hpp"
#include "message_framing.hpp"
#include "message_json.hpp"

namespace {

struct Seen {
  Frame::Kind What;
  std::string Body;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> FramesOf(std::string_view bytes, std::size_t limit, std::size_t piece, std::vector<Frame>* frames) {
  FrameReader reader;
  reader.Limit = limit;
  std::vector<Seen> seen;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    FeedBytes(reader, bytes.substr(at, piece));
    while (std::optional<Frame> frame = NextFrame(reader)) {
      FUZZ_CHECK(frame->What != Frame::Kind::Message || frame->Body.size() <= limit);
      FUZZ_CHECK(frame->What == Frame::Kind::Message || !frame->Problem.empty());
      seen.push_back({frame->What, frame->Body});
      if (frames) frames->push_back(std::move(*frame));
    }
    FUZZ_CHECK(reader.Pending.size() <= kLongestHeader + limit + piece + 4);
  }
  return seen;
}

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t limit = 1 + input.Byte() % 64;
  const std::size_t piece = 1 + input.Byte() % 32;
  const std::string bytes = input.Rest();

  // A header longer than the reader keeps is dropped where the reader's
  // buffer happens to stand, so only shorter streams frame alike every way.
  std::vector<Frame> frames;
  const std::vector<Seen> inPieces = FramesOf(bytes, limit, piece, &frames);
  if (bytes.size() < kLongestHeader) FUZZ_CHECK(inPieces == FramesOf(bytes, limit, bytes.size() + 1, nullptr));

  // The bytes as bodies between zero bytes, each framed.
  std::vector<Seen> expected;
  std::string stream;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    const std::string body = bytes.substr(start, end - start);
    stream += FramedMessage(body);
    expected.push_back(body.size() <= limit ? Seen{Frame::Kind::Message, body} : Seen{Frame::Kind::TooLarge, {}});
    start = end + 1;
  }
  FUZZ_CHECK(FramesOf(stream, limit, piece, &frames) == expected);

  LspServer server;
  HandleFrame(server, {Frame::Kind::Message, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})", {}});
  for (const Frame& frame : frames) {
    std::string body = frame.Body;
    const nlohmann::json read = ParsedMessage(body, 1).Value;
    const nlohmann::json expected = nlohmann::json::parse(frame.Body, nullptr, false);
    // An escaped surrogate without its partner is read where the reader
    // refuses it; every other text is read as the reader reads it.
    const std::string lower = LowerCase(frame.Body);
    if (lower.find("\\ud") == std::string::npos) {
      FUZZ_CHECK(read.is_discarded() == expected.is_discarded());
      if (!expected.is_discarded()) FUZZ_CHECK(read == expected);
    } else if (!expected.is_discarded()) {
      FUZZ_CHECK(read == expected);
    }
    server.Outgoing.clear();
    HandleFrame(server, frame);
    // A message too large is answered and told to the user.
    if (frame.What != Frame::Kind::Message)
      FUZZ_CHECK(server.Outgoing.size() == (frame.What == Frame::Kind::TooLarge ? 2u : 1u));
  }
  return 0;
}
