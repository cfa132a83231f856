/*
 * Checks reading and writing of text through real files in the fixture's folder. Lines are read
 * one by one with a limit on what is kept, and written either in order through a writer or as
 * stretches at places of their own behind the writer's text. A failed open or create comes back as
 * a result, but a failed read or write ends the process, so those cases run in a child. For
 * stretches the order matters: flush what the writer holds, finish the stretches, then join them.
 */
#include "text_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "system_calls.hpp"

#include "temp_folder.hpp"

namespace {

class TextFile : public TempFolder {
 protected:
  // The end is asked for before each read, so an empty file gives no lines instead of one empty
  // line. The string is reused, as ReadTextLine replaces its contents.
  std::vector<std::string> ReadAllLines(const std::string& bytes) {
    WriteFile("in.txt", bytes);
    TextReader reader;
    EXPECT_TRUE(OpenTextForReading(reader, PathOf("in.txt")));
    std::vector<std::string> lines;
    std::string line;
    while (!AtEndOfText(reader)) {
      ReadTextLine(reader, line);
      lines.push_back(line);
    }
    CloseText(reader);
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST_F(TextFile, LineEndsAndEndOfInput) {
  struct Case {
    std::string Bytes;
    Lines Expected;
  };
  // Some literals are split after \x1a because a hex escape takes in all hex digits that follow:
  // written together with the B, it would be one different character.
  const Case cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},  // last line without a line end
      {"A\rB\r", {"A", "B"}},  // CR alone ends a line
      {"A\nB\r\n", {"A\nB"}},  // LF elsewhere is an ordinary character
      {"A\n\nB", {"A\n\nB"}},
      {"A\r\n\nB", {"A", "\nB"}},  // only one LF belongs to the line end
      {"\r\n\r\n", {"", ""}},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"}},  // character 26 ends the input
      {"AB\x1a"
       "CD",
       {"AB"}},
      {"\x1a", {}},
      {"A\r\x1a", {"A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.Bytes), c.Expected) << testing::PrintToString(c.Bytes);
}

TEST_F(TextFile, KeepsAtMost255CharactersAndReportsTheWholeLength) {
  const std::string longLine(300, 'x');
  // One line is over the limit and one exactly at it. The 45 characters cut from the first must be
  // skipped, or the second read would return them.
  WriteFile("in.txt", longLine + "\r\n" + std::string(255, 'y') + "\r\nz");
  TextReader reader;
  ASSERT_TRUE(OpenTextForReading(reader, PathOf("in.txt")));
  std::string line;
  EXPECT_EQ(ReadTextLine(reader, line), 300u);
  EXPECT_EQ(line, std::string(255, 'x'));
  EXPECT_EQ(ReadTextLine(reader, line), 255u);
  EXPECT_EQ(line, std::string(255, 'y'));
  EXPECT_EQ(ReadTextLine(reader, line), 1u);
  EXPECT_EQ(line, "z");
  EXPECT_TRUE(AtEndOfText(reader));
  CloseText(reader);
}

TEST_F(TextFile, LinesLongerThanTheReadBufferAndLineEndsAcrossIt) {
  // The buffer holds 65536 bytes: put a CR LF pair and a long line across that edge.
  const std::string first(65535, 'a');
  // The CR is byte 65535, the last of the first buffer, and its LF is the first byte of the next.
  // If that LF were not taken with the CR, this line would begin with it. The 70000 characters
  // then run across the next edge at 131072.
  const std::string second(70000, 'b');
  const Lines lines = ReadAllLines(first + "\r\n" + second + "\r\nc");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], std::string(255, 'b'));
  EXPECT_EQ(lines[2], "c");
}

TEST_F(TextFile, OpenFailsForMissingFilesAndFolders) {
  TextReader reader;
  EXPECT_FALSE(OpenTextForReading(reader, PathOf("missing.txt")));
  // On Linux a folder can be opened read-only, so the success of open alone does not show that
  // there is a file to read.
  std::filesystem::create_directory(folder_ / "sub");
  EXPECT_FALSE(OpenTextForReading(reader, PathOf("sub")));
}

TEST_F(TextFile, WritesLinesWithCrLf) {
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, PathOf("out.txt")), 0);
  WriteTextLine(writer, "General");
  WriteTextLine(writer, "");
  // WriteText leaves the line open, and the empty WriteTextLine after it adds only the CR LF.
  WriteText(writer, "  12: x");
  WriteTextLine(writer, "");
  CloseText(writer);
  EXPECT_EQ(ReadFile("out.txt"), "General\r\n\r\n  12: x\r\n");
}

TEST_F(TextFile, CreatingEmptiesAnExistingFile) {
  WriteFile("out.txt", "old contents\r\n");
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, PathOf("out.txt")), 0);
  CloseText(writer);
  EXPECT_EQ(ReadFile("out.txt"), "");
}

