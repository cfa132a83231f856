#pragma once
// A fuzz input taken apart from the front: a few bytes of settings, then the
// rest as the subject's text. Past the end every byte reads as 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FuzzInput {
  std::string_view Bytes;

  FuzzInput(const std::uint8_t* data, std::size_t size) : Bytes(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (Bytes.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(Bytes.front());
    Bytes.remove_prefix(1);
    return byte;
  }

  std::string Take(std::size_t count) {
    std::string taken(Bytes.substr(0, count));
    Bytes.remove_prefix(taken.size());
    return taken;
  }

  std::string Rest() { return Take(Bytes.size()); }
};
