#include "file_replacement.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "program_exit.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"
#include "temp_folder.hpp"

namespace {

// Replaces the file with many lines while files may grow to `limit` bytes
// only; ends the process like the program would.
[[noreturn]] void ReplaceUnderSizeLimit(const std::string& path, rlim_t limit) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit size{limit, limit};
  ::setrlimit(RLIMIT_FSIZE, &size);
  FileReplacement replacement;
  if (BeginReplacement(replacement, path) != 0) std::exit(1);
  for (int i = 0; i < 2000; ++i) WriteTextLine(replacement.Writer, "a line of the sorted file");
  CommitReplacement(replacement);
  std::exit(0);
}

class FileReplacementTest : public TempFolder {
 protected:
  void Replace(const std::string& name, const std::vector<std::string>& lines,
               LinkAtTarget link = LinkAtTarget::Follow) {
    FileReplacement replacement;
    ASSERT_EQ(BeginReplacement(replacement, PathOf(name), link), 0);
    for (const std::string& line : lines) WriteTextLine(replacement.Writer, line);
    CommitReplacement(replacement);
  }

  mode_t ModeOf(const std::string& name) const {
    struct stat info;
    EXPECT_EQ(::stat(PathOf(name).c_str(), &info), 0);
    return info.st_mode & 07777;
  }
};

TEST_F(FileReplacementTest, ReplacesTheTargetAndKeepsItsMode) {
  WriteFile("map.txt", "old\r\n");
  ::chmod(PathOf("map.txt").c_str(), 0640);
  Replace("map.txt", {"a", "b"});
  EXPECT_EQ(ReadFile("map.txt"), "a\r\nb\r\n");
  EXPECT_EQ(ModeOf("map.txt"), 0640u);
  EXPECT_EQ(TestSupport::ListFolder(folder_), "map.txt\n");
}

TEST_F(FileReplacementTest, ANewTargetGetsTheModeOfAnyNewFile) {
  const mode_t mask = ::umask(022);
  Replace("new.txt", {"x"});
  ::umask(mask);
  EXPECT_EQ(ReadFile("new.txt"), "x\r\n");
  EXPECT_EQ(ModeOf("new.txt"), 0644u);
}

TEST_F(FileReplacementTest, ALinkStaysALinkAndItsFileReceivesTheResult) {
  std::filesystem::create_directory(folder_ / "real");
  WriteFile("real/map.txt", "old\r\n");
  std::filesystem::create_symlink("real/map.txt", folder_ / "link.txt");
  Replace("link.txt", {"new"});
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.txt"));
  EXPECT_EQ(ReadFile("real/map.txt"), "new\r\n");
  EXPECT_EQ(TestSupport::ListFolder(folder_), "link.txt\nreal/\nreal/map.txt\n");
}

TEST_F(FileReplacementTest, ALinkToAMissingFileCreatesThatFile) {
  std::filesystem::create_directory(folder_ / "real");
  std::filesystem::create_symlink("real/new.txt", folder_ / "link.txt");
  Replace("link.txt", {"new"});
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.txt"));
  EXPECT_EQ(ReadFile("real/new.txt"), "new\r\n");
}

// A link that somebody put at the name is replaced by a file of the mode
// of any new file; what it pointed to, there or not, stays as it was.
TEST_F(FileReplacementTest, ALinkThatIsNotFollowedIsReplaced) {
  std::filesystem::create_directory(folder_ / "real");
  WriteFile("real/map.txt", "old\r\n");
  ::chmod(PathOf("real/map.txt").c_str(), 0600);
  std::filesystem::create_symlink("real/map.txt", folder_ / "link.txt");
  std::filesystem::create_symlink("real/missing.txt", folder_ / "dangling.txt");
  const mode_t mask = ::umask(022);
  Replace("link.txt", {"new"}, LinkAtTarget::Replace);
  Replace("dangling.txt", {"new"}, LinkAtTarget::Replace);
  ::umask(mask);
  for (const char* name : {"link.txt", "dangling.txt"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(folder_ / name)) << name;
    EXPECT_EQ(ReadFile(name), "new\r\n") << name;
    EXPECT_EQ(ModeOf(name), 0644u) << name;
  }
  EXPECT_EQ(ReadFile("real/map.txt"), "old\r\n");
  EXPECT_EQ(TestSupport::ListFolder(folder_), "dangling.txt\nlink.txt\nreal/\nreal/map.txt\n");
}

