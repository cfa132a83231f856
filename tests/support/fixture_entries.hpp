#pragma once
// Files and folders laid out in a scratch folder before a run, and checked
// after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_dir.hpp"

namespace TestSupport {

// A name ending in '/' is a folder, anything else a file with these bytes.
struct FixtureEntry {
  std::string Name;
  std::string Bytes;
};

inline void MakeEntries(const ScratchDir& dir, const std::vector<FixtureEntry>& entries) {
  for (const FixtureEntry& entry : entries) {
    if (entry.Name.ends_with('/')) {
      std::filesystem::create_directories(dir / entry.Name);
    } else {
      std::filesystem::create_directories((dir / entry.Name).parent_path());
      WriteFileBytes(dir / entry.Name, entry.Bytes);
    }
  }
}

// Checks that every file among `entries`, but the one named `except`, holds
// exactly its bytes; folders are not looked at.
inline void ExpectFilesHold(const ScratchDir& dir, const std::vector<FixtureEntry>& entries,
                            std::string_view except = {}) {
  for (const FixtureEntry& entry : entries) {
    if (entry.Name.ends_with('/') || entry.Name == except) continue;
    EXPECT_EQ(ReadFileBytes(dir / entry.Name), entry.Bytes) << entry.Name << " does not hold its bytes";
  }
}

}  // namespace TestSupport
