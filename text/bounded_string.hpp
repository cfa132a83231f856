#pragma once
// Texts are std::string values of 8-bit code-page characters. A field with a
// smaller capacity than a text line cuts what is stored into it with Bounded(),
// so every capacity that changes a result is visible at the point of storing.
//
// std::string already compares the way the programs need: character by
// character by unsigned code, a prefix before the longer text
// (std::char_traits<char> compares as unsigned char).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kLineCapacity = 255;

// The first `capacity` characters of `text` (all of it when shorter).
std::string Bounded(std::string_view text, std::size_t capacity);

// `count` characters from the 1-based `position`: a position below 1 counts
// as 1; a position beyond the end or a negative count gives the empty text.
std::string Take(std::string_view text, long position, long count);

// 1-based position of the first occurrence of `needle`; 0 when it does not
// occur or `text` is empty. The empty needle is found at 1 in a non-empty text.
long Search(std::string_view needle, std::string_view text);

// Removes up to `count` characters at the 1-based `position`; nothing happens
// for a count of 0 or less or a position outside the text.
void Delete(std::string& text, long position, long count);

// `first` followed by `second`, cut to a text line's capacity.
std::string Join(std::string_view first, std::string_view second);

// The first 8 characters as one number, big-endian, padded with zero bytes.
// Zero padding sorts like the end of a text, so where two texts' numbers
// differ they order as the texts do; for texts of at most 8 characters
// without zero bytes, equal numbers mean equal texts.
std::uint64_t LeadingBytes(std::string_view text);
