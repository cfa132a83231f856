// The terminal key decoder on arbitrary bytes with pauses between them: every
// byte is used up by the last pause, and each key it gives goes back to bytes
// that were sent. Plain characters come through in order; without an Escape
// in the input they are all the keys there are.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "key_decoder.hpp"

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

bool IsScanCode(char code) {
  using enum ScanCode;
  const auto scan = static_cast<ScanCode>(code);
  return (scan >= F1 && scan <= F10) || scan == Home || scan == Up || scan == PageUp || scan == Left || scan == Right ||
         scan == End || scan == Down || scan == PageDown || scan == Insert || scan == Delete;
}

bool IsPlain(unsigned char code) {
  return code >= 1 && code < 128 && code != kEscape && code != kEnter && code != kBackspace;
}

std::size_t CountIf(std::string_view text, bool (*test)(unsigned char)) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)); }));
}

// The key a byte gives when it arrives outside any sequence or character.
char KeyOfAsciiByte(char byte) {
  if (byte == 127) return kBackspace;
  if (byte == '\n') return kEnter;
  return byte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::size_t pauseEvery = input.Byte();  // 0: only at the end
  const std::string bytes = input.Rest();

  KeyDecoder decoder;
  std::string keys;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    DecodeByte(decoder, bytes[index], keys);
    if (pauseEvery != 0 && (index + 1) % pauseEvery == 0) DecodePause(decoder, keys);
  }
  DecodePause(decoder, keys);
  FUZZ_CHECK(!DecoderHolds(decoder));

  // Split the keys into extended keys, Escapes, characters above 127 and the rest.
  std::size_t extended = 0;
  std::string ordinary;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (keys[index] == kExtendedKey) {
      FUZZ_CHECK(index + 1 < keys.size() && IsScanCode(keys[index + 1]));
      ++extended;
      ++index;
    } else {
      ordinary.push_back(keys[index]);
    }
  }
  const std::size_t escapesSent = CountIf(bytes, [](unsigned char c) { return c == kEscape; });
  const std::size_t escapeKeys = CountIf(ordinary, [](unsigned char c) { return c == kEscape; });
  FUZZ_CHECK(extended + escapeKeys <= escapesSent);
  FUZZ_CHECK(CountIf(ordinary, [](unsigned char c) { return c == kEnter; }) <=
             CountIf(bytes, [](unsigned char c) { return c == kEnter || c == '\n'; }));
  FUZZ_CHECK(CountIf(ordinary, [](unsigned char c) { return c == kBackspace; }) <=
             CountIf(bytes, [](unsigned char c) { return c == kBackspace || c == 127; }));
  FUZZ_CHECK(CountIf(ordinary, [](unsigned char c) { return c == '\n' || c == 127; }) == 0);
  // A code-page character comes from a UTF-8 character, which begins with one of these.
  FUZZ_CHECK(CountIf(ordinary, [](unsigned char c) { return c >= 128; }) <=
             CountIf(bytes, [](unsigned char c) { return c >= 0xC2 && c <= 0xF4; }));

  std::string plainKeys;
  std::copy_if(ordinary.begin(), ordinary.end(), std::back_inserter(plainKeys),
               [](char c) { return IsPlain(static_cast<unsigned char>(c)); });
  std::string plainBytes;
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(plainBytes),
               [](char c) { return IsPlain(static_cast<unsigned char>(KeyOfAsciiByte(c))); });
  if (escapesSent == 0) {
    // Nothing can swallow an ASCII byte, not even a broken UTF-8 character.
    std::string asciiKeys;
    std::copy_if(ordinary.begin(), ordinary.end(), std::back_inserter(asciiKeys),
                 [](char c) { return static_cast<unsigned char>(c) < 128; });
    std::string asciiBytes;
    for (char byte : bytes)
      if (static_cast<unsigned char>(byte) < 128 && byte != 0) asciiBytes.push_back(KeyOfAsciiByte(byte));
    FUZZ_CHECK(asciiKeys == asciiBytes);
  } else {
    // Bytes inside a sequence are swallowed, but no character is made up or reordered.
    std::size_t matched = 0;
    for (char byte : plainBytes)
      if (matched < plainKeys.size() && plainKeys[matched] == byte) ++matched;
    FUZZ_CHECK(matched == plainKeys.size());
  }
  return 0;
}
