// Runs of keldoran that end in, or pass through, a question: the help text
// with its examples question, the missing source, the input that ended
// inside the header with its save question, and the prompt for another
// target name. Answers are piped to stdin; its end acts as Escape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keldoran_runner.hpp"

namespace KeldoranE2e {
namespace {

// Runs the program once per table row and compares the whole console transcript and the folder
// afterwards with what the row expects. A row is a RunCase, put together from the text constants
// and transcript helpers here and the shared lines in keldoran_runner.hpp. The three parameterised
// suites hand it to CheckRun, which creates the starting files, pipes in the answers and checks
// the result. The texts are compared exactly, so a change of wording, spacing or spelling in the
// program's messages must be made here too. No row relies on files left by another, because
// CheckRun makes a ScratchDir for each.
const std::string kHelp =
    "\n"
    "KELDORAN sortiert die Calls einer Velmark-Datei!\n"
    "Aufruf-Syntax:\n"
    "  KELDORAN [<QuellDatei> [<ZielDatei>] [<StartZeile> | \"<Suchwort>\"]] | [ ? ]\n"
    "    Eckige Klammern bedeuten, dass diese Paramer optional sind\n"
    "    Groesser-/Kleinerzeichen-Texte steht anstelle des Parameters\n"
    "    Senkrechter Strich bedeutet ein ENTWEDER-ODER\n"
    "\n"
    "    <QuellDatei> : Name der zu bearbeitenden Datei\n"
    "    <ZielDatei>  : Name der Datei, in die das Ergebnis gespeichert werden soll\n"
    "                   (bei Fehlen wird wieder in die QuellDatei geschrieben)\n"
    "    <StartZeile> : Anzahl der Zeilen, die uebersprungen werden sollen\n"
    "                   bzw. Zeile AB NULL GEZAEHLT, ab der sortiert wird\n"
    "                   (bei Fehlen wird alles Sortiert)\n"
    "    \"<Suchwort>\" : Anstelle der Angabe der StartZeile kann auch ein Suchwort\n"
    "                   (in Anfuehrungszeichen) stehen. In diesem Fall wird ab der\n"
    "                   naechten Zeile sortiert, nach der das Suchwort zum ersten\n"
    "                   mal gefunden worden ist\n"
    "\n";

// Has no line end, because the answer stands on the same row; the blank behind the question mark
// is part of the expected bytes. The field starts out holding "N", so Enter alone answers no.
const std::string kExamplesQuestion = "Willst Du Beispiele (J/N) ? ";

const std::string kExamples =
    "  Beispiele:\n"
    "    KELDORAN\n"
    "      ohne Parameter startet das Programm im interaktiven Modus\n"
    "    KELDORAN test\n"
    "      sortiert die GANZE Datei \"test\"; das Ergebnis steht AUCH in \"test\"\n"
    "    KELDORAN testeins testzwei\n"
    "      sortiert die GANZE Datei \"testeins\" in \"testzwei\"\n"
    "    KELDORAN test 123\n"
    "      sortiert die Datei \"test\" ab Zeile 124 auf sich selbst\n"
    "    KELDORAN test \"link\"\n"
    "      sortiert die Datei \"test\" auf sich selbst, beginnen mit der\n"
    "      Zeile, die auf die Zeile mit dem Wort \"link\" folgt\n"
    "    KELDORAN testeins testzwei 123\n"
    "      sortiert die Datei \"testeins\" in \"testzwei\" ab Zeile 124\n"
    "    KELDORAN testeins testzwei \"link\"\n"
    "      sortiert die Datei \"testeins\" auf \"testzwei\", beginnend mit\n"
    "      der Folgezeile der Zeile, in der das Wort \"link\" steht\n"
    "    KELDORAN ?\n"
    "      Bringt diesen Hilfstext\n";

// The transcript of a help run whose examples question got `answer`.
std::string HelpWith(const std::string& answer, bool examples) {
  // `answer` is the field as it finally reads, not the keys sent: "J\n" typed behind the default
  // "N" gives "NJ". Whether the examples follow is passed separately, so that each row states the
  // outcome itself instead of having it worked out here from the answer. A run left with Escape
  // needs kAborted appended by the caller.
  return kBannerLine + kHelp + kExamplesQuestion + answer + "\n" + (examples ? kExamples : "");
}

// Holds no count row and no question, since the run stops at the source. The name is expected
// exactly as it was given on the command line.
std::string NotReachable(const std::string& name) {
  return kBannerLine + "Datei \"" + name + "\" nicht ansprechbar!\n";
}

// Lower case and falling order together make a sorted result differ from a plain copy in both the
// order and the letters. Rows that expect kMap again afterwards therefore prove that the file was
// neither sorted nor rewritten in capitals.
const std::string kMap = Lines({"qq0b", "qq0a"});
// The first word of a sorted line is put in capitals, so "qq0a" comes back as "QQ0A", ahead of
// "QQ0B".
const std::string kMapSorted = Lines({"QQ0A", "QQ0B"});

// Help and missing source: nothing is ever written.
class HelpAndMissingSource : public testing::TestWithParam<RunCase> {};

// CheckRun also demands exit code 0 and an empty stderr, so a missing source counts as a normal
// end that is reported on standard output only. Its folder listing would reveal a target file
// created before the run gave up.
TEST_P(HelpAndMissingSource, EndsTheRun) { CheckRun(GetParam()); }

// The keys edit the default instead of replacing it. "\bJ\n" first deletes the "N" and leaves "J",
// which brings the examples; "J\n" alone leaves "NJ", which counts as no. The end of input leaves
// "N" on the row, followed by the abort message. Rows with a missing source still supply "\n", but
// no question appears in their transcript. A name ending in '/' stands for a folder. CaseName
// turns the first field into the test name, so it must be unique within the suite and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keldoran, HelpAndMissingSource,
    testing::Values(
        // The help comes before any file is opened when the first argument
        // begins with '?', however many arguments follow.
        RunCase{"QuestionMarkEnterKeepsN", {}, {"?x"}, "\n", HelpWith("N", false), {}},
        RunCase{"CarriageReturnIsEnterToo", {}, {"?x"}, "\r", HelpWith("N", false), {}},
        RunCase{"BackspaceThenJShowsExamples", {}, {"?", "a", "b", "c", "d"}, "\bJ\n", HelpWith("J", true), {}},
        RunCase{"BackspaceThenSmallJShowsExamples", {}, {"?"}, "\bj\r", HelpWith("j", true), {}},
        RunCase{"JBehindTheDefaultIsNo", {}, {"?"}, "J\n", HelpWith("NJ", false), {}},
        RunCase{"EscapeAtTheExamplesQuestion", {}, {"?"}, "", HelpWith("N", false) + kAborted, {}},
        // A third argument must be a number or quoted; four arguments never fit.
        RunCase{"ThreePlainArguments",
                {{"map", kMap}},
                {"map", "out", "plain"},
                "\bJ\n",
                HelpWith("J", true),
                {{"map", kMap}}},
        RunCase{"ThirdArgumentQuotedOnOneSide",
                {{"map", kMap}},
                {"map", "out", "\"word"},
                "\n",
                HelpWith("N", false),
                {{"map", kMap}}},
        RunCase{
            "FourArguments", {{"map", kMap}}, {"map", "out", "1", "x"}, "J\n", HelpWith("NJ", false), {{"map", kMap}}},
        // The source is opened before the arguments are counted.
        RunCase{"FourArgumentsMissingSource", {}, {"missing", "out", "1", "x"}, "\n", NotReachable("missing"), {}},
        RunCase{"ThreePlainArgumentsMissingSource", {}, {"missing", "out", "plain"}, "\n", NotReachable("missing"), {}},
        RunCase{"MissingSource", {}, {"x"}, "", NotReachable("x"), {}},
        RunCase{
            "MissingSourceWithTarget", {{"out", "old\r\n"}}, {"x", "out"}, "", NotReachable("x"), {{"out", "old\r\n"}}},
        RunCase{"SourceIsAFolder", {{"dir/", ""}}, {"dir"}, "", NotReachable("dir"), {{"dir/", ""}}}),
    CaseName);

// Input that ends inside the header: nothing was sorted.
const std::string kThree = Lines({"c", "b", "a"});
// The same lines, the last without a line end: any save adds one.
const std::string kThreeOpenEnd = "c\r\nb\r\na";

// Unlike CountedRun, this expects no row with the line count. `answer` is again the field's final
// text, but here a typed key takes the place of the default: "n\n" reads "n", not "Nn", and "J\n"
// reads "J" without a backspace first. Escape leaves "N" standing, and the caller adds kAborted.
std::string SaveQuestion(const std::string& answer) { return kBannerLine + kUnchanged + kSaveAnyway + answer + "\n"; }

class UnchangedInput : public testing::TestWithParam<RunCase> {};

// Rows that expect no question pass empty answers on purpose. A question asked by mistake would
// read the end of input as Escape, and both the prompt and the abort message would break the
// transcript comparison.
TEST_P(UnchangedInput, SavesOnlyOnRequest) { CheckRun(GetParam()); }

// kThreeOpenEnd serves to detect writing: it has 7 bytes, and a save would turn it into the 9
// bytes of kThree. Finding it intact shows that the file was left alone, while "out" holding
// kThree after "J" shows a real save. The search word "B" misses because letter case counts and
// the lines hold "b". In AnotherTargetEscape the old "out" must keep its bytes, so the target may
// not be emptied before the question is answered. The order of the entries in the last list is
// free, since the listing is sorted before it is compared.
INSTANTIATE_TEST_SUITE_P(
    Keldoran, UnchangedInput,
    testing::Values(
        RunCase{"IntoItselfIsSilent",
                {{"three", kThreeOpenEnd}},
                {"three", "3"},
                "",
                CountedRun(3),
                {{"three", kThreeOpenEnd}}},
        RunCase{"SameNameGivenAsTarget",
                {{"three", kThreeOpenEnd}},
                {"three", "three", "3"},
                "",
                CountedRun(3),
                {{"three", kThreeOpenEnd}}},
        RunCase{"FewerLinesThanStartLine",
                {{"three", kThreeOpenEnd}},
                {"three", "10"},
                "",
                CountedRun(3),
                {{"three", kThreeOpenEnd}}},
        RunCase{"HugeStartLine",
                {{"three", kThreeOpenEnd}},
                {"three", "2147483647"},
                "",
                CountedRun(3),
                {{"three", kThreeOpenEnd}}},
        RunCase{"WordNotFoundIntoItself",
                {{"three", kThreeOpenEnd}},
                {"three", "\"B\""},
                "",
                CountedRun(3),
                {{"three", kThreeOpenEnd}}},
        RunCase{"AnotherTargetEnterKeepsN",
                {{"three", kThree}},
                {"three", "out", "3"},
                "\n",
                SaveQuestion("N"),
                {{"three", kThree}}},
        RunCase{"AnotherTargetAnsweredSmallN",
                {{"three", kThree}},
                {"three", "out", "3"},
                "n\n",
                SaveQuestion("n"),
                {{"three", kThree}}},
        RunCase{"AnotherTargetEscape",
                {{"three", kThree}, {"out", "old\r\n"}},
                {"three", "out", "3"},
                "",
                SaveQuestion("N") + kAborted,
                {{"three", kThree}, {"out", "old\r\n"}}},
        RunCase{"AnotherTargetAnsweredJ",
                {{"three", kThree}},
                {"three", "out", "3"},
                "J\n",
                SaveQuestion("J"),
                {{"three", kThree}, {"out", kThree}}},
        RunCase{"AnotherTargetAnsweredSmallJ",
                {{"three", kThreeOpenEnd}, {"out", "old\r\n"}},
                {"three", "out", "5"},
                "j\n",
                SaveQuestion("j"),
                {{"three", kThreeOpenEnd}, {"out", kThree}}},
        RunCase{"WordNotFoundIntoAnotherTarget",
                {{"three", kThree}},
                {"three", "out", "\"B\""},
                "\n",
                SaveQuestion("N"),
                {{"three", kThree}}},
        // Names are compared as typed: a case variant of the source is
        // another target, which is written under its name as typed.
        RunCase{"CaseVariantTargetIsAsked",
                {{"three", kThree}},
                {"three", "THREE", "3"},
                "\n",
                SaveQuestion("N"),
                {{"three", kThree}}},
        RunCase{"CaseVariantTargetAnsweredJ",
                {{"three", kThreeOpenEnd}},
                {"three", "THREE", "3"},
                "J\n",
                SaveQuestion("J"),
                {{"THREE", kThree}, {"three", kThreeOpenEnd}}},
        // The word in the last line completes the header: saved unasked.
        RunCase{"WordInTheLastLineIntoItself",
                {{"three", kThreeOpenEnd}},
                {"three", "\"a\""},
                "",
                CountedRun(3),
                {{"three", kThree}}},
        RunCase{"WordInTheLastLineIntoAnother",
                {{"three", kThree}},
                {"three", "out", "\"a\""},
                "",
                CountedRun(3),
                {{"three", kThree}, {"out", kThree}}},
        // An empty source: the whole file makes an empty target, start line
        // 0 leaves the header open.
        RunCase{
            "EmptySourceWholeFile", {{"empty", ""}}, {"empty", "out"}, "", CountedRun(0), {{"empty", ""}, {"out", ""}}},
        RunCase{"EmptySourceWholeFileIntoItself", {{"empty", ""}}, {"empty"}, "", CountedRun(0), {{"empty", ""}}},
        RunCase{
            "EmptySourceStartLineZeroIntoItself", {{"empty", ""}}, {"empty", "0"}, "", CountedRun(0), {{"empty", ""}}},
        RunCase{"EmptySourceNegativeStartLine", {{"empty", ""}}, {"empty", "-5"}, "", CountedRun(0), {{"empty", ""}}},
        RunCase{"EmptySourceStartLineZeroIntoAnother",
                {{"empty", ""}},
                {"empty", "out", "0"},
                "\n",
                SaveQuestion("N"),
                {{"empty", ""}}},
        RunCase{"EmptySourceStartLineZeroAnsweredJ",
                {{"empty", ""}},
                {"empty", "out", "0"},
                "J\n",
                SaveQuestion("J"),
                {{"empty", ""}, {"out", ""}}}),
    CaseName);

// Leaves out the banner, because the message can appear several times in one run, once for each
// name that fails. It shows the name as typed, so a backslash stays a backslash even where it
// separates folders.
std::string CannotOpen(const std::string& name) { return "Kann ZielDatei \"" + name + "\" nicht oeffnen!\n"; }

// A target that cannot be created: a folder, or a name in a missing folder.
class RetryPrompt : public testing::TestWithParam<RunCase> {};

// The sorted lines must outlast the failed attempt: the name accepted in the end receives the full
// result, and the source keeps its bytes. No count row is expected in these transcripts, not even
// after a successful save. Escape ends the run with exit code 0 as well.
TEST_P(RetryPrompt, AsksForAnotherName) { CheckRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Keldoran, RetryPrompt,
    testing::Values(RunCase{"NewNameTyped",
                            {{"map", kMap}, {"dir/", ""}},
                            {"map", "dir"},
                            "\b\b\bnew\n",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "new\n",
                            {{"map", kMap}, {"dir/", ""}, {"new", kMapSorted}}},
                    RunCase{"DefaultIsTheOldName",
                            {{"map", kMap}, {"dir/", ""}},
                            {"map", "dir"},
                            "2\n",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "dir2\n",
                            {{"map", kMap}, {"dir/", ""}, {"dir2", kMapSorted}}},
                    RunCase{"EscapeWritesNothing",
                            {{"map", kMap}, {"dir/", ""}},
                            {"map", "dir"},
                            "",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "dir\n" + kAborted,
                            {{"map", kMap}, {"dir/", ""}}},
                    RunCase{"EscapeKey",
                            {{"map", kMap}, {"dir/", ""}},
                            {"map", "dir"},
                            "\x1b",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "dir\n" + kAborted,
                            {{"map", kMap}, {"dir/", ""}}},
                    // The default keeps only the characters a file name may be typed with.
                    RunCase{"DefaultKeepsOnlyFileNameChars",
                            {{"map", kMap}, {"my-dir x/", ""}},
                            {"map", "my-dir x"},
                            "\n",
                            kBannerLine + CannotOpen("my-dir x") + kNewNamePrompt + "my-dirx\n",
                            {{"map", kMap}, {"my-dir x/", ""}, {"my-dirx", kMapSorted}}},
                    // A new name is used as typed: '/' reaches a folder, and '~' is part
                    // of the name, no home folder.
                    RunCase{"NewNameAsALinuxPath",
                            {{"map", kMap}, {"dir/", ""}, {"sub/", ""}},
                            {"map", "dir"},
                            "\b\b\bsub/my-map_1+~.txt\n",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "sub/my-map_1+~.txt\n",
                            {{"map", kMap}, {"dir/", ""}, {"sub/", ""}, {"sub/my-map_1+~.txt", kMapSorted}}},
                    RunCase{"TildeIsAnOrdinaryFolderName",
                            {{"map", kMap}, {"dir/", ""}, {"~/", ""}},
                            {"map", "dir"},
                            "\b\b\b~/out\n",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "~/out\n",
                            {{"map", kMap}, {"dir/", ""}, {"~/", ""}, {"~/out", kMapSorted}}},
                    // The field from column 48 is 31 cells wide: a key typed into its last
                    // cell cuts a longer default there. The default (40 of the name's 45
                    // characters) was first shown whole, running on into the next row,
                    // and the redraw clears only the field's own row.
                    RunCase{
                        "LongNameIsCutToTheField",
                        {{"map", kMap}, {std::string(45, 'd') + "/", ""}},
                        {"map", std::string(45, 'd')},
                        "x\n",
                        kBannerLine + CannotOpen(std::string(45, 'd')) + kNewNamePrompt + std::string(30, 'd') + "x\n" +
                            std::string(7, 'd') + "\n",
                        {{"map", kMap}, {std::string(45, 'd') + "/", ""}, {std::string(30, 'd') + "x", kMapSorted}}},
                    RunCase{"AsksAgainUntilANameWorks",
                            {{"map", kMap}, {"dir/", ""}, {"sub/", ""}},
                            {"map", "dir"},
                            "\b\b\bnosuch\\x\n\b\b\b\b\b\b\b\bsub\\ok\n",
                            kBannerLine + CannotOpen("dir") + kNewNamePrompt + "nosuch\\x\n" + CannotOpen("nosuch\\x") +
                                kNewNamePrompt + "sub\\ok\n",
                            {{"map", kMap}, {"dir/", ""}, {"sub/", ""}, {"sub/ok", kMapSorted}}},
                    RunCase{"MissingFolderInTheTargetName",
                            {{"map", kMap}},
                            {"map", "nosuch\\out", "0"},
                            "",
                            kBannerLine + CannotOpen("nosuch\\out") + kNewNamePrompt + "nosuch\\out\n" + kAborted,
                            {{"map", kMap}}},
                    RunCase{"AfterTheSaveQuestion",
                            {{"map", kMap}, {"dir/", ""}},
                            {"map", "dir", "2"},
                            "J\n\b\b\bcopy\n",
                            SaveQuestion("J") + CannotOpen("dir") + kNewNamePrompt + "copy\n",
                            {{"map", kMap}, {"dir/", ""}, {"copy", kMap}}}),
    CaseName);

}  // namespace
}  // namespace KeldoranE2e
