#pragma once
// Runs of the built keldoran in scratch folders, with the answers to its
// prompts piped to standard input. Without a terminal its console output is
// a transcript: one line per screen row as the row finally reads, so the
// running line count shows only as the last number on its row, and a
// prompt and its accepted answer stand on one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fixture_entries.hpp"
#include "run_program.hpp"
#include "scratch_dir.hpp"

namespace keldoran_e2e {

inline const std::filesystem::path kKeldoran = KELDORAN_PATH;

inline const std::string kBannerLine = "KELDORAN written by ZANDO (QZ0QQQ)\n";
inline const std::string kAborted = "Programm abgebrochen!!!\n";
inline const std::string kUnchanged = "Keine Veraenderung vorgenommen!\n";
inline const std::string kSaveAnyway = "Datei trotzdem abspeichern? ";
inline const std::string kNewNamePrompt = "Bitte neuen Namen eingeben oder ESC druecken : ";

// Runs keldoran with `args` in `folder`, `answers` piped to its stdin (the
// end of the input acts as Escape).
inline test_support::RunResult RunKeldoran(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                           std::string answers = {}, std::function<void()> child_setup = {}) {
  test_support::RunOptions options;
  options.working_dir = folder;
  options.stdin_bytes = std::move(answers);
  options.child_setup = std::move(child_setup);
  return test_support::RunAndWait(kKeldoran, args, options);
}

// A map file's bytes: every line followed by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The transcript of a run that read `lines` lines and saved without a word:
// the banner, then the row on which the count ended.
inline std::string CountedRun(long lines) {
  return kBannerLine + (lines > 0 ? std::to_string(lines) + "\n" : std::string());
}

using test_support::ExpectFilesHold;
using test_support::FixtureEntry;
using test_support::MakeEntries;

// The folder's listing (test_support::ListFolder) expected after a run in
// which exactly these names exist: folders end in '/', sorted.
inline std::string Listing(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + '\n';
  return listing;
}

// A whole run: the folder before it, the arguments and answers, the
// transcript, and every file and folder after it with their bytes. The
// run must end with exit code 0 and write nothing to stderr.
struct RunCase {
  const char* name;
  std::vector<FixtureEntry> before;
  std::vector<std::string> args;
  std::string answers;
  std::string expected_out;
  std::vector<FixtureEntry> after;
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

inline std::string CaseName(const testing::TestParamInfo<RunCase>& info) { return info.param.name; }

// Checks that the folder holds exactly `after`: the same names (nothing
// left over, no temporary file) and each file with exactly its bytes.
inline void ExpectFolderHolds(const test_support::ScratchDir& dir, const std::vector<FixtureEntry>& after) {
  std::vector<std::string> names;
  for (const FixtureEntry& entry : after) names.push_back(entry.name);
  EXPECT_EQ(test_support::ListFolder(dir.path()), Listing(names));
  ExpectFilesHold(dir, after);
}

inline void CheckRun(const RunCase& c) {
  test_support::ScratchDir dir;
  MakeEntries(dir, c.before);
  const test_support::RunResult run = RunKeldoran(dir.path(), c.args, c.answers);
  EXPECT_EQ(run.exit_code, 0) << "signal " << run.term_signal;
  EXPECT_EQ(run.out, c.expected_out);
  EXPECT_EQ(run.err, "");
  ExpectFolderHolds(dir, c.after);
}

}  // namespace keldoran_e2e
