#include "key_reader.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr char kEscape = 27;

// The time to wait for the next byte: the rest of a begun key comes within
// the pause or not at all.
int WaitForNextByte(const KeyReader& reader, int otherwise) {
  return DecoderHolds(reader.Decoder) ? kEscapePauseMilliseconds : otherwise;
}

// Reads one byte into the decoder; false when none came in time.
bool DecodeNextByte(KeyReader& reader, int milliseconds) {
  const std::optional<char> byte = ReadByte(reader, milliseconds);
  if (byte) {
    DecodeByte(reader.Decoder, *byte, reader.Keys);
  } else {
    DecodePause(reader.Decoder, reader.Keys);
  }
  return byte.has_value();
}

}  // namespace

std::optional<char> ReadByte(KeyReader& reader, int milliseconds) {
  for (;;) {
    pollfd wanted{reader.Fd, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return std::nullopt;
    char byte = 0;
    const ssize_t count = ::read(reader.Fd, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && errno == EINTR) continue;
    // A read error ends the input as its end does: the program cannot go on
    // reading keys either way.
    reader.Ended = true;
    return std::nullopt;
  }
}

void DecodeBytes(KeyReader& reader, std::string_view bytes) {
  for (char byte : bytes) DecodeByte(reader.Decoder, byte, reader.Keys);
}

char NextKey(KeyReader& reader) {
  while (reader.Keys.empty()) {
    if (reader.Ended) return kEscape;
    DecodeNextByte(reader, WaitForNextByte(reader, -1));
  }
  const char key = reader.Keys.front();
  reader.Keys.erase(0, 1);
  return key;
}

bool KeyReady(KeyReader& reader) {
  while (reader.Keys.empty() && !reader.Ended) {
    const bool begun = DecoderHolds(reader.Decoder);
    if (!DecodeNextByte(reader, WaitForNextByte(reader, 0)) && !begun) break;
  }
  return !reader.Keys.empty();
}