// A file that is not a link is replaced as when links are followed.
TEST_F(FileReplacementTest, AFileIsReplacedAlikeWhenLinksAreNotFollowed) {
  WriteFile("map.txt", "old\r\n");
  ::chmod(PathOf("map.txt").c_str(), 0640);
  Replace("map.txt", {"a"}, LinkAtTarget::Replace);
  Replace("new.txt", {"b"}, LinkAtTarget::Replace);
  EXPECT_EQ(ReadFile("map.txt"), "a\r\n");
  EXPECT_EQ(ModeOf("map.txt"), 0640u);
  EXPECT_EQ(ReadFile("new.txt"), "b\r\n");
  EXPECT_EQ(TestSupport::ListFolder(folder_), "map.txt\nnew.txt\n");
}

// A restart drops what was written, flushed or still buffered.
TEST_F(FileReplacementTest, ARestartedFileHoldsOnlyWhatCameAfter) {
  WriteFile("list.err", "old\r\n");
  FileReplacement replacement;
  ASSERT_EQ(BeginReplacement(replacement, PathOf("list.err")), 0);
  for (int i = 0; i < 5000; ++i) WriteTextLine(replacement.Writer, "a line long enough to be flushed on the way");
  FlushText(replacement.Writer);
  WriteTextLine(replacement.Writer, "still buffered");
  RestartReplacement(replacement);
  WriteTextLine(replacement.Writer, "after");
  EXPECT_EQ(ReadFile("list.err"), "old\r\n");
  CommitReplacement(replacement);
  EXPECT_EQ(ReadFile("list.err"), "after\r\n");
}

TEST_F(FileReplacementTest, ATargetThatCannotBeOpenedIsReported) {
  std::filesystem::create_directory(folder_ / "sub");
  FileReplacement replacement;
  EXPECT_EQ(BeginReplacement(replacement, PathOf("sub")), EISDIR);
  EXPECT_EQ(BeginReplacement(replacement, PathOf("missing/x.txt")), ENOENT);
  EXPECT_EQ(TestSupport::ListFolder(folder_), "sub/\n");
}

// A name is taken as typed: a file whose name differs only in letter case
// is somebody else's and stays as it was.
TEST_F(FileReplacementTest, ACaseVariantOfTheNameIsLeftAlone) {
  WriteFile("Result.txt", "theirs\r\n");
  Replace("result.txt", {"ours"});
  EXPECT_EQ(ReadFile("Result.txt"), "theirs\r\n");
  EXPECT_EQ(ReadFile("result.txt"), "ours\r\n");
}

// Until the commit a new target does not exist, not even empty, so that a
// run killed at any moment before leaves nothing at its name: neither a
// plain name nor the missing file that a link points to.
TEST_F(FileReplacementTest, ANewTargetAppearsOnlyComplete) {
  std::filesystem::create_directory(folder_ / "real");
  std::filesystem::create_symlink("real/new.txt", folder_ / "link.txt");
  for (const char* name : {"link.txt", "plain.txt"}) {
    SCOPED_TRACE(name);
    FileReplacement replacement;
    ASSERT_EQ(BeginReplacement(replacement, PathOf(name)), 0);
    WriteTextLine(replacement.Writer, "new");
    FlushText(replacement.Writer);
    EXPECT_EQ(TestSupport::ListFolder(folder_), "link.txt\nreal/\n");
    CommitReplacement(replacement);
    EXPECT_EQ(ReadFile(name), "new\r\n");
    std::filesystem::remove(replacement.TargetPath);
  }
}

