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

namespace keldoran_e2e {
namespace {

using test_support::ListFolder;
using test_support::ReadFileBytes;
using test_support::RunResult;
using test_support::ScratchDir;

struct SourceFaultCase {
  const char* name;
  std::string source;
  std::vector<std::string> start;  // the start argument, if any
  std::string message;             // the console line after the banner
};

void PrintTo(const SourceFaultCase& c, std::ostream* os) { *os << c.name; }

class SourceFault : public testing::TestWithParam<SourceFaultCase> {};

// Each case runs into the source itself and into another file that exists;
// neither may be touched.
TEST_P(SourceFault, StopsWithAMessageAndWritesNothing) {
  const SourceFaultCase& c = GetParam();
  for (const bool into_itself : {true, false}) {
    SCOPED_TRACE(into_itself ? "into itself" : "into another file");
    ScratchDir dir;
    std::vector<FixtureEntry> files{{"map", c.source}};
    std::vector<std::string> args{"map"};
    if (!into_itself) {
      files.push_back({"out", "old\r\n"});
      args.push_back("out");
    }
    args.insert(args.end(), c.start.begin(), c.start.end());
    MakeEntries(dir, files);

    const RunResult run = RunKeldoran(dir.path(), args);

    EXPECT_EQ(run.exit_code, 0) << "signal " << run.term_signal;
    EXPECT_EQ(run.out, kBannerLine + c.message + "\n");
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
    [](const testing::TestParamInfo<SourceFaultCase>& info) { return std::string(info.param.name); });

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
testing::AssertionResult EndsWithWriteError(const std::string& out, const std::vector<std::string>& allowed_before) {
  const std::size_t at = out.rfind("Runtime error 101");
  if (at == std::string::npos) {
    return testing::AssertionFailure() << "no fatal stop 101: " << testing::PrintToString(out);
  }
  if (out.find('\n', at) != out.size() - 1) {
    return testing::AssertionFailure() << "the fatal line is not the last: " << testing::PrintToString(out);
  }
  const std::string before = out.substr(0, at);
  if (std::find(allowed_before.begin(), allowed_before.end(), before) == allowed_before.end()) {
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
  const char* name;
  std::vector<FixtureEntry> before;
  std::vector<std::string> args;
  std::string answers;
  // The transcript before the fatal line; the stop may or may not write
  // over the row of the count.
  std::vector<std::string> allowed_before;
};

void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }

class FailedSave : public testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSave, LeavesEveryFileAsItWas) {
  const FailedSaveCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.before);

  const RunResult run = RunKeldoran(dir.path(), c.args, c.answers, LimitFileSize);

  EXPECT_EQ(run.exit_code, 101) << "signal " << run.term_signal;
  EXPECT_TRUE(EndsWithWriteError(run.out, c.allowed_before));
  ExpectFolderHolds(dir, c.before);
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
    [](const testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.name); });

