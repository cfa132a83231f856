// Every program that writes a file, as a careful administrator looks at the
// result: the file it replaces keeps its ACL, extended attributes, mode and
// owner; a file whose name differs only in letter case is another file and
// stays as it was; a run killed at any system call leaves no new file behind
// but the complete result; a replaced file with other hard links is said to
// lose them; and a user replacing another user's file is told that it now
// belongs to them, while the former owner keeps the owner's rights.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

const fs::path kKeldoran = KELDORAN_PATH;
const fs::path kVelcheck = VELCHECK_PATH;
const fs::path kVelfix = VELFIX_PATH;
const fs::path kVelmap = VELMAP_PATH;
const fs::path kFaultDriver = FAULT_DRIVER_PATH;

// Out of order, with a one-sided link and a placed station: every program
// writes something new from it.
const std::string kMap =
    "QQ2BB,JO31AB,1,145.5,10,(),b\r\n"
    "QQ1AA,JO31AA,1,145.5,10,(QQ2BB),a\r\n";

using Files = std::map<std::string, std::optional<std::string>>;

Files Snapshot(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  return files;
}

RunResult RunIn(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder) {
  TestSupport::RunOptions options;
  options.WorkingDir = folder;
  options.Timeout = std::chrono::seconds(30);
  return TestSupport::RunAndWait(program, args, options);
}

// One of the system's tools, which must succeed; what it printed.
std::string Tool(const std::string& tool, const std::vector<std::string>& args) {
  const RunResult run = TestSupport::RunAndWait("/usr/bin/" + tool, args);
  EXPECT_EQ(run.ExitCode, 0) << tool << ": " << run.Err;
  return run.Out;
}

// What a file holds beside its bytes, as getfacl and getfattr show it, with
// the file's name left out.
std::string MetadataOf(const fs::path& file) {
  std::string shown = Tool("getfacl", {"-n", "-p", "--", file.string()}) +
                      Tool("getfattr", {"-d", "-m", "-", "-e", "hex", "--absolute-names", "--", file.string()});
  std::istringstream lines(shown);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("# file:")) kept += line + "\n";
  return kept;
}

struct Writer {
  const char* Name;
  fs::path Program;
  std::vector<std::string> Args;
  std::string Target;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.Name; }

const std::vector<Writer> kWriters = {
    {"VelfixInPlace", kVelfix, {"--write", "map.txt"}, "map.txt"},
    {"VelfixOutput", kVelfix, {"-o", "out.txt", "map.txt"}, "out.txt"},
    {"KeldoranInPlace", kKeldoran, {"map.txt"}, "map.txt"},
    {"KeldoranTarget", kKeldoran, {"map.txt", "out.txt"}, "out.txt"},
    {"VelcheckErrorList", kVelcheck, {"map.txt"}, "MAP.ERR"},
    {"VelmapPicture", kVelmap, {"map.txt", "pic.svg"}, "pic.svg"},
    {"VelmapGeoPackage", kVelmap, {"map.txt", "pic.gpkg"}, "pic.gpkg"},
};

class ReplacedFile : public testing::TestWithParam<Writer> {};

// Named entries for a user and a group, a mask that keeps the group from
// writing, and attributes of the user name space, one of them binary.
TEST_P(ReplacedFile, KeepsItsAclAttributesAndMode) {
  const Writer& w = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kMap);
  if (w.Target != "map.txt") WriteFileBytes(dir / w.Target, "old\r\n");
  const std::string target = (dir / w.Target).string();
  ::chmod(target.c_str(), 0640);
  Tool("setfacl", {"-m", "u:61234:rw-,g:61235:r--,m::r--", target});
  Tool("setfattr", {"-n", "user.velmark.note", "-v", "kept", target});
  Tool("setfattr", {"-n", "user.velmark.bytes", "-v", "0x00ff1a0d0a", target});
  const std::string before = MetadataOf(target);
  ASSERT_NE(before.find("user:61234:rw-"), std::string::npos) << before;

  const RunResult run = RunIn(w.Program, w.Args, dir.Path());
  EXPECT_LE(run.ExitCode, 1) << run.Out << run.Err;
  EXPECT_NE(ReadFileBytes(target), w.Target == "map.txt" ? kMap : "old\r\n") << "the target was not replaced";
  EXPECT_EQ(MetadataOf(target), before);
}

INSTANTIATE_TEST_SUITE_P(Writers, ReplacedFile, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.Name); });

