#pragma once
// Key codes as the console delivers them, for writing key scripts.
#include <string>

#include "key_decoder.hpp"

inline std::string Extended(int scanCode) { return {kExtendedKey, static_cast<char>(scanCode)}; }

inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kHome = Extended(ScanCode::kHome);
inline const std::string kEnd = Extended(ScanCode::kEnd);
inline const std::string kLeft = Extended(ScanCode::kLeft);
inline const std::string kRight = Extended(ScanCode::kRight);
inline const std::string kUp = Extended(ScanCode::kUp);
inline const std::string kDown = Extended(ScanCode::kDown);
inline const std::string kPageUp = Extended(ScanCode::kPageUp);
inline const std::string kPageDown = Extended(ScanCode::kPageDown);
inline const std::string kInsert = Extended(ScanCode::kInsert);
inline const std::string kDelete = Extended(ScanCode::kDelete);
inline std::string FunctionKey(int number) { return Extended(ScanCode::kF1 + number - 1); }
