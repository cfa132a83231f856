/*
 * Builds sets as bit tables indexed by character code, so that a membership test is one lookup.
 */
#pragma once
// Character sets over all 256 codes.
#include <bitset>
#include <string_view>

using CharSet = std::bitset<256>;

// Without the cast, codes from 128 up would be negative indexes where char is signed.
inline bool InSet(const CharSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

inline CharSet CharRange(unsigned first, unsigned last) {
  CharSet set;
  // Both ends belong to the range.
  for (unsigned code = first; code <= last; ++code) set.set(code);
  return set;
}

inline CharSet CharList(std::string_view members) {
  CharSet set;
  for (char c : members) set.set(static_cast<unsigned char>(c));
  return set;
}

inline const CharSet CallsignChars = CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z');
inline const CharSet CallsignMarkChars = CharList("!#$%&-/@");
// CallsignChars must be defined above this line, as its value is read here.
inline const CharSet FileNameChars = CharList(".:\\") | CallsignChars;
inline const CharSet YesNoChars = CharList("JNjn");
inline const CharSet StartFieldChars = CharRange(33, 175);
inline const CharSet CheckCallsignChars = CharRange('0', '9') | CharRange('A', 'Z');
inline const CharSet LinkTypeChars = CharList("!#$%&@");
