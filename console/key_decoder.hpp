#pragma once
// Turns the bytes a terminal sends into the console's key codes: an ordinary
// key is its code-page code (Enter 13, Backspace 8, Escape 27), an extended
// key is 0 followed by its scan code. Bytes go in one at a time, however the
// reads split them; a sequence ends only at its last byte, and a lone Escape
// only at a pause, since Escape also begins every sequence.
#include <string>

inline constexpr char kExtendedKey = 0;

// The scan codes the programs tell apart; an extended key's second code is
// the scan code's value.
enum class ScanCode : char {
  F1 = 59,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Home = 71,
  Up = 72,
  PageUp = 73,
  Left = 75,
  Right = 77,
  End = 79,
  Down = 80,
  PageDown = 81,
  Insert = 82,
  Delete = 83,
};

struct KeyDecoder {
  std::string Held;  // the start of an escape sequence or a UTF-8 character
};

// Appends to `keys` the codes of whatever key `byte` completes.
void DecodeByte(KeyDecoder& decoder, char byte, std::string& keys);

// No byte came within the pause: a held lone Escape is the Escape key, any
// other held start is dropped.
void DecodePause(KeyDecoder& decoder, std::string& keys);

// True while the decoder holds the start of a key.
bool DecoderHolds(const KeyDecoder& decoder);
