#include "key_reader.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr char kEscape = 27;

// The time to wait for the next byte: the rest of a begun key comes within
// the pause or not at all.
int WaitForNextByte(const KeyReader& reader, int otherwise) {
  return DecoderHolds(reader.decoder) ? kEscapePauseMilliseconds : otherwise;
}

// Reads one byte into the decoder; false when none came in time.
bool DecodeNextByte(KeyReader& reader, int milliseconds) {
  const std::optional<char> byte = ReadByte(reader, milliseconds);
  if (byte) {
    DecodeByte(reader.decoder, *byte, reader.keys);
  } else {
    DecodePause(reader.decoder, reader.keys);
  }
  return byte.has_value();
}

}  // namespace

std::optional<char> ReadByte(KeyReader& reader, int milliseconds) {
  for (;;) {
    pollfd wanted{reader.fd, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return std::nullopt;
    char byte = 0;
    const ssize_t count = ::read(reader.fd, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && errno == EINTR) continue;
    // A read error ends the input as its end does: the program cannot go on
    // reading keys either way.
    reader.ended = true;
    return std::nullopt;
  }
}

void DecodeBytes(KeyReader& reader, std::string_view bytes) {
  for (char byte : bytes) DecodeByte(reader.decoder, byte, reader.keys);
}

char NextKey(KeyReader& reader) {
  while (reader.keys.empty()) {
    if (reader.ended) return kEscape;
    DecodeNextByte(reader, WaitForNextByte(reader, -1));
  }
  const char key = reader.keys.front();
  reader.keys.erase(0, 1);
  return key;
}

bool KeyReady(KeyReader& reader) {
  while (reader.keys.empty() && !reader.ended) {
    const bool begun = DecoderHolds(reader.decoder);
    if (!DecodeNextByte(reader, WaitForNextByte(reader, 0)) && !begun) break;
  }
  return !reader.keys.empty();
}
