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

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

struct InfoCase {
  const char* Name;
  std::filesystem::path Program;
  std::string Argument;
  std::string OutStart;
  std::string OutEnd;  // empty: the output is `out_start` alone
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.Name; }

class ProgramInfo : public testing::TestWithParam<InfoCase> {};

TEST_P(ProgramInfo, AnswersOnStandardOutputAndEnds) {
  const InfoCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "VELMARKD.TXT", VelcheckE2e::kSoundLine);
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  // Answers that the dialogue would take, were it started.
  options.StdinBytes = "VELMARKD.TXT\n\n\n";
  const TestSupport::RunResult run = TestSupport::RunAndWait(c.Program, {c.Argument}, options);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  if (c.OutEnd.empty()) {
    EXPECT_EQ(run.Out, c.OutStart);
  } else {
    EXPECT_TRUE(run.Out.starts_with(c.OutStart)) << run.Out;
    EXPECT_TRUE(run.Out.ends_with(c.OutEnd)) << run.Out;
    for (std::size_t start = 0, end; (end = run.Out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << "a line too long for the terminal: " << run.Out.substr(start, end - start);
  }
  EXPECT_EQ(ListFolder(dir.Path()), "VELMARKD.TXT\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramInfo,
    testing::Values(InfoCase{"VelcheckHelp", VelcheckE2e::kVelcheck, "--help", "Usage: velcheck [MAPFILE]\n",
                             "as ./--help or ./--version.\n"},
                    InfoCase{"VelcheckVersion", VelcheckE2e::kVelcheck, "--version",
                             "velcheck (velmark-tools) " PROJECT_VERSION "\n", ""},
                    InfoCase{"KeldoranHelp", KeldoranE2e::kKeldoran, "--help",
                             "Aufruf: keldoran [QuellDatei [ZielDatei] [StartZeile | \"Suchwort\"]]\n",
                             "heisst hier ./--help oder ./--version.\n"},
                    InfoCase{"KeldoranVersion", KeldoranE2e::kKeldoran, "--version",
                             "keldoran (velmark-tools) " PROJECT_VERSION "\n", ""},
                    InfoCase{"MakeMapFileHelp", MAKE_MAP_FILE_PATH, "--help", "usage: make_map_file LINES OUTPUT ",
                             "cities the stations\n  cluster about\n"}),
    [](const testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.Name); });

// keldoran sorts a file named --help when it is named otherwise, or
// followed by another argument.
TEST(ProgramInfo, KeldoranTakesHelpAsAFileElsewhere) {
  const std::string unsorted = KeldoranE2e::Lines({"qq2", "qq1"});
  const std::string sorted = KeldoranE2e::Lines({"QQ1", "QQ2"});
  struct Case {
    std::vector<std::string> Args;
    std::string Written;
  };
  for (const Case& c : {Case{{"./--help"}, "--help"}, Case{{"--help", "out"}, "out"}}) {
    ScratchDir dir;
    WriteFileBytes(dir / "--help", unsorted);
    const TestSupport::RunResult run = KeldoranE2e::RunKeldoran(dir.Path(), c.Args);
    EXPECT_EQ(run.ExitCode, 0) << c.Written;
    EXPECT_EQ(run.Out, KeldoranE2e::CountedRun(2)) << c.Written;
    EXPECT_EQ(ReadFileBytes(dir / c.Written), sorted) << c.Written;
  }
}

}  // namespace
