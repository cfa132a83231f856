#pragma once
// Key codes as the console delivers them, for writing key scripts.
#include <string>

#include "key_decoder.hpp"

inline std::string Extended(int scanCode) { return {kExtendedKey, static_cast<char>(scanCode)}; }

inline const std::string Enter = "\r";
inline const std::string Escape = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Home = Extended(ScanCode::Home);
inline const std::string End = Extended(ScanCode::End);
inline const std::string Left = Extended(ScanCode::Left);
inline const std::string Right = Extended(ScanCode::Right);
inline const std::string Up = Extended(ScanCode::Up);
inline const std::string Down = Extended(ScanCode::Down);
inline const std::string PageUp = Extended(ScanCode::PageUp);
inline const std::string PageDown = Extended(ScanCode::PageDown);
inline const std::string Insert = Extended(ScanCode::Insert);
inline const std::string Delete = Extended(ScanCode::Delete);
inline std::string FunctionKey(int number) { return Extended(ScanCode::F1 + number - 1); }