// An existing target found unfit after its open (here: it cannot be
// examined) is reported, and left as it was.
TEST_F(FileReplacementTest, ATargetThatFailsItsCheckIsReported) {
  WriteFile("map.txt", "old\r\n");
  PlanSystemCallFault(SystemCall::Fstat, 1, EIO);
  FileReplacement replacement;
  EXPECT_EQ(BeginReplacement(replacement, PathOf("map.txt")), EIO);
  PlanSystemCallFault(SystemCall::Fstat, 0, 0);
  EXPECT_EQ(TestSupport::ListFolder(folder_), "map.txt\n");
  EXPECT_EQ(ReadFile("map.txt"), "old\r\n");
}

TEST_F(FileReplacementTest, AFailedWriteLeavesTheTargetAsItWas) {
  const std::string original = "header\r\n" + std::string(5000, 'x') + "\r\n";
  WriteFile("map.txt", original);
  EXPECT_EXIT(ReplaceUnderSizeLimit(PathOf("map.txt"), 4096), testing::ExitedWithCode(101), "");
  EXPECT_EQ(ReadFile("map.txt"), original);
  EXPECT_EQ(TestSupport::ListFolder(folder_), "map.txt\n");
}

TEST_F(FileReplacementTest, AFailedWriteRemovesANewTarget) {
  EXPECT_EXIT(ReplaceUnderSizeLimit(PathOf("new.txt"), 1024), testing::ExitedWithCode(101), "");
  EXPECT_EQ(TestSupport::ListFolder(folder_), "");
}

// A fatal stop from elsewhere in the middle of a save (a failed read, say):
// the named temporary file and the target that the save created are gone.
[[noreturn]] void BeginAndStop(const std::string& path, bool named) {
  if (named) PlanSystemCallFault(SystemCall::OpenUnnamed, 1, EOPNOTSUPP);
  FileReplacement replacement;
  if (BeginReplacement(replacement, path) != 0) std::_Exit(2);
  WriteTextLine(replacement.Writer, "a line");
  FlushText(replacement.Writer);
  RuntimeError(kReadFailed);
}

TEST_F(FileReplacementTest, AnotherFatalStopLeavesNoUnfinishedSave) {
  for (const bool named : {false, true}) {
    EXPECT_EXIT(BeginAndStop(PathOf("new.txt"), named), testing::ExitedWithCode(kReadFailed), "") << named;
    EXPECT_EQ(TestSupport::ListFolder(folder_), "") << named;
  }
  WriteFile("old.txt", "old\r\n");
  EXPECT_EXIT(BeginAndStop(PathOf("old.txt"), true), testing::ExitedWithCode(kReadFailed), "");
  EXPECT_EQ(TestSupport::ListFolder(folder_), "old.txt\n");
  EXPECT_EQ(ReadFile("old.txt"), "old\r\n");
}

// A signal in the middle of a save: the child begins the replacement,
// writes a part, checks that the temporary file is there as expected
// (unnamed or named), and raises the signal.
struct InterruptCase {
  const char* Name;
  int Signal;
  bool Named;  // the folder takes no unnamed file
  bool TargetExists;
  void (*Earlier)(int);  // the signal's handling before the save
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.Name; }

void ExitWith42(int) { std::_Exit(42); }

class InterruptedSave : public TempFolder, public testing::WithParamInterface<InterruptCase> {
 protected:
  [[noreturn]] void SaveAndRaise(const InterruptCase& c) {
    std::signal(c.Signal, c.Earlier);
    if (c.Named) PlanSystemCallFault(SystemCall::OpenUnnamed, 1, EOPNOTSUPP);
    FileReplacement replacement;
    if (BeginReplacement(replacement, PathOf("map.txt")) != 0) std::_Exit(2);
    for (int i = 0; i < 100; ++i) WriteTextLine(replacement.Writer, "a line of the sorted file");
    FlushText(replacement.Writer);
    const std::string expected = std::string(c.Named ? ".map.txt.XXXXXX\n" : "") + (c.TargetExists ? "map.txt\n" : "");
    if (TestSupport::ListFolder(folder_).size() != expected.size()) std::_Exit(3);
    std::raise(c.Signal);
    CommitReplacement(replacement);
    std::_Exit(0);
  }
};

