#include "message_framing.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The body's length that the header gives, or a problem.
std::optional<std::size_t> ContentLength(std::string_view header, std::string& problem) {
  std::optional<std::size_t> length;
  while (!header.empty()) {
    const std::size_t end = std::min(header.find("\r\n"), header.size());
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(std::min(end + 2, header.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      problem = "a header line without ':'";
      return std::nullopt;
    }
    if (!SameLetters(Trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    std::size_t parsed = 0;
    const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || error != std::errc() || at != value.data() + value.size()) {
      problem = "Content-Length is no number: " + std::string(value.substr(0, 40));
      return std::nullopt;
    }
    length = parsed;
  }
  if (!length) problem = "a header without Content-Length";
  return length;
}

}  // namespace

void FeedBytes(FrameReader& reader, std::string_view bytes) {
  const std::size_t skipped = std::min(reader.Skipping, bytes.size());
  reader.Skipping -= skipped;
  reader.Pending.append(bytes.substr(skipped));
}

std::optional<Frame> NextFrame(FrameReader& reader) {
  if (reader.Skipping > 0) return std::nullopt;
  const std::size_t headerEnd = reader.Pending.find(kHeaderEnd);
  if (headerEnd == std::string::npos) {
    if (reader.Pending.size() <= kLongestHeader) return std::nullopt;
    // No empty line in sight: everything so far is dropped, but for what may
    // be the start of the empty line.
    reader.Pending.erase(0, reader.Pending.size() - (kHeaderEnd.size() - 1));
    return Frame{Frame::Kind::BadHeader, {}, "a header longer than " + std::to_string(kLongestHeader) + " bytes"};
  }
  Frame frame;
  const std::optional<std::size_t> length =
      ContentLength(std::string_view(reader.Pending).substr(0, headerEnd), frame.Problem);
  const std::size_t bodyStart = headerEnd + kHeaderEnd.size();
  if (!length) {
    reader.Pending.erase(0, bodyStart);
    frame.What = Frame::Kind::BadHeader;
    return frame;
  }
  if (*length > reader.Limit) {
    const std::size_t held = std::min(reader.Pending.size() - bodyStart, *length);
    reader.Skipping = *length - held;
    reader.Pending.erase(0, bodyStart + held);
    frame.What = Frame::Kind::TooLarge;
    frame.Problem = "a message of " + std::to_string(*length) + " bytes, more than the limit of " +
                    std::to_string(reader.Limit) + " bytes";
    return frame;
  }
  if (reader.Pending.size() - bodyStart < *length) {
    // Room for the whole body at once: grown as it comes, a large one would
    // take up to twice its size.
    reader.Pending.reserve(bodyStart + *length);
    return std::nullopt;
  }
  if (reader.Pending.size() == bodyStart + *length) {
    // The body is all that is held, as a large document mostly is: it is
    // handed over, not copied, and its room goes with it.
    reader.Pending.erase(0, bodyStart);
    frame.Body = std::move(reader.Pending);
    reader.Pending.clear();
    return frame;
  }
  frame.Body = reader.Pending.substr(bodyStart, *length);
  reader.Pending.erase(0, bodyStart + *length);
  return frame;
}

std::string FramedMessage(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed.append(body);
  return framed;
}
