#pragma once
// Texts that the build embeds from files of the source tree (embed_text.cmake
// turns each into pieces, literals small enough for any compiler).
#include <cstddef>
#include <string>
#include <string_view>

std::string WholeText(const std::string_view* pieces, std::size_t count);
