#pragma once
// Keys read byte by byte from a file descriptor through the key decoder.
// Escape's pause is a short wait for the rest of a sequence, long enough for
// a terminal that sends a sequence in pieces, too short for a person to notice.
#include <optional>
#include <string>
#include <string_view>

#include "key_decoder.hpp"

inline constexpr int kEscapePauseMilliseconds = 100;

struct KeyReader {
  int Fd = 0;  // standard input unless set
  KeyDecoder Decoder;
  std::string Keys;  // decoded and not yet taken
  bool Ended = false;
};

// The next key code, waiting for it as long as it takes. Once the input has
// ended every key is Escape, so that no prompt can wait for ever.
char NextKey(KeyReader& reader);

// True when a whole key has arrived; waits for nothing but the rest of a
// sequence that has begun. False at the end of the input.
bool KeyReady(KeyReader& reader);

// One byte, waiting at most `milliseconds` (-1: without limit). Nothing when
// the time ran out or the input ended (then `ended` is set).
std::optional<char> ReadByte(KeyReader& reader, int milliseconds);

void DecodeBytes(KeyReader& reader, std::string_view bytes);
