#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace velcheck_e2e {

inline const std::filesystem::path kVelcheck = VELCHECK_PATH;

// A record without faults, and an error list left by an earlier run.
inline const std::string kSoundLine = "QQ1AB, ,1, , ,(),\r\n";
inline const std::string kOldErrorList = "General error list for MAP.TXT\r\n\r\n   7: ',' missing\r\n";

// Runs velcheck with `args` in `folder`.
inline test_support::RunResult RunVelcheck(const std::filesystem::path& folder,
                                           const std::vector<std::string>& args,
                                           std::function<void()> child_setup = {}) {
  test_support::RunOptions options;
  options.working_dir = folder;
  options.child_setup = std::move(child_setup);
  return test_support::RunAndWait(kVelcheck, args, options);
}

// A file or folder to put into the scratch folder before a run: a name
// ending in '/' is a folder, anything else a file with these bytes.
struct FixtureEntry {
  std::string name;
  std::string bytes;
};

inline void MakeEntries(const test_support::ScratchDir& dir,
                        const std::vector<FixtureEntry>& entries) {
  for (const FixtureEntry& entry : entries) {
    if (entry.name.ends_with('/')) {
      std::filesystem::create_directories(dir / entry.name);
    } else {
      test_support::WriteFileBytes(dir / entry.name, entry.bytes);
    }
  }
}

// The console's record-phase progress for `lines` lines: each number and a CR.
inline std::string Progress(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) text += std::to_string(line) + '\r';
  return text;
}

}  // namespace velcheck_e2e
