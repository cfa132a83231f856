#pragma once
#include <cstddef>

// The sorter's banner, shown at the start of every run.
inline constexpr const char* kBanner = "KELDORAN written by ZANDO (QZ0QQQ)";

// File names, search words and answers are texts of at most this many characters.
inline constexpr std::size_t kSettingCapacity = 255;
