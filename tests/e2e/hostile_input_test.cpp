// Both programs given input that nobody meant to give them: every byte value,
// NUL bytes, a file of end-of-text characters, a huge line, files that are
// no regular files, files and folders they may not read or write, and error
// lists that are the map file under another name. Each run must end within
// a few seconds with a clear message or the fatal stop and its exit code,
// and leave every file that it did not mean to write as it was.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keldoran_runner.hpp"
#include "velcheck_runner.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;

enum class Program { Velcheck, Keldoran };

// A user without any rights of its own, for runs that must meet permission
// bits that root would pass.
constexpr uid_t kNobody = 65534;

struct HostileCase {
  const char* Name;
  std::function<void(const ScratchDir&)> Make;  // the files before the run
  Program Tool;
  std::vector<std::string> Args;
  bool AsNobody;  // run without root's rights
  int ExitCode;
  std::string Out;
  std::map<std::string, std::string> Written;  // the files the run writes, with their bytes
  std::string Err = "";                        // what the run says on standard error
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.Name; }

// Every name in the folder with its bytes (nothing for what is no regular file).
std::map<std::string, std::optional<std::string>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::optional<std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    files[name] = fs::is_symlink(entry.symlink_status()) ? std::nullopt : ReadFileBytes(entry.path());
  }
  return files;
}

std::string Bytes(int from, int to) {
  std::string bytes;
  for (int code = from; from <= to ? code <= to : code >= to; code += from <= to ? 1 : -1)
    bytes += static_cast<char>(code);
  return bytes;
}

std::string Upcased(std::string text) {
  for (char& code : text)
    if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 'a' + 'A');
  return text;
}

std::function<void(const ScratchDir&)> File(const std::string& name, const std::string& bytes) {
  return [=](const ScratchDir& dir) { WriteFileBytes(dir / name, bytes); };
}

std::function<void(const ScratchDir&)> Fifo(const std::string& name) {
  return [=](const ScratchDir& dir) { ASSERT_EQ(::mkfifo((dir / name).c_str(), 0666), 0); };
}

std::function<void(const ScratchDir&)> Symlink(const std::string& name, const std::string& target) {
  return [=](const ScratchDir& dir) { fs::create_symlink(target, dir / name); };
}

std::function<void(const ScratchDir&)> All(std::vector<std::function<void(const ScratchDir&)>> steps) {
  return [=](const ScratchDir& dir) {
    for (const auto& step : steps) step(dir);
  };
}

std::function<void(const ScratchDir&)> Mode(const std::string& name, fs::perms mode) {
  return [=](const ScratchDir& dir) { fs::permissions(dir / name, mode); };
}

const std::string kRecord = "QQ1AB,JO31AB,1,145.5,10,(),Relay\r\n";
const std::string kNulFields =
    "\0QQ1\0AB,JO\0"
    "31AB,\0"
    "1,14\0"
    "5.5,1\0"
    "0,(QQ\0"
    "2CD),Re\0lay\r\n"s +
    "qq2cd\0,JO31AB,1,145.5,10,(qq1ab,\0),x\0\r\n"s;
const std::string kLongLine = "QQ1AB,JO31AB,1,145.5,10,()," + std::string(1000000 - 27, 'c') + "\r\n";

