#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture_entries.hpp"
#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace VelcheckE2e {

inline const std::filesystem::path kVelcheck = VELCHECK_PATH;

// A record without faults, and an error list left by an earlier run.
inline const std::string kSoundLine = "QQ1AB, ,1, , ,(),\r\n";
inline const std::string kOldErrorList = "General error list for MAP.TXT\r\n\r\n   7: ',' missing\r\n";

// Runs velcheck with `args` in `folder`.
inline TestSupport::RunResult RunVelcheck(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                          std::function<void()> childSetup = {}) {
  TestSupport::RunOptions options;
  options.WorkingDir = folder;
  options.ChildSetup = std::move(childSetup);
  return TestSupport::RunAndWait(kVelcheck, args, options);
}

using TestSupport::ExpectFilesHold;
using TestSupport::FixtureEntry;
using TestSupport::MakeEntries;

// The console's record-phase progress for `lines` lines: each number and a CR.
inline std::string Progress(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) text += std::to_string(line) + '\r';
  return text;
}

}  // namespace VelcheckE2e
