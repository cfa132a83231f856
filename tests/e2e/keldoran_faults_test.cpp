// Runs of keldoran that stop on a fault in the source (a callsign group
// without ')', an overlong callsign, a line longer than 255 characters)
// without touching any file, and the ways of saving that must never damage
// the user's files: a write that fails part-way, the target's permission
// bits, and a target that is a symbolic link.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "keldoran_runner.hpp"

namespace KeldoranE2e {
namespace {

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;

struct SourceFaultCase {
  const char* Name;
  std::string Source;
  std::vector<std::string> Start;  // the start argument, if any
  std::string Message;             // the console line after the banner
};

void PrintTo(const SourceFaultCase& c, std::ostream* os) { *os << c.Name; }

class SourceFault : public testing::TestWithParam<SourceFaultCase> {};

// Each case runs into the source itself and into another file that exists;
// neither may be touched.
TEST_P(SourceFault, StopsWithAMessageAndWritesNothing) {
  const SourceFaultCase& c = GetParam();
  for (const bool intoItself : {true, false}) {
    SCOPED_TRACE(intoItself ? "into itself" : "into another file");
    ScratchDir dir;
    std::vector<FixtureEntry> files{{"map", c.Source}};
    std::vector<std::string> args{"map"};
    if (!intoItself) {
      files.push_back({"out", "old\r\n"});
      args.push_back("out");
    }
    args.insert(args.end(), c.Start.begin(), c.Start.end());
    MakeEntries(dir, files);

    const RunResult run = RunKeldoran(dir.Path(), args);

    EXPECT_EQ(run.ExitCode, 0) << "signal " << run.TermSignal;
    EXPECT_EQ(run.Out, kBannerLine + c.Message + "\n");
    ExpectFolderHolds(dir, files);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keldoran, SourceFault,
    testing::Values(
        SourceFaultCase{"MissingClosingBracket", Lines({"aa", "bb (x, y"}), {}, "Fehlende Klammer-Zu in Zeile 2!"},
        SourceFaultCase{"ClosingBracketOnlyBeforeTheOpening",
                        Lines({"aa", "bb", "cc ) (x"}),
                        {},
                        "Fehlende Klammer-Zu in Zeile 3!"},
        SourceFaultCase{
            "MissingBracketAfterTheHeader", Lines({"hh (x", "aa (x"}), {"1"}, "Fehlende Klammer-Zu in Zeile 2!"},
        SourceFaultCase{"OverlongCallsign",
                        Lines({"aa", "bb (qq1ab, abcdefghi)"}),
                        {},
                        "Zu langes Rufzeichen \"abcdefghi\" in Zeile 2!"},
        // The token as written: small letters and mark characters kept, the
        // marks not counted.
        SourceFaultCase{"OverlongCallsignWithMarks",
                        Lines({"bb (qq1ab, Ab-cdefghi9@)"}),
                        {},
                        "Zu langes Rufzeichen \"Ab-cdefghi9@\" in Zeile 1!"},
        SourceFaultCase{"FirstOverlongPieceIsNamed",
                        Lines({"x", "y", "bb (qq1ab, abcdefghij; zyxwvutsrq)"}),
                        {},
                        "Zu langes Rufzeichen \"abcdefghij\" in Zeile 3!"},
        SourceFaultCase{"OverlongCallsignCutTo30",
                        Lines({"bb (abcdefghijklmnopqrstuvwxyz012345678)"}),
                        {},
                        "Zu langes Rufzeichen \"abcdefghijklmnopqrstuvwxyz0123\" in Zeile 1!"},
        // A line longer than 255 characters, wherever it stands.
        SourceFaultCase{"OverlongBodyLine",
                        Lines({"aa", std::string("b").append(255, ' ')}),
                        {},
                        "Zeile 2 ist laenger als 255 Zeichen!"},
        SourceFaultCase{"OverlongLineWithoutLetters",
                        Lines({"aa", "bb", std::string(300, '-')}),
                        {},
                        "Zeile 3 ist laenger als 255 Zeichen!"},
        SourceFaultCase{"OverlongLastLineWithoutLineEnd",
                        Lines({"aa"}) + std::string(256, 'x'),
                        {},
                        "Zeile 2 ist laenger als 255 Zeichen!"},
        SourceFaultCase{"OverlongFirstHeaderLine",
                        Lines({std::string(256, 'h'), "bb", "aa"}),
                        {"2"},
                        "Zeile 1 ist laenger als 255 Zeichen!"},
        SourceFaultCase{"OverlongHeaderLineBeforeTheWord",
                        Lines({"aa", std::string(256, 'h'), "link", "bb"}),
                        {"\"link\""},
                        "Zeile 2 ist laenger als 255 Zeichen!"},
        // Even a header line that the run would never sort stops it.
        SourceFaultCase{"OverlongLineOfAnUnchangedInput",
                        Lines({"aa", std::string(256, 'h')}),
                        {"5"},
                        "Zeile 2 ist laenger als 255 Zeichen!"}),
    [](const testing::TestParamInfo<SourceFaultCase>& info) { return std::string(info.param.Name); });

// A map file of `lines` lines in falling order, about 30 bytes a line.
std::string FallingMap(int lines) {
  std::string bytes;
  for (int number = lines; number >= 1; --number) {
    bytes += "QQ" + std::to_string(number) + ",JO31AB,1,145.5,10,(),x\r\n";
  }
  return bytes;
}

// Whether `out` ends with the fatal stop 101 as one whole line, after one of
// the transcripts in `allowed_before`.
testing::AssertionResult EndsWithWriteError(const std::string& out, const std::vector<std::string>& allowedBefore) {
  const std::size_t at = out.rfind("Runtime error 101");
  if (at == std::string::npos) {
    return testing::AssertionFailure() << "no fatal stop 101: " << testing::PrintToString(out);
  }
  if (out.find('\n', at) != out.size() - 1) {
    return testing::AssertionFailure() << "the fatal line is not the last: " << testing::PrintToString(out);
  }
  const std::string before = out.substr(0, at);
  if (std::find(allowedBefore.begin(), allowedBefore.end(), before) == allowedBefore.end()) {
    return testing::AssertionFailure() << "before the fatal line: " << testing::PrintToString(before);
  }
  return testing::AssertionSuccess();
}

// Lets a child write no file beyond 16 KiB, and makes a write that passes the
// limit fail instead of killing the process.
void LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{16 << 10, 16 << 10};
  setrlimit(RLIMIT_FSIZE, &limit);
}

struct FailedSaveCase {
  const char* Name;
  std::vector<FixtureEntry> Before;
  std::vector<std::string> Args;
  std::string Answers;
  // The transcript before the fatal line; the stop may or may not write
  // over the row of the count.
  std::vector<std::string> AllowedBefore;
};

void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.Name; }

class FailedSave : public testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSave, LeavesEveryFileAsItWas) {
  const FailedSaveCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.Before);

  const RunResult run = RunKeldoran(dir.Path(), c.Args, c.Answers, LimitFileSize);

  EXPECT_EQ(run.ExitCode, 101) << "signal " << run.TermSignal;
  EXPECT_TRUE(EndsWithWriteError(run.Out, c.AllowedBefore));
  ExpectFolderHolds(dir, c.Before);
}