const std::string kMissingMap = "File MAP.TXT not found\n";
std::string SameFile(const std::string& errorList) {
  return "Cannot check MAP.TXT: its error list " + errorList + " is the same file\n";
}
const std::string kMissingSource = KeldoranE2e::kBannerLine + "Datei \"map\" nicht ansprechbar!\n";
std::string TargetRefused(const std::string& name) {
  return KeldoranE2e::kBannerLine + "Kann ZielDatei \"" + name + "\" nicht oeffnen!\n" + KeldoranE2e::kNewNamePrompt +
         name + "\n" + KeldoranE2e::kAborted;
}

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsInTimeAndLeavesOtherFilesAlone) {
  const HostileCase& c = GetParam();
  ScratchDir dir;
  c.Make(dir);
  if (IsSkipped()) return;
  if (c.AsNobody && ::geteuid() == 0) fs::permissions(dir.Path(), fs::perms(0755));
  const auto before = Snapshot(dir.Path());

  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  options.Timeout = std::chrono::seconds(10);
  if (c.AsNobody) {
    options.ChildSetup = [] {
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
    };
  }
  fs::path program = c.Tool == Program::Velcheck ? VelcheckE2e::kVelcheck : KeldoranE2e::kKeldoran;
  // The other user may not reach the build folder (a clone in a folder that
  // only its owner may enter), so it runs a copy from a folder of its own.
  ScratchDir programs;
  if (c.AsNobody) {
    fs::permissions(programs.Path(), fs::perms(0755));
    fs::copy_file(program, programs / program.filename());
    program = programs / program.filename();
    fs::permissions(program, fs::perms(0755));
  }
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = TestSupport::RunAndWait(program, c.Args, options);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  ASSERT_FALSE(run.TimedOut) << "still running after " << seconds << " s";
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(run.ExitCode, c.ExitCode) << "signal " << run.TermSignal;
  EXPECT_EQ(run.Out, c.Out);
  EXPECT_EQ(run.Err, c.Err);
  auto expected = before;
  for (const auto& [name, bytes] : c.Written) expected[name] = bytes;
  EXPECT_EQ(Snapshot(dir.Path()), expected);
  // A folder without write permission could not be emptied by a user
  // other than root.
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    if (entry.is_directory() && !entry.is_symlink())
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
}

std::function<void(const ScratchDir&)> Folder(const std::string& name, fs::perms mode = fs::perms(0755)) {
  return [=](const ScratchDir& dir) {
    fs::create_directory(dir / name);
    fs::permissions(dir / name, mode);
  };
}

std::function<void(const ScratchDir&)> HardLink(const std::string& name, const std::string& target) {
  return [=](const ScratchDir& dir) { fs::create_hard_link(dir / target, dir / name); };
}

