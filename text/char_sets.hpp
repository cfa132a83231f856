#pragma once
// Character sets over all 256 codes.
#include <bitset>
#include <string_view>

using CharSet = std::bitset<256>;

inline bool InSet(const CharSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

inline CharSet CharRange(unsigned first, unsigned last) {
  CharSet set;
  for (unsigned code = first; code <= last; ++code) set.set(code);
  return set;
}

inline CharSet CharList(std::string_view members) {
  CharSet set;
  for (char c : members) set.set(static_cast<unsigned char>(c));
  return set;
}

// The value of a hexadecimal digit of either case; -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline const CharSet CallsignChars = CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z');
inline const CharSet CallsignMarkChars = CharList("!#$%&-/@");
// What the file-name fields take: the DOS characters and those that Linux
// names are usually written with ('~' is no home folder here).
inline const CharSet FileNameChars = CharList(".:\\/-_+~") | CallsignChars;
inline const CharSet YesNoChars = CharList("JNjn");
inline const CharSet StartFieldChars = CharRange(33, 175);
inline const CharSet CheckCallsignChars = CharRange('0', '9') | CharRange('A', 'Z');
inline const CharSet LinkTypeChars = CharList("!#$%&@");
