#pragma once
// A scratch folder for fuzz targets whose subject reads or writes files by
// name: on a memory file system (/dev/shm, else /tmp), made on first use and
// removed when the process ends.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

namespace FuzzScratch {

inline std::string& Folder() {
  static std::string folder;
  return folder;
}

inline void Remove() { std::filesystem::remove_all(Folder()); }

}  // namespace FuzzScratch

// `prefix` names the folder's owner, e.g. "velmap-fuzz".
inline const std::string& FuzzScratchFolder(std::string_view prefix) {
  std::string& folder = FuzzScratch::Folder();
  if (folder.empty()) {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    pattern += '/';
    pattern += prefix;
    pattern += "-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
    std::atexit(FuzzScratch::Remove);
  }
  return folder;
}