TEST_F(TextFile, CreateReportsTheSystemsErrorNumber) {
  TextWriter writer;
  EXPECT_EQ(CreateTextFile(writer, PathOf("no-such-folder/out.txt")), ENOENT);
  std::filesystem::create_directory(folder_ / "sub");
  EXPECT_EQ(CreateTextFile(writer, PathOf("sub")), EISDIR);
}

// /dev/full can be opened, but every write to it fails with ENOSPC. Exit code 1 would mean that
// the create failed, and 0 that the lost write went unnoticed.
TEST_F(TextFile, FailedWriteIsTheFatalStop101) {
  EXPECT_EXIT(
      {
        TextWriter writer;
        if (CreateTextFile(writer, "/dev/full") != 0) std::exit(1);
        WriteTextLine(writer, "x");
        CloseText(writer);
        std::exit(0);
      },
      testing::ExitedWithCode(101), "");
}

// Stretches written in any order, each at its own place behind what the
// writer wrote, make one file.
TEST_F(TextFile, StretchesGoToTheirOwnPlaces) {
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, PathOf("out.txt")), 0);
  WriteTextLine(writer, "head");
  // Stretch places count from the end of what the writer has written, so the 6 bytes of the head
  // go out first.
  FlushText(writer);
  const std::string longLine(70000, 'l');  // more than a buffer: several writes
  // Place 5 leaves room for "one" and its CR LF, which are written later.
  TextStretch second = TextStretchAt(writer, 5);
  WriteStretchLine(second, longLine);
  WriteStretchLine(second, "two");
  TextStretch first = TextStretchAt(writer, 0);
  WriteStretchLine(first, "one");
  EXPECT_TRUE(FinishStretch(second));
  EXPECT_TRUE(FinishStretch(first));
  // The length covers both stretches: 5 + 70002 + 5 = 70012 bytes. Joining moves Written from 6 to
  // 70018, so the writer counts them as its own.
  JoinStretches(writer, 5 + longLine.size() + 2 + 5, true);
  EXPECT_EQ(writer.Written, static_cast<off_t>(6 + 5 + longLine.size() + 2 + 5));
  CloseText(writer);
  EXPECT_EQ(ReadFile("out.txt"), "head\r\none\r\n" + longLine + "\r\ntwo\r\n");
}

// Texts without line ends, short ones gathered and long ones written as they
// are, in their order.
TEST_F(TextFile, StretchTextsGoAsTheyAre) {
  TextWriter writer;
  ASSERT_EQ(CreateTextFile(writer, PathOf("out.txt")), 0);
  const std::string longText(70000, 'l');
  TextStretch stretch = TextStretchAt(writer, 0);
  WriteStretchText(stretch, "a\r");
  WriteStretchText(stretch, longText);
  WriteStretchText(stretch, "\nb");
  EXPECT_TRUE(FinishStretch(stretch));
  // The 4 extra bytes are the two short texts of 2 characters each; no line ends are added.
  JoinStretches(writer, longText.size() + 4, true);
  CloseText(writer);
  EXPECT_EQ(ReadFile("out.txt"), "a\r" + longText + "\nb");
}

// Each short line stays gathered until its FinishStretch, so the first finish makes write 1 and
// the second makes write 2, the planned failure. FinishStretch only reports it; JoinStretches,
// given false, removes the listed files and stops. Exit code 2 means that the fault struck
// elsewhere. The plan is set in the child, so it needs no clearing here.
TEST_F(TextFile, AFailedStretchIsTheFatalStop101AndRemovesTheWritersFiles) {
  const std::string path = PathOf("out.txt");
  EXPECT_EXIT(
      {
        TextWriter writer;
        if (CreateTextFile(writer, path) != 0) std::exit(1);
        writer.RemoveOnFailure.push_back(path);
        PlanSystemCallFault(SystemCall::Write, 2, ENOSPC);
        TextStretch first = TextStretchAt(writer, 0);
        TextStretch second = TextStretchAt(writer, 3);
        WriteStretchLine(first, "a");
        WriteStretchLine(second, "b");
        const bool firstWritten = FinishStretch(first);
        const bool secondWritten = FinishStretch(second);
        if (!firstWritten || secondWritten) std::exit(2);
        JoinStretches(writer, 6, firstWritten && secondWritten);
        std::exit(0);
      },
      testing::ExitedWithCode(101), "");
  // The child removed the file, and the parent sees that because both use the same folder.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TextFile, FailedReadIsTheFatalStop100) {
  // Reading a process's own memory at offset 0 fails: nothing is mapped there.
  EXPECT_EXIT(
      {
        TextReader reader;
        if (!OpenTextForReading(reader, "/proc/self/mem")) std::exit(1);
        std::string line;
        ReadTextLine(reader, line);
        std::exit(0);
      },
      testing::ExitedWithCode(100), "");
}

}  // namespace
