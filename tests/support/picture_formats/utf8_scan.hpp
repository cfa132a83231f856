#pragma once
// Reading and writing UTF-8 one character at a time, as strictly as the standard asks:
// no overlong forms, no surrogates, nothing above U+10FFFF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace PictureFormats {

// The character that starts at `at`, which then moves past it; nothing when
// the bytes there are not UTF-8 (`at` is left where it was).
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at);

bool IsUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t character);

}  // namespace PictureFormats
