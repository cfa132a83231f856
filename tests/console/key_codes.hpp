#pragma once
// Key codes as the console delivers them, for writing key scripts.
#include <string>

#include "key_decoder.hpp"

inline std::string Extended(int scanCode) { return {kExtendedKey, static_cast<char>(scanCode)}; }

inline const std::string Enter = "\r";
inline const std::string Escape = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Home = Extended(ScanCode::kHome);
inline const std::string End = Extended(ScanCode::kEnd);
inline const std::string Left = Extended(ScanCode::kLeft);
inline const std::string Right = Extended(ScanCode::kRight);
inline const std::string Up = Extended(ScanCode::kUp);
inline const std::string Down = Extended(ScanCode::kDown);
inline const std::string PageUp = Extended(ScanCode::kPageUp);
inline const std::string PageDown = Extended(ScanCode::kPageDown);
inline const std::string Insert = Extended(ScanCode::kInsert);
inline const std::string Delete = Extended(ScanCode::kDelete);
inline std::string FunctionKey(int number) { return Extended(ScanCode::kF1 + number - 1); }