const std::string kBigMap = FallingMap(2000);  // about 60 KB

const std::vector<std::string> kAfterSorting{kBannerLine, CountedRun(2000)};

INSTANTIATE_TEST_SUITE_P(
    Keldoran, FailedSave,
    testing::Values(
        FailedSaveCase{"IntoItself", {{"map", kBigMap}}, {"map"}, "", kAfterSorting},
        FailedSaveCase{"IntoANewFile", {{"map", kBigMap}}, {"map", "out"}, "", kAfterSorting},
        FailedSaveCase{"IntoAnExistingFile", {{"map", kBigMap}, {"out", "old\r\n"}}, {"map", "out"}, "", kAfterSorting},
        FailedSaveCase{"CopyOfAnUnchangedInput",
                       {{"map", kBigMap}, {"out", "old\r\n"}},
                       {"map", "out", "5000"},
                       "J\n",
                       {kBannerLine + kUnchanged + kSaveAnyway + "J\n"}}),
    [](const testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.Name); });

// A target named by a descriptor (/dev/stdout, with standard output appended
// to a log) is refused like one that cannot be opened: replacing it would
// replace the log. The log keeps what it held, the console's lines behind it.
TEST(FailedSave, ATargetNamingADescriptorReplacesNothing) {
  ScratchDir dir;
  const std::string map = FallingMap(3);
  MakeEntries(dir, {{"map", map}, {"log", "earlier\n"}});
  struct stat before {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &before), 0);

  const RunResult run = RunKeldoran(dir.Path(), {"map", "/dev/stdout"}, "",
                                    [] { ::dup2(::open("log", O_WRONLY | O_APPEND), STDOUT_FILENO); });

  EXPECT_EQ(run.ExitCode, 0) << "signal " << run.TermSignal;
  const std::string log = TestSupport::ReadFileBytes(dir / "log").value_or("");
  EXPECT_TRUE(log.starts_with("earlier\n" + kBannerLine)) << log;
  EXPECT_NE(log.find("Kann ZielDatei \"/dev/stdout\" nicht oeffnen!\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with(kAborted)) << log;
  struct stat after {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(TestSupport::ReadFileBytes(dir / "map"), map);
  EXPECT_EQ(TestSupport::ListFolder(dir.Path()), "log\nmap\n");
}

// The file's permission bits.
unsigned ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0xFFFF;
  return info.st_mode & 07777;
}

struct ModeCase {
  const char* Name;
  std::vector<std::string> Args;
  int ExistingMode;  // of the file "out" before the run; -1: no such file
  mode_t UmaskBits;  // the run's umask
  unsigned ExpectedMode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.Name; }

class TargetMode : public testing::TestWithParam<ModeCase> {};

TEST_P(TargetMode, IsKeptOrFollowsTheUmask) {
  const ModeCase& c = GetParam();
  ScratchDir dir;
  const std::string map = Lines({"qq0b", "qq0a"});
  TestSupport::WriteFileBytes(dir / "map", map);
  if (c.ExistingMode >= 0) {
    TestSupport::WriteFileBytes(dir / "out", map);
    std::filesystem::permissions(dir / "out", static_cast<std::filesystem::perms>(c.ExistingMode));
  }
  const mode_t umaskBits = c.UmaskBits;

  const RunResult run = RunKeldoran(dir.Path(), c.Args, "", [umaskBits] { ::umask(umaskBits); });

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, CountedRun(2));
  EXPECT_EQ(ListFolder(dir.Path()), c.Args.size() == 1 ? "map\n" : "map\nout\n");
  EXPECT_EQ(ReadFileBytes(dir / c.Args.back()), Lines({"QQ0A", "QQ0B"}));
  EXPECT_EQ(ModeOf(dir / c.Args.back()), c.ExpectedMode) << std::oct << ModeOf(dir / c.Args.back());
}

