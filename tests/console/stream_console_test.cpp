// The probe with its standard input and output redirected: no terminal, so
// the keys come from a file and the screen becomes a plain transcript.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Feeds scripted keys to the probe and compares everything it prints, byte for byte, with an
// expected transcript. Each ScriptCase passes through the parameterised test to RunProbe, which
// puts the keys in a temporary file, runs the probe through the shell with that file as its input,
// and hands back output and exit code.
struct Transcript {
  std::string Output;
  int ExitCode;
};

Transcript RunProbe(const std::string& input) {
  // A writable array, because mkstemp replaces the X's in place and the name is needed again for
  // the command and the unlink.
  char inputPath[] = "/tmp/editor_probe_input_XXXXXX";
  const int fd = ::mkstemp(inputPath);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fd);
  const std::string command = std::string(EDITOR_PROBE_PATH) + " < " + inputPath;
  FILE* probe = ::popen(command.c_str(), "r");
  EXPECT_NE(probe, nullptr);
  // The -1 stays unless the shell exits normally, so a run ended by a signal cannot pass as 0.
  Transcript transcript{"", -1};
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, probe)) > 0;)
    transcript.Output.append(buffer, count);
  // Waits for the command to end, so the input file is removed only after the probe is done with
  // it.
  const int status = ::pclose(probe);
  ::unlink(inputPath);
  if (WIFEXITED(status)) transcript.ExitCode = WEXITSTATUS(status);
  return transcript;
}

struct ScriptCase {
  const char* Name;
  std::string Input;
  std::string Transcript;
};

// Found by GoogleTest through argument-dependent lookup; failures then show the case's name
// instead of its raw bytes.
void PrintTo(const ScriptCase& value, std::ostream* out) { *out << value.Name; }

// Typed keys extend the preset answer: J after the preset N gives "NJ". The last two scripts share
// one transcript, since the end of input acts as Escape and keys after an Escape leave no trace.
const ScriptCase kScriptCases[] = {
    {"AnswersEveryPromptOnce",
     "J\r"
     "\n"
     "\x7f\xc3\xa4\r"
     "\x1b[H\x1b[3~\r",
     "Start bei Spalte 1, Zeile 1\n"
     "Willst Du Beispiele (J/N) ? NJ\n"
     "Antwort: NJ\n"
     "QuellDateiName      : ALT.TXT\n"
     "Antwort: ALT.TXT\n"
     "Startzeile/Suchwort : \xc3\xa4\n"
     "Antwort: \xc3\xa4\n"
     "Bitte neuen Namen eingeben oder ESC druecken : BCDEFGHIJKLMNOPQRSTUVWXYZ01234567\n"
     "Antwort: BCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.TXT\n"
     "Willst Du Beispiele (J/N) ? N\n"
     "Programm abgebrochen!!!\n"},
    {"EmptyInputIsEscape", "",
     "Start bei Spalte 1, Zeile 1\n"
     "Willst Du Beispiele (J/N) ? N\n"
     "Programm abgebrochen!!!\n"},
    {"EscapeStopsBeforeTheRestOfTheScript", "\x1bJ\r",
     "Start bei Spalte 1, Zeile 1\n"
     "Willst Du Beispiele (J/N) ? N\n"
     "Programm abgebrochen!!!\n"},
};

class StreamConsoleTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(StreamConsoleTest, WritesAPlainTranscript) {
  const Transcript transcript = RunProbe(GetParam().Input);
  EXPECT_EQ(transcript.Output, GetParam().Transcript);
  // Every script ends in an abort, which still exits with 0.
  EXPECT_EQ(transcript.ExitCode, 0);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, StreamConsoleTest, testing::ValuesIn(kScriptCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.Name; });

}  // namespace
