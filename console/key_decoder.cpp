#include "key_decoder.hpp"

#include <string_view>

#include "code_page_437.hpp"

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

struct KnownSequence {
  std::string_view Bytes;  // what follows the Escape
  ScanCode Code;
};

// The common variants: xterm and tmux in normal and application cursor mode,
// the vt220 "~" keys, rxvt's Home and End, and the Linux console's F1 to F5.
constexpr KnownSequence kKnownSequences[] = {
    {"[A", ScanCode::Up},      {"[B", ScanCode::Down},    {"[C", ScanCode::Right},   {"[D", ScanCode::Left},
    {"[H", ScanCode::Home},    {"[F", ScanCode::End},     {"OA", ScanCode::Up},      {"OB", ScanCode::Down},
    {"OC", ScanCode::Right},   {"OD", ScanCode::Left},    {"OH", ScanCode::Home},    {"OF", ScanCode::End},
    {"[1~", ScanCode::Home},   {"[7~", ScanCode::Home},   {"[4~", ScanCode::End},    {"[8~", ScanCode::End},
    {"[2~", ScanCode::Insert}, {"[3~", ScanCode::Delete}, {"[5~", ScanCode::PageUp}, {"[6~", ScanCode::PageDown},
    {"OP", ScanCode::F1},      {"OQ", ScanCode::F2},      {"OR", ScanCode::F3},      {"OS", ScanCode::F4},
    {"[11~", ScanCode::F1},    {"[12~", ScanCode::F2},    {"[13~", ScanCode::F3},    {"[14~", ScanCode::F4},
    {"[15~", ScanCode::F5},    {"[17~", ScanCode::F6},    {"[18~", ScanCode::F7},    {"[19~", ScanCode::F8},
    {"[20~", ScanCode::F9},    {"[21~", ScanCode::F10},   {"[[A", ScanCode::F1},     {"[[B", ScanCode::F2},
    {"[[C", ScanCode::F3},     {"[[D", ScanCode::F4},     {"[[E", ScanCode::F5},
};

bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character that `lead` begins; 0 for a byte that
// cannot begin one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t Utf8Value(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  char32_t value = lead & (0x7F >> bytes.size());
  for (std::size_t index = 1; index < bytes.size(); ++index) {
    value = (value << 6) | (static_cast<unsigned char>(bytes[index]) & 0x3F);
  }
  return value;
}

void DecodeFreshByte(KeyDecoder& decoder, char byte, std::string& keys) {
  const auto code = static_cast<unsigned char>(byte);
  if (byte == kEscape || Utf8Length(code) > 0) {
    decoder.Held.push_back(byte);
  } else if (code == 127 || byte == kBackspace) {
    keys.push_back(kBackspace);
  } else if (byte == '\n' || byte == kEnter) {
    keys.push_back(kEnter);
  } else if (code >= 0x80 || byte == kExtendedKey) {
    // No key: a byte that cannot begin a UTF-8 character, or a typed 0,
    // which the editor would take for an extended key's first code.
  } else {
    keys.push_back(byte);
  }
}

void FinishSequence(KeyDecoder& decoder, std::string& keys) {
  const std::string_view afterEscape = std::string_view(decoder.Held).substr(1);
  for (const KnownSequence& known : kKnownSequences) {
    if (known.Bytes == afterEscape) {
      keys.push_back(kExtendedKey);
      keys.push_back(static_cast<char>(known.Code));
      break;
    }
  }
  decoder.Held.clear();
}

void ContinueSequence(KeyDecoder& decoder, char byte, std::string& keys) {
  const auto code = static_cast<unsigned char>(byte);
  const std::string_view held = decoder.Held;
  if (held.size() == 1) {
    if (byte == '[' || byte == 'O') {
      decoder.Held.push_back(byte);
    } else {
      // Escape typed just before another key: both keys count.
      keys.push_back(kEscape);
      decoder.Held.clear();
      DecodeFreshByte(decoder, byte, keys);
    }
    return;
  }
  const bool linuxFunctionKey = held == "\x1b[" && byte == '[';
  const bool inParameters = held[1] == '[' && held != "\x1b[[";
  if (linuxFunctionKey || (inParameters && IsParameterByte(code))) {
    decoder.Held.push_back(byte);
  } else if (IsFinalByte(code)) {
    decoder.Held.push_back(byte);
    FinishSequence(decoder, keys);
  } else {
    // A broken sequence is dropped; the byte that broke it is a key of its own.
    decoder.Held.clear();
    DecodeFreshByte(decoder, byte, keys);
  }
}

void ContinueCharacter(KeyDecoder& decoder, char byte, std::string& keys) {
  if (!IsContinuationByte(static_cast<unsigned char>(byte))) {
    decoder.Held.clear();
    DecodeFreshByte(decoder, byte, keys);
    return;
  }
  decoder.Held.push_back(byte);
  if (decoder.Held.size() < Utf8Length(static_cast<unsigned char>(decoder.Held[0]))) return;
  if (const auto code = UpperCodeOf(Utf8Value(decoder.Held))) keys.push_back(*code);
  decoder.Held.clear();
}

}  // namespace

void DecodeByte(KeyDecoder& decoder, char byte, std::string& keys) {
  if (decoder.Held.empty()) {
    DecodeFreshByte(decoder, byte, keys);
  } else if (decoder.Held[0] == kEscape) {
    ContinueSequence(decoder, byte, keys);
  } else {
    ContinueCharacter(decoder, byte, keys);
  }
}

void DecodePause(KeyDecoder& decoder, std::string& keys) {
  if (decoder.Held.size() == 1 && decoder.Held[0] == kEscape) keys.push_back(kEscape);
  decoder.Held.clear();
}

bool DecoderHolds(const KeyDecoder& decoder) { return !decoder.Held.empty(); }