INSTANTIATE_TEST_SUITE_P(Keldoran, TargetMode,
                         testing::Values(ModeCase{"ExistingTargetKeepsItsBits", {"map", "out"}, 0640, 022, 0640},
                                         ModeCase{"ExistingTargetIgnoresTheUmask", {"map", "out"}, 0666, 077, 0666},
                                         ModeCase{"ExistingTargetKeepsExecuteBits", {"map", "out"}, 0750, 022, 0750},
                                         ModeCase{"NewTargetFollowsTheUmask", {"map", "out"}, -1, 027, 0640},
                                         ModeCase{"NewTargetWithAnOpenUmask", {"map", "out"}, -1, 0, 0666},
                                         ModeCase{"NewTargetWithUmask002", {"map", "out"}, -1, 002, 0664}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.Name); });

// The source sorted into itself keeps its bits too.
TEST(TargetMode, SourceSortedIntoItselfKeepsItsBits) {
  ScratchDir dir;
  TestSupport::WriteFileBytes(dir / "map", Lines({"qq0b", "qq0a"}));
  std::filesystem::permissions(dir / "map", static_cast<std::filesystem::perms>(0604));

  const RunResult run = RunKeldoran(dir.Path(), {"map"}, "", [] { ::umask(077); });

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "map"), Lines({"QQ0A", "QQ0B"}));
  EXPECT_EQ(ModeOf(dir / "map"), 0604u) << std::oct << ModeOf(dir / "map");
  EXPECT_EQ(ListFolder(dir.Path()), "map\n");
}

struct Link {
  std::string Name;
  std::string Target;  // as stored in the link
};

struct LinkCase {
  const char* Name;
  std::vector<FixtureEntry> Before;
  std::vector<Link> Links;  // made in this order; all must stay as they are
  std::vector<std::string> Args;
  std::vector<FixtureEntry> After;  // the files and folders, the links apart
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.Name; }

class LinkTarget : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTarget, StaysALinkAndItsFileGetsTheResult) {
  const LinkCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.Before);
  for (const Link& link : c.Links) std::filesystem::create_symlink(link.Target, dir / link.Name);

  const RunResult run = RunKeldoran(dir.Path(), c.Args);

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, CountedRun(2));
  std::vector<std::string> names;
  for (const Link& link : c.Links) {
    names.push_back(link.Name);
    ASSERT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / link.Name))) << link.Name;
    EXPECT_EQ(std::filesystem::read_symlink(dir / link.Name), link.Target);
  }
  for (const FixtureEntry& entry : c.After) names.push_back(entry.Name);
  EXPECT_EQ(ListFolder(dir.Path()), Listing(names));
  ExpectFilesHold(dir, c.After);
}

const std::string kMap = Lines({"qq0b", "qq0a"});
const std::string kMapSorted = Lines({"QQ0A", "QQ0B"});

INSTANTIATE_TEST_SUITE_P(
    Keldoran, LinkTarget,
    testing::Values(LinkCase{"SourceIsALink", {{"real", kMap}}, {{"map", "real"}}, {"map"}, {{"real", kMapSorted}}},
                    LinkCase{"TargetLinksIntoAnotherFolder",
                             {{"map", kMap}, {"sub/real", "old\r\n"}},
                             {{"out", "sub/real"}},
                             {"map", "out"},
                             {{"map", kMap}, {"sub/", ""}, {"sub/real", kMapSorted}}},
                    LinkCase{"LinkToALink",
                             {{"map", kMap}, {"real", "old\r\n"}},
                             {{"middle", "real"}, {"out", "middle"}},
                             {"map", "out"},
                             {{"map", kMap}, {"real", kMapSorted}}},
                    LinkCase{"LinkFromAnotherFolder",
                             {{"map", kMap}, {"real", "old\r\n"}, {"sub/", ""}},
                             {{"sub/out", "../real"}},
                             {"map", "sub\\out"},
                             {{"map", kMap}, {"real", kMapSorted}, {"sub/", ""}}},
                    // A link whose file does not exist yet: creating the target creates
                    // that file.
                    LinkCase{"LinkToAMissingFile",
                             {{"map", kMap}},
                             {{"out", "new"}},
                             {"map", "out"},
                             {{"map", kMap}, {"new", kMapSorted}}}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace KeldoranE2e
