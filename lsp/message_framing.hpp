#pragma once
// JSON-RPC messages over a byte stream, each behind its header:
//   Content-Length: N\r\n [other header lines\r\n] \r\n  then N bytes.
// The reader takes the bytes as they come, in pieces of any size, and hands
// out whole messages. A message larger than the limit is skipped as it
// arrives, never held; a header that cannot be read is skipped up to its
// empty line. Both are handed out as problems, so that the server can answer
// and go on with the next message.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct FrameReader {
  std::size_t Limit = 0;     // the largest body taken, in bytes
  std::string Pending;       // bytes not handed out yet
  std::size_t Skipping = 0;  // bytes of a refused body still to come
};

struct Frame {
  enum class Kind { Message, TooLarge, BadHeader } What = Kind::Message;
  std::string Body;     // Message: the JSON text
  std::string Problem;  // otherwise: what was wrong, for the answer and the log
};

inline constexpr std::size_t kLongestHeader = 64 * 1024;

void FeedBytes(FrameReader& reader, std::string_view bytes);
// The next whole message or problem, or nothing until more bytes come.
std::optional<Frame> NextFrame(FrameReader& reader);
// The body behind its header.
std::string FramedMessage(std::string_view body);