// A target named by a descriptor (/dev/stdout, with standard output appended
// to a log) is refused like one that cannot be opened: replacing it would
// replace the log. The log keeps what it held, the console's lines behind it.
TEST(FailedSave, ATargetNamingADescriptorReplacesNothing) {
  ScratchDir dir;
  const std::string map = FallingMap(3);
  MakeEntries(dir, {{"map", map}, {"log", "earlier\n"}});
  struct stat before {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &before), 0);

  const RunResult run = RunKeldoran(dir.path(), {"map", "/dev/stdout"}, "",
                                    [] { ::dup2(::open("log", O_WRONLY | O_APPEND), STDOUT_FILENO); });

  EXPECT_EQ(run.exit_code, 0) << "signal " << run.term_signal;
  const std::string log = test_support::ReadFileBytes(dir / "log").value_or("");
  EXPECT_TRUE(log.starts_with("earlier\n" + kBannerLine)) << log;
  EXPECT_NE(log.find("Kann ZielDatei \"/dev/stdout\" nicht oeffnen!\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with(kAborted)) << log;
  struct stat after {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(test_support::ReadFileBytes(dir / "map"), map);
  EXPECT_EQ(test_support::ListFolder(dir.path()), "log\nmap\n");
}

// The file's permission bits.
unsigned ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0xFFFF;
  return info.st_mode & 07777;
}

struct ModeCase {
  const char* name;
  std::vector<std::string> args;
  int existing_mode;  // of the file "out" before the run; -1: no such file
  mode_t umask_bits;  // the run's umask
  unsigned expected_mode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class TargetMode : public testing::TestWithParam<ModeCase> {};

TEST_P(TargetMode, IsKeptOrFollowsTheUmask) {
  const ModeCase& c = GetParam();
  ScratchDir dir;
  const std::string map = Lines({"qq0b", "qq0a"});
  test_support::WriteFileBytes(dir / "map", map);
  if (c.existing_mode >= 0) {
    test_support::WriteFileBytes(dir / "out", map);
    std::filesystem::permissions(dir / "out", static_cast<std::filesystem::perms>(c.existing_mode));
  }
  const mode_t umask_bits = c.umask_bits;

  const RunResult run = RunKeldoran(dir.path(), c.args, "", [umask_bits] { ::umask(umask_bits); });

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, CountedRun(2));
  EXPECT_EQ(ListFolder(dir.path()), c.args.size() == 1 ? "map\n" : "map\nout\n");
  EXPECT_EQ(ReadFileBytes(dir / c.args.back()), Lines({"QQ0A", "QQ0B"}));
  EXPECT_EQ(ModeOf(dir / c.args.back()), c.expected_mode) << std::oct << ModeOf(dir / c.args.back());
}

INSTANTIATE_TEST_SUITE_P(Keldoran, TargetMode,
                         testing::Values(ModeCase{"ExistingTargetKeepsItsBits", {"map", "out"}, 0640, 022, 0640},
                                         ModeCase{"ExistingTargetIgnoresTheUmask", {"map", "out"}, 0666, 077, 0666},
                                         ModeCase{"ExistingTargetKeepsExecuteBits", {"map", "out"}, 0750, 022, 0750},
                                         ModeCase{"NewTargetFollowsTheUmask", {"map", "out"}, -1, 027, 0640},
                                         ModeCase{"NewTargetWithAnOpenUmask", {"map", "out"}, -1, 0, 0666},
                                         ModeCase{"NewTargetWithUmask002", {"map", "out"}, -1, 002, 0664}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The source sorted into itself keeps its bits too.
TEST(TargetMode, SourceSortedIntoItselfKeepsItsBits) {
  ScratchDir dir;
  test_support::WriteFileBytes(dir / "map", Lines({"qq0b", "qq0a"}));
  std::filesystem::permissions(dir / "map", static_cast<std::filesystem::perms>(0604));

  const RunResult run = RunKeldoran(dir.path(), {"map"}, "", [] { ::umask(077); });

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir / "map"), Lines({"QQ0A", "QQ0B"}));
  EXPECT_EQ(ModeOf(dir / "map"), 0604u) << std::oct << ModeOf(dir / "map");
  EXPECT_EQ(ListFolder(dir.path()), "map\n");
}

struct Link {
  std::string name;
  std::string target;  // as stored in the link
};

struct LinkCase {
  const char* name;
  std::vector<FixtureEntry> before;
  std::vector<Link> links;  // made in this order; all must stay as they are
  std::vector<std::string> args;
  std::vector<FixtureEntry> after;  // the files and folders, the links apart
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkTarget : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTarget, StaysALinkAndItsFileGetsTheResult) {
  const LinkCase& c = GetParam();
  ScratchDir dir;
  MakeEntries(dir, c.before);
  for (const Link& link : c.links) std::filesystem::create_symlink(link.target, dir / link.name);

  const RunResult run = RunKeldoran(dir.path(), c.args);

  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, CountedRun(2));
  std::vector<std::string> names;
  for (const Link& link : c.links) {
    names.push_back(link.name);
    ASSERT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / link.name))) << link.name;
    EXPECT_EQ(std::filesystem::read_symlink(dir / link.name), link.target);
  }
  for (const FixtureEntry& entry : c.after) names.push_back(entry.name);
  EXPECT_EQ(ListFolder(dir.path()), Listing(names));
  ExpectFilesHold(dir, c.after);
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
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldoran_e2e
