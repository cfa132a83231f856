#include "file_attributes.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;

// Ids that no account on the machine has.
constexpr uid_t kSaver = 61000;
constexpr gid_t kSaversGroup = 61001;

// Each case works in a folder of its own, with the files "old" (the one
// replaced) and "new" (the one that takes its place), which its shell
// commands make with the system's own tools; the results are read back with
// them too. The scratch folder lies on /dev/shm, outside the repository,
// whose folders may be closed to the other users of the two-user cases, and
// on a file system with ACLs and user attributes.
class FileAttributesTest : public testing::Test {
 protected:
  FileAttributesTest() {
    const fs::path parent = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (parent / "file-attributes-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    folder_ = pattern;
    // Other users pass through to the case folders.
    fs::permissions(folder_, fs::perms::others_exec, fs::perm_options::add);
  }

  ~FileAttributesTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void SetUp() override {
    for (const char* tool : {"getfacl", "setfacl", "getfattr", "setfattr"})
      if (TestSupport::ProgramOnPath(tool).empty())
        FAIL() << tool << " is missing: bash scripts/ensure_tools.sh --tests installs it";
  }

  // A fresh folder for the case, open to every user.
  fs::path CaseFolder(const std::string& name) const {
    const fs::path folder = folder_ / name;
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::all);
    return folder;
  }

  // Runs the shell commands in `folder` and returns their output; a failed
  // command fails the test.
  static std::string Run(const std::string& commands, const fs::path& folder) {
    TestSupport::RunOptions options;
    options.WorkingDir = folder;
    const TestSupport::RunResult run = TestSupport::RunAndWait("/bin/sh", {"-c", commands}, options);
    EXPECT_EQ(run.ExitCode, 0) << commands << "\n" << run.Err;
    return run.Out;
  }

  // The tool's report on `name` in `folder` without its first line, which names the file.
  static std::string Report(const std::string& tool, const std::string& name, const fs::path& folder) {
    const std::string out = Run(tool + " " + name, folder);
    const std::size_t firstLine = out.find('\n');
    return firstLine == std::string::npos ? out : out.substr(firstLine + 1);
  }

  // Owner, group, set-ID and sticky bits and every ACL entry, numerically.
  static std::string AclOf(const std::string& name, const fs::path& folder) {
    return Report("getfacl -n -p", name, folder);
  }

  // Every extended attribute the tools see, in hex.
  static std::string AttributesOf(const std::string& name, const fs::path& folder) {
    return Report("getfattr -d -m - -e hex", name, folder);
  }

