#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture_entries.hpp"
#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace velcheck_e2e {

inline const std::filesystem::path kVelcheck = VELCHECK_PATH;

// A record without faults, and an error list left by an earlier run.
inline const std::string kSoundLine = "QQ1AB, ,1, , ,(),\r\n";
inline const std::string kOldErrorList = "General error list for MAP.TXT\r\n\r\n   7: ',' missing\r\n";

// Runs velcheck with `args` in `folder`.
inline test_support::RunResult RunVelcheck(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                           std::function<void()> child_setup = {}) {
  test_support::RunOptions options;
  options.working_dir = folder;
  options.child_setup = std::move(child_setup);
  return test_support::RunAndWait(kVelcheck, args, options);
}

using test_support::ExpectFilesHold;
using test_support::FixtureEntry;
using test_support::MakeEntries;

// The console's record-phase progress for `lines` lines: each number and a CR.
inline std::string Progress(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) text += std::to_string(line) + '\r';
  return text;
}

}  // namespace velcheck_e2e