TEST_P(InterruptedSave, RemovesTheTemporaryFileAndEndsAsTheSignalSays) {
  const InterruptCase& c = GetParam();
  const std::string original = "old\r\n";
  if (c.TargetExists) WriteFile("map.txt", original);
  if (c.Earlier == SIG_IGN) {
    EXPECT_EXIT(SaveAndRaise(c), testing::ExitedWithCode(0), "");
    EXPECT_EQ(TestSupport::ListFolder(folder_), "map.txt\n");
    return;
  }
  if (c.Earlier == ExitWith42) {
    EXPECT_EXIT(SaveAndRaise(c), testing::ExitedWithCode(42), "");
  } else {
    EXPECT_EXIT(SaveAndRaise(c), testing::KilledBySignal(c.Signal), "");
  }
  EXPECT_EQ(TestSupport::ListFolder(folder_), c.TargetExists ? "map.txt\n" : "");
  EXPECT_EQ(TestSupport::ReadFileBytes(folder_ / "map.txt"),
            c.TargetExists ? std::optional<std::string>(original) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    FileReplacement, InterruptedSave,
    testing::Values(InterruptCase{"IntWithAnUnnamedFile", SIGINT, false, true, SIG_DFL},
                    InterruptCase{"IntWithANamedFile", SIGINT, true, true, SIG_DFL},
                    InterruptCase{"TermWithANamedFile", SIGTERM, true, true, SIG_DFL},
                    InterruptCase{"HupWithANamedFile", SIGHUP, true, true, SIG_DFL},
                    // No target is created before the result is complete.
                    InterruptCase{"TermWithANewTarget", SIGTERM, true, false, SIG_DFL},
                    InterruptCase{"TermWithAnUnnamedFileAndANewTarget", SIGTERM, false, false, SIG_DFL},
                    // An earlier handler (the terminal's restore) still runs.
                    InterruptCase{"EarlierHandlerRunsAfterTheCleanup", SIGINT, true, true, ExitWith42},
                    // Under nohup a hangup changes nothing: the save completes.
                    InterruptCase{"IgnoredHupIsStillIgnored", SIGHUP, true, true, SIG_IGN}),
    [](const testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.Name); });

// A target that the run read is replaced only while it is still the file it
// read, as it read it; otherwise the result is kept beside it under a new
// name, and the target is left as the change left it, or missing.
TEST_F(FileReplacementTest, ATargetChangedSinceItWasReadIsLeftAndTheResultKeptBeside) {
  struct Case {
    const char* Name;
    void (*Change)(const std::string& path);
    std::optional<std::string> Left;
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, "new\r\n"},
      {"appended to", [](const std::string& path) { TestSupport::WriteFileBytes(path, "old\r\nmore\r\n"); },
       "old\r\nmore\r\n"},
      {"replaced by a file of the same bytes",
       [](const std::string& path) {
         TestSupport::WriteFileBytes(path + ".other", "old\r\n");
         std::rename((path + ".other").c_str(), path.c_str());
       },
       "old\r\n"},
      {"removed", [](const std::string& path) { std::remove(path.c_str()); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("map.txt", "old\r\n");
    struct stat read {};
    ASSERT_EQ(::stat(PathOf("map.txt").c_str(), &read), 0);
    FileReplacement replacement;
    ASSERT_EQ(BeginReplacement(replacement, PathOf("map.txt")), 0);
    replacement.ReadAs = IdentityOf(read);
    replacement.KeptSuffix = "test";
    WriteTextLine(replacement.Writer, "new");
    c.Change(PathOf("map.txt"));
    const std::string kept = CommitReplacement(replacement);
    EXPECT_EQ(TestSupport::ReadFileBytes(PathOf("map.txt")), c.Left);
    if (c.Left == "new\r\n") {
      EXPECT_EQ(kept, "");
      EXPECT_EQ(TestSupport::ListFolder(scratch_.Path()), "map.txt\n");
      continue;
    }
    EXPECT_EQ(kept.substr(0, kept.size() - 6), replacement.TargetPath + ".test-");
    EXPECT_EQ(TestSupport::ReadFileBytes(kept), "new\r\n");
    std::remove(kept.c_str());
    EXPECT_EQ(TestSupport::ListFolder(scratch_.Path()), c.Left ? "map.txt\n" : "");
  }
}

}  // namespace
