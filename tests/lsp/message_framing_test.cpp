/*
 * Feeds byte strings to a frame reader in pieces and compares the frames that come out, written as
 * short text, with the expected ones. FramesOf appends a piece to the reader's pending bytes and
 * then asks for frames until none is ready, so a frame may complete in any feed. Described turns
 * the frames into one string, which lets a table of cases hold order, kind and body together. The
 * last test sends FramedMessage's own output through the same path.
 */
#include "message_framing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every frame the reader hands out for the bytes, fed `piece` bytes at a time.
std::vector<Frame> FramesOf(const std::string& bytes, std::size_t piece, std::size_t limit = 100) {
  FrameReader reader;
  reader.Limit = limit;
  std::vector<Frame> frames;
  // A piece of zero would never advance, so callers pass at least one. The last substr is cut at
  // the end of the bytes.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    FeedBytes(reader, std::string_view(bytes).substr(at, piece));
    while (std::optional<Frame> frame = NextFrame(reader)) frames.push_back(*frame);
  }
  return frames;
}

std::string Described(const std::vector<Frame>& frames) {
  std::string text;
  for (const Frame& frame : frames) {
    switch (frame.What) {
      case Frame::Kind::Message: text += "[" + frame.Body + "]"; break;
      case Frame::Kind::TooLarge: text += "<too large>"; break;
      case Frame::Kind::BadHeader: text += "<bad header>"; break;
    }
  }
  return text;
}

TEST(FrameReader, HandsOutWholeMessagesAndSurvivesBadOnes) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::string Frames;
  };
  const Case cases[] = {
      {"two messages", "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", "[{}][[1]]"},
      {"other header lines and any letter case",
       "content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  4 \r\n\r\nnull", "[null]"},
      {"an empty body", "Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\n1", "[][1]"},
      {"no length, then a sound message", "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1", "<bad header>[1]"},
      {"a length that is no number", "Content-Length: 1x\r\n\r\nContent-Length: 1\r\n\r\n2", "<bad header>[2]"},
      {"a header line without a colon", "Content-Length 5\r\n\r\nContent-Length: 1\r\n\r\n3", "<bad header>[3]"},
      {"a body over the limit is skipped whole",
       "Content-Length: 101\r\n\r\n" + std::string(101, '{') + "Content-Length: 2\r\n\r\nok", "<too large>[ok]"},
      {"a body at the limit is taken", "Content-Length: 100\r\n\r\n" + std::string(100, 'a'),
       "[" + std::string(100, 'a') + "]"},
      {"a message still arriving", "Content-Length: 5\r\n\r\nabc", ""},
  };
  for (const Case& test : cases) {
    // Single bytes split the line ends and the blank line, seven cuts at uneven places, and the
    // full size hands over several messages in one feed.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, test.Bytes.size()})
      EXPECT_EQ(Described(FramesOf(test.Bytes, piece)), test.Frames) << test.What << ", pieces of " << piece;
  }
}

TEST(FrameReader, DropsAHeaderThatNeverEndsWithoutHoldingIt) {
  FrameReader reader;
  reader.Limit = 100;
  const std::string endless(3 * kLongestHeader, 'x');
  std::vector<Frame> frames;
  for (std::size_t at = 0; at < endless.size(); at += 4096) {
    FeedBytes(reader, std::string_view(endless).substr(at, 4096));
    while (std::optional<Frame> frame = NextFrame(reader)) frames.push_back(*frame);
    // Checked after the frames are drained: what stays pending may exceed the longest header by
    // one feed of 4096 bytes at most.
    EXPECT_LE(reader.Pending.size(), kLongestHeader + 4096);
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().What, Frame::Kind::BadHeader);
  // The blank line ends the endless header, and the message behind it must be found again.
  FeedBytes(reader, "\r\n\r\nContent-Length: 2\r\n\r\nhi");
  std::string last;
  while (std::optional<Frame> frame = NextFrame(reader)) last = Described({*frame});
  EXPECT_EQ(last, "[hi]");
}

TEST(FramedMessage, IsReadBackAsItWasWritten) {
  // The accented letter takes two bytes, so a length counted in characters would be one short.
  const std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"x\",\"params\":\"\xC3\xA9\\r\\n\"}";
  EXPECT_EQ(FramedMessage(body), "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(Described(FramesOf(FramedMessage(body) + FramedMessage(""), 3, 1000)), "[" + body + "][]");
}

}  // namespace
