// --help and --version as the only argument of velcheck and keldoran: a
// short usage or the version on standard output, exit code 0, nothing read
// from standard input and no file touched. Anywhere else they are file
// names. The map-file generator answers --help with its usage.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keldoran_runner.hpp"
#include "velcheck_runner.hpp"

namespace {

using test_support::ListFolder;
using test_support::ReadFileBytes;
using test_support::ScratchDir;
using test_support::WriteFileBytes;

struct InfoCase {
  const char* name;
  std::filesystem::path program;
  std::string argument;
  std::string out_start;
  std::string out_end;  // empty: the output is `out_start` alone
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class ProgramInfo : public testing::TestWithParam<InfoCase> {};

TEST_P(ProgramInfo, AnswersOnStandardOutputAndEnds) {
  const InfoCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "VELMARKD.TXT", velcheck_e2e::kSoundLine);
  test_support::RunOptions options;
  options.working_dir = dir.path();
  // Answers that the dialogue would take, were it started.
  options.stdin_bytes = "VELMARKD.TXT\n\n\n";
  const test_support::RunResult run = test_support::RunAndWait(c.program, {c.argument}, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  if (c.out_end.empty()) {
    EXPECT_EQ(run.out, c.out_start);
  } else {
    EXPECT_TRUE(run.out.starts_with(c.out_start)) << run.out;
    EXPECT_TRUE(run.out.ends_with(c.out_end)) << run.out;
    for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << "a line too long for the terminal: " << run.out.substr(start, end - start);
  }
  EXPECT_EQ(ListFolder(dir.path()), "VELMARKD.TXT\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramInfo,
    testing::Values(InfoCase{"VelcheckHelp", velcheck_e2e::kVelcheck, "--help", "Usage: velcheck [MAPFILE]\n",
                             "as ./--help or ./--version.\n"},
                    InfoCase{"VelcheckVersion", velcheck_e2e::kVelcheck, "--version",
                             "velcheck (velmark-tools) " PROJECT_VERSION "\n", ""},
                    InfoCase{"KeldoranHelp", keldoran_e2e::kKeldoran, "--help",
                             "Aufruf: keldoran [QuellDatei [ZielDatei] [StartZeile | \"Suchwort\"]]\n",
                             "heisst hier ./--help oder ./--version.\n"},
                    InfoCase{"KeldoranVersion", keldoran_e2e::kKeldoran, "--version",
                             "keldoran (velmark-tools) " PROJECT_VERSION "\n", ""},
                    InfoCase{"MakeMapFileHelp", MAKE_MAP_FILE_PATH, "--help", "usage: make_map_file LINES OUTPUT ",
                             "cities the stations\n  cluster about\n"}),
    [](const testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

// keldoran sorts a file named --help when it is named otherwise, or
// followed by another argument.
TEST(ProgramInfo, KeldoranTakesHelpAsAFileElsewhere) {
  const std::string unsorted = keldoran_e2e::Lines({"qq2", "qq1"});
  const std::string sorted = keldoran_e2e::Lines({"QQ1", "QQ2"});
  struct Case {
    std::vector<std::string> args;
    std::string written;
  };
  for (const Case& c : {Case{{"./--help"}, "--help"}, Case{{"--help", "out"}, "out"}}) {
    ScratchDir dir;
    WriteFileBytes(dir / "--help", unsorted);
    const test_support::RunResult run = keldoran_e2e::RunKeldoran(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, 0) << c.written;
    EXPECT_EQ(run.out, keldoran_e2e::CountedRun(2)) << c.written;
    EXPECT_EQ(ReadFileBytes(dir / c.written), sorted) << c.written;
  }
}

}  // namespace
