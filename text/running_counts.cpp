#include "running_counts.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

void AppendCounts(std::string& text, std::int64_t first, std::int64_t last) {
  char count[24]{};
  const auto digitsOf = [&count](std::int64_t number) {
    char* end = std::to_chars(count, count + sizeof count - 1, number).ptr;
    *end++ = '\r';
    return static_cast<std::size_t>(end - count);
  };
  if (first > last) return;
  if (first < 0) {
    for (std::int64_t number = first; number <= last; ++number) text.append(count, digitsOf(number));
    return;
  }
  // Each count is counted up from the one before in its digits instead of
  // being converted afresh, and gathered in a chunk by a copy of the whole of
  // `count`, whose fixed size makes it a few moves.
  std::size_t length = digitsOf(first);  // the digits in `count` and a CR
  char chunk[1 << 14];
  std::size_t used = 0;
  for (std::int64_t number = first;; ++number) {
    std::memcpy(chunk + used, count, sizeof count);
    used += length;
    if (number == last || used > sizeof chunk - sizeof count) {
      text.append(chunk, used);
      used = 0;
    }
    if (number == last) return;
    std::size_t at = length - 1;
    while (at > 0 && count[at - 1] == '9') count[--at] = '0';
    if (at > 0) {
      ++count[at - 1];
    } else {
      std::copy_backward(count, count + length, count + length + 1);
      count[0] = '1';
      ++length;
    }
  }
}
