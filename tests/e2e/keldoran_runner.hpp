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

namespace KeldoranE2e {

inline const std::filesystem::path kKeldoran = KELDORAN_PATH;

inline const std::string kBannerLine = "KELDORAN written by ZANDO (QZ0QQQ)\n";
inline const std::string kAborted = "Programm abgebrochen!!!\n";
inline const std::string kUnchanged = "Keine Veraenderung vorgenommen!\n";
inline const std::string kSaveAnyway = "Datei trotzdem abspeichern? ";
inline const std::string kNewNamePrompt = "Bitte neuen Namen eingeben oder ESC druecken : ";

// Runs keldoran with `args` in `folder`, `answers` piped to its stdin (the
// end of the input acts as Escape).
inline TestSupport::RunResult RunKeldoran(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                          std::string answers = {}, std::function<void()> childSetup = {}) {
  TestSupport::RunOptions options;
  options.WorkingDir = folder;
  options.StdinBytes = std::move(answers);
  options.ChildSetup = std::move(childSetup);
  return TestSupport::RunAndWait(kKeldoran, args, options);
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

using TestSupport::ExpectFilesHold;
using TestSupport::FixtureEntry;
using TestSupport::MakeEntries;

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
  const char* Name;
  std::vector<FixtureEntry> Before;
  std::vector<std::string> Args;
  std::string Answers;
  std::string ExpectedOut;
  std::vector<FixtureEntry> After;
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.Name; }

inline std::string CaseName(const testing::TestParamInfo<RunCase>& info) { return info.param.Name; }

// Checks that the folder holds exactly `after`: the same names (nothing
// left over, no temporary file) and each file with exactly its bytes.
inline void ExpectFolderHolds(const TestSupport::ScratchDir& dir, const std::vector<FixtureEntry>& after) {
  std::vector<std::string> names;
  for (const FixtureEntry& entry : after) names.push_back(entry.Name);
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), Listing(names));
  ExpectFilesHold(dir, after);
}

inline void CheckRun(const RunCase& c) {
  TestSupport::ScratchDir dir;
  MakeEntries(dir, c.Before);
  const TestSupport::RunResult run = RunKeldoran(dir.Path(), c.Args, c.Answers);
  EXPECT_EQ(run.ExitCode, 0) << "signal " << run.TermSignal;
  EXPECT_EQ(run.Out, c.ExpectedOut);
  EXPECT_EQ(run.Err, "");
  ExpectFolderHolds(dir, c.After);
}

}  // namespace KeldoranE2e