// A character device like /dev/null, made in the scratch folder so that a
// run that wrongly replaces it replaces nothing of the system's.
std::function<void(const ScratchDir&)> NullDevice(const std::string& name) {
  return [=](const ScratchDir& dir) {
    if (::mknod((dir / name).c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device";
  };
}

const std::string kUnsorted = KeldoranE2e::Lines({"qq0b", "qq0a"});
const std::string kSorted = KeldoranE2e::Lines({"QQ0A", "QQ0B"});

const std::string kErrorListHeader = "General error list for MAP.TXT\r\n\r\n";
const std::string kEmptyLinkList = "Linklist error list for MAP.TXT\r\n\r\n";
std::string Checked(int lines, int errors) {
  std::string out = "Processing MAP.TXT\n" + VelcheckE2e::Progress(lines) + std::to_string(lines) + " records in " +
                    std::to_string(lines) + " lines\n";
  return out +
         (errors == 0 ? "No errors found\n" : std::to_string(errors) + " errors found\n  (See MAP.ERR for Details)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Velcheck, HostileInput,
    testing::Values(
        // Map files that read to an end: each is checked as far as it goes
        // (a character 26 ends it), the faults go to the error list.
        HostileCase{"AllByteValuesRising",
                    File("map.txt", Bytes(0, 255)),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(2, 2),
                    {{"MAP.ERR", kErrorListHeader + "   1: ',' missing\r\n   2: ',' missing\r\n"}}},
        // One line up to the character 26, its callsign field up to the ','.
        HostileCase{"AllByteValuesFalling",
                    File("map.txt", Bytes(255, 0)),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(1, 1),
                    {{"MAP.ERR", kErrorListHeader + "   1: Invalid callsign " + Upcased(Bytes(255, 45)) + "\r\n"}}},
        HostileCase{"NulBytesInEveryField",
                    File("map.txt", kNulFields),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(2, 2),
                    {{"MAP.ERR", kErrorListHeader + "   1: Invalid callsign \0QQ1\0AB\r\n"s +
                                     "   2: Invalid callsign QQ2CD\0\r\n"s}}},
        HostileCase{"OnlyEndOfText",
                    File("map.txt", "\x1a\x1a\x1a"),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(0, 0),
                    {{"MAP.ERR", kEmptyLinkList}}},
        HostileCase{"EmptyFile",
                    File("map.txt", ""),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(0, 0),
                    {{"MAP.ERR", kEmptyLinkList}}},
        // The line is cut to 255 characters, which leaves too long a comment.
        HostileCase{"MillionCharacterLine",
                    File("map.txt", kLongLine),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(1, 1),
                    {{"MAP.ERR", kErrorListHeader + "   1: Comment too long\r\n"}}},
        // Map files that cannot be read count as missing.
        HostileCase{"Folder", Folder("map.txt"), Program::Velcheck, {"map.txt"}, false, 0, kMissingMap, {}},
        HostileCase{"FifoWithoutWriter", Fifo("map.txt"), Program::Velcheck, {"map.txt"}, false, 0, kMissingMap, {}},
        HostileCase{"EndlessDevice",
                    Symlink("map.txt", "/dev/zero"),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    kMissingMap,
                    {}},
        HostileCase{"NoReadPermission",
                    All({File("map.txt", kRecord), Mode("map.txt", fs::perms::none)}),
                    Program::Velcheck,
                    {"map.txt"},
                    true,
                    0,
                    kMissingMap,
                    {}},
        // The error list cannot be created (EACCES, 13), or it is a FIFO
        // that nobody reads (ENXIO, 6).
        HostileCase{"FolderWithoutWritePermission",
                    All({Folder("ro"), File("ro/map.txt", kRecord), Mode("ro", fs::perms(0555))}),
                    Program::Velcheck,
                    {"ro/map.txt"},
                    true,
                    13,
                    "Runtime error 013\n",
                    {},
                    "velcheck: cannot write RO/MAP.ERR: Permission denied\n"},
        HostileCase{"ErrorListIsAFifo",
                    All({File("map.txt", kRecord), Fifo("MAP.ERR")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    6,
                    "Runtime error 006\n",
                    {},
                    "velcheck: cannot write MAP.ERR: No such device or address\n"},
        // Error lists that are the map file itself.
        HostileCase{"ErrorListLinksToTheMapFile",
                    All({File("map.txt", kRecord), Symlink("MAP.ERR", "map.txt")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    SameFile("MAP.ERR"),
                    {}},
        HostileCase{"CaseVariantOfErrorListLinksToTheMapFile",
                    All({File("map.txt", kRecord), Symlink("map.err", "map.txt")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    SameFile("MAP.ERR"),
                    {}},
        HostileCase{"ErrorListIsAHardLinkOfTheMapFile",
                    All({File("map.txt", kRecord), HardLink("MAP.ERR", "map.txt")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    SameFile("MAP.ERR"),
                    {}},
        HostileCase{"MapFileLinksToTheErrorList",
                    All({File("MAP.ERR", kRecord), Symlink("map.txt", "MAP.ERR")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    SameFile("MAP.ERR"),
                    {}},
        // A link at the error list's name is replaced by the list, and
        // whatever it pointed to stays as it was.
        HostileCase{"ErrorListLinksToAnotherFile",
                    All({File("map.txt", kRecord), File("other", "precious\r\n"), Symlink("MAP.ERR", "other")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(1, 0),
                    {{"MAP.ERR", kEmptyLinkList}}},
        HostileCase{"ErrorListLinksToAMissingFile",
                    All({File("map.txt", kRecord), Symlink("MAP.ERR", "missing")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(1, 0),
                    {{"MAP.ERR", kEmptyLinkList}}},
        HostileCase{"ErrorListLinksToAFullDevice",
                    All({File("map.txt", kRecord), Symlink("MAP.ERR", "/dev/full")}),
                    Program::Velcheck,
                    {"map.txt"},
                    false,
                    0,
                    Checked(1, 0),
                    {{"MAP.ERR", kEmptyLinkList}}},
        HostileCase{
            "BothLinkToOneFile",
            All({Folder("real"), File("real/m", kRecord), Symlink("map.txt", "real/m"), Symlink("MAP.ERR", "real/m")}),
            Program::Velcheck,
            {"map.txt"},
            false,
            0,
            SameFile("MAP.ERR"),
            {}}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Keldoran, HostileInput,
    testing::Values(
        // Sources that read to an end, sorted into another file.
        HostileCase{"AllByteValuesRising",
                    File("map", Bytes(0, 255)),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    KeldoranE2e::CountedRun(2),
                    {{"out", Bytes(0, 12) + "\r\n" + Bytes(14, 25) + "\r\n" + Bytes(26, 255)}}},
        // The '(' comes after the ')'.
        HostileCase{"AllByteValuesFalling",
                    File("map", Bytes(255, 0)),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    KeldoranE2e::kBannerLine + "Fehlende Klammer-Zu in Zeile 1!\n",
                    {}},
        // A NUL byte separates callsigns like any character that is not one.
        HostileCase{"NulBytesInEveryField",
                    File("map", kNulFields),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    KeldoranE2e::CountedRun(2),
                    {{"out",
                      "\0QQ1\0AB,JO\0"
                      "31AB,\0"
                      "1,14\0"
                      "5.5,1\0"
                      "0,(2CD,QQ),Re\0lay\r\n"s +
                          "QQ2CD\0,JO31AB,1,145.5,10,(QQ1AB),x\0\r\n"s}}},
        HostileCase{"OnlyEndOfText",
                    File("map", "\x1a\x1a\x1a"),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    KeldoranE2e::CountedRun(0),
                    {{"out", "\x1a\x1a\x1a"}}},
        HostileCase{"EmptyFile",
                    File("map", ""),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    KeldoranE2e::CountedRun(0),
                    {{"out", ""}}},
        HostileCase{"MillionCharacterLine",
                    File("map", kLongLine),
                    Program::Keldoran,
                    {"map"},
                    false,
                    0,
                    KeldoranE2e::kBannerLine + "Zeile 1 ist laenger als 255 Zeichen!\n",
                    {}},
        // Sources that cannot be read.
        HostileCase{"Folder", Folder("map"), Program::Keldoran, {"map"}, false, 0, kMissingSource, {}},
        HostileCase{"FifoWithoutWriter", Fifo("map"), Program::Keldoran, {"map"}, false, 0, kMissingSource, {}},
        HostileCase{
            "EndlessDevice", Symlink("map", "/dev/zero"), Program::Keldoran, {"map"}, false, 0, kMissingSource, {}},
        HostileCase{"NoReadPermission",
                    All({File("map", kUnsorted), Mode("map", fs::perms::none)}),
                    Program::Keldoran,
                    {"map"},
                    true,
                    0,
                    kMissingSource,
                    {}},
        // Targets that cannot take the result bring the question for another
        // name, which the end of the input answers with Escape.
        HostileCase{"NewTargetInAFolderWithoutWritePermission",
                    All({File("map", kUnsorted), Folder("ro", fs::perms(0555))}),
                    Program::Keldoran,
                    {"map", "ro\\out"},
                    true,
                    0,
                    TargetRefused("ro\\out"),
                    {}},
        HostileCase{"ExistingTargetInAFolderWithoutWritePermission",
                    All({File("map", kUnsorted), Folder("ro"), File("ro/out", "old\r\n"),
                         Mode("ro/out", fs::perms(0666)), Mode("ro", fs::perms(0555))}),
                    Program::Keldoran,
                    {"map", "ro\\out"},
                    true,
                    0,
                    TargetRefused("ro\\out"),
                    {}},
        HostileCase{"TargetIsAFifoWithoutReader",
                    All({File("map", kUnsorted), Fifo("out")}),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    TargetRefused("out"),
                    {}},
        HostileCase{"TargetIsADevice",
                    All({File("map", kUnsorted), NullDevice("out")}),
                    Program::Keldoran,
                    {"map", "out"},
                    false,
                    0,
                    TargetRefused("out"),
                    {}}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.Name); });

}  // namespace
