#pragma once
// Turns the bytes a terminal sends into the console's key codes: an ordinary
// key is its code-page code (Enter 13, Backspace 8, Escape 27), an extended
// key is 0 followed by its scan code. Bytes go in one at a time, however the
// reads split them; a sequence ends only at its last byte, and a lone Escape
// only at a pause, since Escape also begins every sequence.
#include <string>

inline constexpr char kExtendedKey = 0;

namespace ScanCode {
inline constexpr char kF1 = 59;  // F2 to F10 follow as 60 to 68
inline constexpr char kHome = 71;
inline constexpr char kUp = 72;
inline constexpr char kPageUp = 73;
inline constexpr char kLeft = 75;
inline constexpr char kRight = 77;
inline constexpr char kEnd = 79;
inline constexpr char kDown = 80;
inline constexpr char kPageDown = 81;
inline constexpr char kInsert = 82;
inline constexpr char kDelete = 83;
}  // namespace ScanCode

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