  // Copies old's attributes to new, both open as a replacement has them.
  static int Copy(const fs::path& folder, OwnershipKept& kept) {
    const int from = ::open((folder / "old").c_str(), O_WRONLY | O_CLOEXEC);
    const int to = ::open((folder / "new").c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(from, 0);
    EXPECT_GE(to, 0);
    const int result = CopyFileAttributes(from, to, kept);
    ::close(from);
    ::close(to);
    return result;
  }

  fs::path folder_;
};

// The new file shows what the old one shows, to the system's tools.
TEST_F(FileAttributesTest, TheNewFileTakesTheOldFilesOwnerModeAclAndAttributes) {
  struct Case {
    const char* Name;
    const char* Prepare;
    std::vector<std::string> Shown;  // lines of the new file's reports that show the case was met
  };
  const std::vector<Case> cases = {
      {"named user and group entries",
       "printf x >old && chmod 0640 old && setfacl -m u:61000:rw-,g:61001:r-x old && : >new",
       {"user:61000:rw-", "group:61001:r-x", "mask::rwx"}},
      // chmod alone would give the group the write that the mask held back.
      {"a mask narrower than the group entry",
       "printf x >old && setfacl -m u:61000:rw-,g::rw-,m::r-- old && : >new",
       {"group::rw-\t#effective:r--", "mask::r--"}},
      {"no ACL, under a folder's default ACL",
       "printf x >old && chmod 0640 old && setfacl -d -m u:61005:rwx . && : >new && getfacl -n new | grep -q 61005",
       {"group::r--", "other::---"}},
      {"user attributes: empty, binary, 4 KB, and one on the new file that the old lacks",
       "printf x >old && setfattr -n user.empty old && setfattr -n user.binary -v 0x00ff0a0d00 old && "
       "setfattr -n user.large -v \"$(printf %4096s | tr ' ' U)\" old && : >new && setfattr -n user.stale new",
       {"user.empty=0x", "user.binary=0x00ff0a0d00", "user.large=0x" + std::string(8192, '5')}},
      // Run as root, the new file takes another user's ownership too, and keeps the bits with it.
      {"set-group-ID and sticky bits",
       "printf x >old && { chown 61002:61003 old 2>/dev/null || true; } && chmod 3751 old && : >new",
       {"# flags: -st", "group::r-x"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Name);
    const fs::path folder = CaseFolder(std::to_string(i));
    Run(c.Prepare, folder);
    OwnershipKept kept;
    EXPECT_EQ(Copy(folder, kept), 0);
    EXPECT_TRUE(kept.Owner && kept.Group);
    const std::string acl = AclOf("new", folder);
    const std::string attributes = AttributesOf("new", folder);
    EXPECT_EQ(acl, AclOf("old", folder));
    EXPECT_EQ(attributes, AttributesOf("old", folder));
    for (const std::string& line : c.Shown)
      EXPECT_NE((acl + attributes).find(line + "\n"), std::string::npos) << line << " in\n" << acl << attributes;
  }
}

// Every failing call of the copy ends it with its error, but those that
// stand for a file system without ACLs or attributes, which has none to copy.
TEST_F(FileAttributesTest, AFailingCallFailsTheCopyWithItsError) {
  struct Case {
    const char* Name;
    bool OldHasAcl;
    SystemCall Call;
    long Nth;
    int Error;
    int Result;
  };
  const std::vector<Case> cases = {
      {"the old file's look", true, SystemCall::Fstat, 1, EIO, EIO},
      {"the change of owner", true, SystemCall::Fchown, 1, EIO, EIO},
      {"the change of mode", true, SystemCall::Fchmod, 1, EIO, EIO},
      {"the old ACL's read", true, SystemCall::GetAttribute, 1, EIO, EIO},
      {"the read of the old file's user.a (after the ACL's size and value)", true, SystemCall::GetAttribute, 3, EIO,
       EIO},
      {"the old file's list of names", true, SystemCall::ListAttributes, 1, EIO, EIO},
      {"the new file's list of names (after the old one's size and names)", true, SystemCall::ListAttributes, 3, EIO,
       EIO},
      {"the ACL's setting", true, SystemCall::SetAttribute, 1, EIO, EIO},
      {"the setting of user.a, after the ACL's", true, SystemCall::SetAttribute, 2, EPERM, EPERM},
      {"the removal of the new file's own user.stale", true, SystemCall::RemoveAttribute, 1, EIO, EIO},
      {"the removal of an ACL inherited by the new file", false, SystemCall::RemoveAttribute, 1, EIO, EIO},
      {"no ACLs on the file system, at the removal", false, SystemCall::RemoveAttribute, 1, ENOTSUP, 0},
      {"no ACLs on the file system, at the read", false, SystemCall::GetAttribute, 1, ENOTSUP, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Name);
    const fs::path folder = CaseFolder(std::to_string(i));
    Run(std::string("printf x >old && setfattr -n user.a -v 1 old && ") +
            (c.OldHasAcl ? "setfacl -m u:61000:rw- old" : "setfacl -d -m u:61000:rw- .") +
            " && : >new && setfattr -n user.stale new",
        folder);
    PlanSystemCallFault(c.Call, c.Nth, c.Error);
    OwnershipKept kept;
    const int result = Copy(folder, kept);
    const long made = SystemCallsMade(c.Call);
    PlanSystemCallFault(c.Call, 0, 0);
    EXPECT_EQ(result, c.Result) << std::strerror(result);
    EXPECT_GE(made, c.Nth) << "the planned call was never made";
  }
}

TEST_F(FileAttributesTest, AFileSystemWithoutAttributesHasNoneToCopy) {
  const fs::path folder = CaseFolder("old");
  Run("printf x >old && setfattr -n user.a -v 1 old && : >new", folder);
  PlanSystemCallFault(SystemCall::ListAttributes, 1, ENOTSUP);
  OwnershipKept kept;
  EXPECT_EQ(Copy(folder, kept), 0);
  PlanSystemCallFault(SystemCall::ListAttributes, 0, 0);
  EXPECT_EQ(AttributesOf("new", folder), "");
}

// Set while the copy is held between the look at a size and the read.
std::string heldOld;
void AddAnAttribute() { ::setxattr(heldOld.c_str(), "user.late", "x", 1, 0); }
void GrowTheValue() { ::setxattr(heldOld.c_str(), "user.a", std::string(100, 'w').data(), 100, 0); }

TEST_F(FileAttributesTest, AListOrValueThatGrowsWhileReadIsReadAgain) {
  struct Case {
    const char* Name;
    SystemCall Call;
    long Nth;
    SystemCallHold Hold;
    std::string Shown;
  };
  const std::vector<Case> cases = {
      {"the list of names", SystemCall::ListAttributes, 2, AddAnAttribute, "user.late=0x78"},
      // The first read is the look at an ACL, which the old file lacks.
      {"a value", SystemCall::GetAttribute, 3, GrowTheValue, "user.a=0x" + std::string(200, '7') + "\n"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Name);
    const fs::path folder = CaseFolder(std::to_string(i));
    Run("printf x >old && setfattr -n user.a -v 1 old && : >new", folder);
    heldOld = (folder / "old").string();
    PlanSystemCallFault(c.Call, 0, 0);
    HoldSystemCall(c.Call, c.Nth, c.Hold);
    OwnershipKept kept;
    EXPECT_EQ(Copy(folder, kept), 0);
    HoldSystemCall(c.Call, 0, nullptr);
    const std::string attributes = AttributesOf("new", folder);
    EXPECT_EQ(attributes, AttributesOf("old", folder));
    EXPECT_NE(attributes.find(c.Shown), std::string::npos) << attributes;
  }
}

// Outside `user.`, what we may not copy stays behind; any other failure
// still fails the copy.
TEST_F(FileAttributesTest, AttributesOfOtherNameSpacesAreCopiedWhereTheSystemLetsUs) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root sets trusted.* attributes";
  struct Case {
    SystemCall Call;
    long Nth;
    int Error;
    int Result;
    std::string Shown;
  };
  // The calls on trusted.t: the read after the look at the ACL; the setting.
  const std::vector<Case> cases = {
      {SystemCall::SetAttribute, 0, 0, 0, "trusted.t=0x31\n\n"},
      {SystemCall::SetAttribute, 1, EPERM, 0, ""},
      {SystemCall::SetAttribute, 1, ENOTSUP, 0, ""},
      {SystemCall::SetAttribute, 1, EACCES, 0, ""},
      {SystemCall::SetAttribute, 1, EIO, EIO, ""},
      {SystemCall::GetAttribute, 2, EACCES, 0, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(std::strerror(c.Error)) + " on call " + std::to_string(c.Nth));
    const fs::path folder = CaseFolder(std::to_string(i));
    Run("printf x >old && setfattr -n trusted.t -v 1 old && : >new", folder);
    PlanSystemCallFault(c.Call, c.Nth, c.Error);
    OwnershipKept kept;
    EXPECT_EQ(Copy(folder, kept), c.Result);
    PlanSystemCallFault(c.Call, 0, 0);
    EXPECT_EQ(AttributesOf("new", folder), c.Shown);
  }
}

// What the child, another user, tells the test.
struct ChildReport {
  const char* Failed = nullptr;  // the step that failed before the copy, or null
  int Error = 0;                 // that step's errno, or the copy's result
  OwnershipKept Kept;
};

// Becomes the saver (in `groups` besides its own), with a fault planned, and
// copies the old file's attributes to a new file of its own making.
ChildReport CopyAsTheSaver(const fs::path& folder, const std::vector<gid_t>& groups, SystemCall call, long nth,
                           int error) {
  ChildReport report;
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(kSaversGroup, kSaversGroup, kSaversGroup) != 0 ||
      ::setresuid(kSaver, kSaver, kSaver) != 0)
    return {"becoming the saver", errno, {}};
  const int from = ::open((folder / "old").c_str(), O_WRONLY | O_CLOEXEC);
  if (from < 0) return {"opening the old file for writing", errno, {}};
  const int to = ::open((folder / "new").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (to < 0) return {"creating the new file", errno, {}};
  PlanSystemCallFault(call, nth, error);
  report.Error = CopyFileAttributes(from, to, report.Kept);
  return report;
}

// A user replaces a file that 61002 owns and an ACL or the mode lets them
// write: the new file is theirs, and 61002 keeps its rights through an entry.
TEST_F(FileAttributesTest, AnotherUsersFileLeavesItsOwnerTheirRights) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as two users";
  struct Case {
    const char* Name;
    const char* Prepare;
    std::vector<gid_t> Groups;  // the saver's besides its own
    bool GroupKept;
    std::string Acl;  // the new file's getfacl report
    SystemCall Call = SystemCall::Open;
    long Nth = 0;
    int Error = 0;
  };
  const std::vector<Case> cases = {
      {"an entry lets the saver write",
       "printf x >old && chmod 0640 old && chown 61002:61003 old && setfacl -m u:61000:rw- old",
       {},
       false,
       "# owner: 61000\n# group: 61001\nuser::rw-\nuser:61000:rw-\nuser:61002:rw-\ngroup::---\ngroup:61003:r--\n"
       "mask::rw-\nother::---\n\n"},
      // Nobody gains by the wider mask: 61004 and both groups stay at reading.
      {"a mask holds the others of the group class to reading; others may write",
       "printf x >old && chown 61002:61003 old && chmod 7666 old && setfacl -m u:61004:rw-,g::rw-,m::r--,o::rw- old",
       {},
       false,
       "# owner: 61000\n# group: 61001\n# flags: --t\nuser::rw-\nuser:61002:rw-\nuser:61004:r--\ngroup::r--\n"
       "group:61003:r--\nmask::rw-\nother::rw-\n\n"},
      {"the saver is in the file's group, which stays",
       "printf x >old && chown 61002:61003 old && chmod 6660 old",
       {61003},
       true,
       "# owner: 61000\n# group: 61003\n# flags: "
       "-s-\nuser::rw-\nuser:61002:rw-\ngroup::rw-\nmask::rw-\nother::---\n\n"},
      // The new group may do what others may, no more.
      {"a file system without ACLs keeps the mode",
       "printf x >old && chown 61002:61003 old && chmod 0676 old",
       {},
       false,
       "# owner: 61000\n# group: 61001\nuser::rw-\ngroup::rw-\nother::rw-\n\n",
       SystemCall::SetAttribute,
       1,
       ENOTSUP},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Name);
    const fs::path folder = CaseFolder(std::to_string(i));
    Run(c.Prepare, folder);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const ChildReport report = CopyAsTheSaver(folder, c.Groups, c.Call, c.Nth, c.Error);
      const bool sent = ::write(channel[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
      ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    ChildReport report;
    const ssize_t got = ::read(channel[0], &report, sizeof report);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
    ASSERT_EQ(report.Failed, nullptr) << report.Failed << ": " << std::strerror(report.Error);
    EXPECT_EQ(report.Error, 0) << std::strerror(report.Error);
    EXPECT_FALSE(report.Kept.Owner);
    EXPECT_EQ(report.Kept.Group, c.GroupKept);
    EXPECT_EQ(report.Kept.FormerOwner, 61002u);
    EXPECT_EQ(report.Kept.FormerGroup, 61003u);
    EXPECT_EQ(AclOf("new", folder), c.Acl);
  }
}

}  // namespace
