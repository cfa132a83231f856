/*
 * Builds the strings that tests compare with or use as input: a plain key is one character, an
 * extended key is two, kExtendedKey and then the scan code.
 */
#pragma once
// Key codes as the console delivers them, for writing key scripts.
#include <string>

#include "key_decoder.hpp"

// The braced list gives a length of two whatever the values are, a zero included.
inline std::string Extended(ScanCode scanCode) { return {kExtendedKey, static_cast<char>(scanCode)}; }

inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kHome = Extended(ScanCode::Home);
inline const std::string kEnd = Extended(ScanCode::End);
inline const std::string kLeft = Extended(ScanCode::Left);
inline const std::string kRight = Extended(ScanCode::Right);
inline const std::string kUp = Extended(ScanCode::Up);
inline const std::string kDown = Extended(ScanCode::Down);
inline const std::string kPageUp = Extended(ScanCode::PageUp);
inline const std::string kPageDown = Extended(ScanCode::PageDown);
inline const std::string kInsert = Extended(ScanCode::Insert);
inline const std::string kDelete = Extended(ScanCode::Delete);
// Counts on from F1, so the scan codes must be consecutive: number 5 gives F1 + 4.
inline std::string FunctionKey(int number) {
  return Extended(static_cast<ScanCode>(static_cast<int>(ScanCode::F1) + number - 1));
}