// A name to write is taken as typed: beside it a file whose name differs in
// letter case alone is somebody else's.
TEST(NamesToWrite, LeaveACaseVariantAsItWas) {
  struct Case {
    fs::path Program;
    std::vector<std::string> Args;
    std::string Variant;
    std::string Written;
  };
  const Case cases[] = {
      {kVelfix, {"-o", "result.txt", "map.txt"}, "Result.txt", "result.txt"},
      {kVelmap, {"map.txt", "pic.svg"}, "PIC.SVG", "pic.svg"},
      {kKeldoran, {"map.txt", "sorted.txt"}, "Sorted.TXT", "sorted.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Written);
    ScratchDir dir;
    WriteFileBytes(dir / "map.txt", kMap);
    WriteFileBytes(dir / c.Variant, "somebody else's\r\n");
    const RunResult run = RunIn(c.Program, c.Args, dir.Path());
    EXPECT_LE(run.ExitCode, 1) << run.Out << run.Err;
    EXPECT_EQ(ReadFileBytes(dir / c.Variant), "somebody else's\r\n");
    EXPECT_TRUE(ReadFileBytes(dir / c.Written).has_value()) << TestSupport::ListFolder(dir.Path());
  }
}

// A run killed right before any one of its system calls: the folder holds
// what it held, and at the target's name at most the complete result. Only
// a kill right before the rename over an existing target can leave the
// complete result under its temporary name (".NAME.PID-N") beside it.
struct KilledCase {
  const char* Name;
  const char* Program;
  std::vector<std::string> Args;
  std::string Target;
  bool TargetExists;
};

// The result as the clean run wrote it; a GeoPackage records the time of its
// writing, so one of another run has the same size and header only.
bool IsComplete(const KilledCase& c, const std::optional<std::string>& bytes, const std::string& result) {
  if (!bytes) return false;
  if (!c.Target.ends_with(".gpkg")) return *bytes == result;
  return bytes->size() == result.size() && bytes->starts_with(std::string("SQLite format 3\0", 16));
}

void PrintTo(const KilledCase& c, std::ostream* os) { *os << c.Name; }

struct DriverRun {
  RunResult Run;
  std::vector<long> Calls;  // of each kind, from the driver's last line on stderr
  Files After;
};

DriverRun RunDriver(const KilledCase& c, const Files& before, const std::string& plan) {
  ScratchDir dir;
  for (const auto& [name, bytes] : before) WriteFileBytes(dir / name, *bytes);
  std::vector<std::string> args{c.Program, plan};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  DriverRun run{RunIn(kFaultDriver, args, dir.Path()), {}, {}};
  const std::size_t last = run.Run.Err.rfind("calls ");
  std::istringstream report(last == std::string::npos ? "" : run.Run.Err.substr(last + 6));
  for (long count = 0; report >> count;) run.Calls.push_back(count);
  run.After = Snapshot(dir.Path());
  return run;
}

bool IsTemporaryName(const std::string& name, const std::string& target) {
  const std::string start = "." + target + ".";
  return name.starts_with(start) && name.find_first_not_of("0123456789-", start.size()) == std::string::npos;
}

class KilledRun : public testing::TestWithParam<KilledCase> {};

TEST_P(KilledRun, LeavesNothingButTheCompleteResult) {
  const KilledCase& c = GetParam();
  Files before{{"map.txt", kMap}};
  if (c.TargetExists) before[c.Target] = "old\r\n";
  const DriverRun clean = RunDriver(c, before, "-");
  ASSERT_LE(clean.Run.ExitCode, 1) << clean.Run.Out << clean.Run.Err;
  ASSERT_EQ(clean.Calls.size(), static_cast<std::size_t>(kSystemCallKinds)) << clean.Run.Err;
  const std::optional<std::string> result = clean.After.at(c.Target);
  ASSERT_TRUE(result.has_value());

  for (int kind = 0; kind < kSystemCallKinds; ++kind) {
    for (long nth = 1; nth <= clean.Calls[static_cast<std::size_t>(kind)]; ++nth) {
      SCOPED_TRACE("killed before call " + std::to_string(nth) + " of kind " + std::to_string(kind));
      const DriverRun run = RunDriver(c, before, "kill:" + std::to_string(kind) + ":" + std::to_string(nth));
      ASSERT_EQ(run.Run.TermSignal, SIGKILL) << run.Run.Out << run.Run.Err;
      for (const auto& [name, bytes] : run.After) {
        if (name == c.Target) {
          EXPECT_TRUE(IsComplete(c, bytes, *result) || (c.TargetExists && bytes == before.at(name)))
              << name << " is incomplete";
        } else if (before.contains(name)) {
          EXPECT_EQ(bytes, before.at(name)) << name << " was changed";
        } else {
          const bool atTheRename = kind == static_cast<int>(SystemCall::Rename) && c.TargetExists;
          EXPECT_TRUE(atTheRename && IsTemporaryName(name, c.Target) && IsComplete(c, bytes, *result))
              << "left behind: " << name;
        }
      }
      for (const auto& [name, bytes] : before) EXPECT_TRUE(run.After.contains(name)) << name << " is gone";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, KilledRun,
    testing::Values(KilledCase{"KeldoranToANewTarget", "keldoran", {"map.txt", "out.txt"}, "out.txt", false},
                    KilledCase{"KeldoranInPlace", "keldoran", {"map.txt"}, "map.txt", true},
                    KilledCase{"VelfixToANewOutput", "velfix", {"-o", "out.txt", "map.txt"}, "out.txt", false},
                    KilledCase{"VelfixInPlace", "velfix", {"--write", "map.txt"}, "map.txt", true},
                    KilledCase{"VelcheckANewErrorList", "velcheck", {"map.txt"}, "MAP.ERR", false},
                    KilledCase{"VelcheckOverAnErrorList", "velcheck", {"map.txt"}, "MAP.ERR", true},
                    KilledCase{"VelmapANewPicture", "velmap", {"map.txt", "pic.svg"}, "pic.svg", false},
                    KilledCase{"VelmapANewGeoPackage", "velmap", {"map.txt", "pic.gpkg"}, "pic.gpkg", false},
                    KilledCase{"VelmapOverAGeoPackage", "velmap", {"map.txt", "pic.gpkg"}, "pic.gpkg", true}),
    [](const testing::TestParamInfo<KilledCase>& info) { return std::string(info.param.Name); });

// The other names of a file with several hard links keep the old text: the
// run says so, keldoran in German like its other messages.
TEST(HardLinks, AreSaidToBeBroken) {
  struct Case {
    fs::path Program;
    std::vector<std::string> Args;
    std::string Said;
  };
  const Case cases[] = {
      {kKeldoran,
       {"map.txt"},
       "Datei \"map.txt\" hatte 2 Namen (harte Links)!\n"
       "Nur unter diesem ist sie sortiert, die anderen behalten den alten Inhalt.\n"},
      {kVelfix,
       {"--write", "map.txt"},
       "velfix: map.txt had 2 hard links: only this name has the repaired file, the others keep the old one\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Said);
    ScratchDir dir;
    WriteFileBytes(dir / "map.txt", kMap);
    fs::create_hard_link(dir / "map.txt", dir / "other.txt");
    const RunResult run = RunIn(c.Program, c.Args, dir.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_NE((run.Out + run.Err).find(c.Said), std::string::npos) << run.Out << run.Err;
    EXPECT_EQ(ReadFileBytes(dir / "other.txt"), kMap);
    EXPECT_NE(ReadFileBytes(dir / "map.txt"), kMap);
  }
}

// Unused ids: no account needs to exist for them.
constexpr uid_t kSaver = 61000;
constexpr gid_t kSaversGroup = 61001;
constexpr uid_t kOwner = 61002;
constexpr gid_t kOwnersGroup = 61003;

// A user whom an ACL entry lets write another user's map file replaces it:
// the new file is theirs, which velfix says, and the former owner keeps the
// owner's rights through a named entry.
TEST(AnotherUsersFile, IsReplacedWithTheFormerOwnersRightsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to another user and to run as one";
  ScratchDir dir;
  ScratchDir programs;
  fs::permissions(dir.Path(), fs::perms::all);
  fs::permissions(programs.Path(), fs::perms(0755));
  // The other user may not reach the build folder (a clone in a folder that
  // only its owner may enter), so the program runs from a copy.
  const fs::path velfix = programs / "velfix";
  fs::copy_file(kVelfix, velfix);
  fs::permissions(velfix, fs::perms(0755));
  const std::string map = (dir / "map.txt").string();
  WriteFileBytes(map, kMap);
  ASSERT_EQ(::chown(map.c_str(), kOwner, kOwnersGroup), 0);
  ::chmod(map.c_str(), 0640);
  Tool("setfacl", {"-m", "u:" + std::to_string(kSaver) + ":rw-", map});

  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  options.ChildSetup = [] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kSaversGroup) != 0 || ::setuid(kSaver) != 0) ::_exit(126);
  };
  const RunResult run = TestSupport::RunAndWait(velfix, {"--write", "map.txt"}, options);
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_NE(run.Err.find("now belongs to user 61000, not to user 61002, who keeps the owner's rights"),
            std::string::npos)
      << run.Err;
  const std::string acl = MetadataOf(map);
  EXPECT_NE(acl.find("# owner: 61000\n"), std::string::npos) << acl;
  EXPECT_NE(acl.find("user:61002:rw-"), std::string::npos) << acl;
  EXPECT_NE(ReadFileBytes(map), kMap);
}

}  // namespace
