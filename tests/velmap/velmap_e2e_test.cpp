// Whole runs of the built velmap on small map files: the web page, the static
// picture (checked with xmllint and rsvg-convert, at 100,000 stations too),
// the graph (checked with Graphviz), standard error,
// the summary line and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "failing_outputs.hpp"
#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "velmap_runs.hpp"

namespace {

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;
using namespace VelmapRuns;

// Callsign (or both ends of a link) to the element's class.
using Classes = std::map<std::string, std::string>;

// The value of the attribute in the tag that begins at `tag`, or "?".
std::string Attribute(const std::string& text, std::size_t tag, const std::string& name) {
  const std::size_t tagEnd = text.find('>', tag);
  const std::size_t at = text.find(" " + name + "=\"", tag);
  if (at == std::string::npos || at > tagEnd) return "?";
  const std::size_t valueStart = at + name.size() + 3;
  return text.substr(valueStart, text.find('"', valueStart) - valueStart);
}

// For every tag that begins with `start`: its attribute `key` to its attribute `value`.
Classes Tags(const std::string& text, const std::string& start, const std::string& key, const std::string& value) {
  Classes found;
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1))
    EXPECT_TRUE(found.emplace(Attribute(text, at, key), Attribute(text, at, value)).second)
        << "twice: " << Attribute(text, at, key);
  return found;
}

Classes StationsOf(const std::string& svg) { return Tags(svg, "<g class=\"station ", "id", "class"); }

Classes LinksOf(const std::string& svg) { return Tags(svg, "<line class=\"link ", "data-ends", "class"); }

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The width and height that the SVG element declares.
std::pair<int, int> DeclaredSize(const std::string& svg) {
  const std::size_t tag = svg.find("<svg ");
  if (tag == std::string::npos) return {0, 0};
  return {std::atoi(Attribute(svg, tag, "width").c_str()), std::atoi(Attribute(svg, tag, "height").c_str())};
}

// The graph's lines that begin with two blanks and a quote: nodes and edges.
std::vector<std::string> GraphStatements(const std::string& dot) {
  std::vector<std::string> statements;
  std::stringstream lines(dot);
  std::string line;
  while (std::getline(lines, line))
    if (line.starts_with("  \"")) statements.push_back(line.substr(2));
  return statements;
}

// The width and height in a PNG file's header.
std::pair<int, int> PngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto number = [&png](std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + static_cast<unsigned char>(png[i]);
    return value;
  };
  return {number(16), number(20)};
}

TEST(VelmapPicture, HoldsExactlyTheStationsAndLinksWithTheirClasses) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  const RunResult run = RunVelmap(dir, {"map.txt"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, kNetworkSummary + "map.html\n");
  const std::string svg = ReadFileBytes(dir / "map.html").value_or("");
  EXPECT_TRUE(svg.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n")) << svg.substr(0, 80);

  // QQ1AA and QQ1BB lie too close for two dots at the opening view: one
  // marker stands for both, at QQ1AA's place, since its links are faulty.
  EXPECT_EQ(StationsOf(svg), (Classes{
                                 {"st-QQ1CC", "station t3"},
                                 {"st-QQ1DD", "station t2"},
                             }));
  EXPECT_EQ(Tags(svg, "<button type=\"button\" class=\"station ", "id", "class"),
            (Classes{
                {"st-QQ1EE", "station unplaced t1"},
                {"st-QQ9ZZ", "station unplaced no-entry"},
            }));
  EXPECT_EQ(Occurrences(svg, "<g class=\"cluster faulty\""), 1u);
  EXPECT_NE(svg.find("<title>2 stations (zoom in to see them)</title>"), std::string::npos);
  // Every faulty link shows; the mutual one lies inside the marker.
  EXPECT_EQ(LinksOf(svg), (Classes{
                              {"QQ1AA QQ1CC", "link one-sided lt1 lt3"},
                              {"QQ1AA QQ1DD", "link mistyped lt1 lt2"},
                              {"QQ1AA QQ9ZZ", "link no-entry-link lt1"},
                              {"QQ1EE QQ1AA", "link one-sided lt1"},
                          }));
  // Only the one-sided links carry the arrow.
  EXPECT_EQ(Occurrences(svg, "marker-end="), 2u);
  // Hover texts: the station's fields and the link's distance, in the
  // opening view; the script makes them from its data, where a comment's
  // markup stays escaped.
  EXPECT_NE(svg.find("<title>QQ1AA → QQ1CC\nQQ1AA: no mark\none-sided: QQ1CC does not link back\n111 km</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>QQ1AA – QQ1DD\nQQ1AA: mark $, QQ1DD: mark @\nmutual, but with different marks\n"),
            std::string::npos);
  EXPECT_NE(svg.find(R"("Hill \u0026 \u003ctop\u003e)"
                     "\x7f"),
            std::string::npos);
  EXPECT_NE(svg.find("<script>"), std::string::npos);
}

// The static picture: the same map as the page's opening view, the side
// panel's stations as SVG, no script and no HTML.
TEST(VelmapPicture, AnSvgNameGivesAStaticPictureOfTheOpeningView) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  const RunResult run = RunVelmap(dir, {"map.txt", "map.SVG"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, kNetworkSummary + "map.SVG\n");
  const RunResult lint = RunTool(RequiredTool("xmllint"), {"--noout", "map.SVG"}, dir);
  EXPECT_EQ(lint.ExitCode, 0) << lint.Err;
  const std::string svg = ReadFileBytes(dir / "map.SVG").value_or("");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << svg.substr(0, 80);
  EXPECT_EQ(StationsOf(svg), (Classes{
                                 {"st-QQ1CC", "station t3"},
                                 {"st-QQ1DD", "station t2"},
                                 {"st-QQ1EE", "station unplaced t1"},
                                 {"st-QQ9ZZ", "station unplaced no-entry"},
                             }));
  EXPECT_EQ(LinksOf(svg).size(), 4u);
  for (const char* part : {"<script", "<foreignObject", "xhtml", "velmap-data"})
    EXPECT_EQ(svg.find(part), std::string::npos) << part;
  EXPECT_NE(svg.find(">Base map: Natural Earth</text>"), std::string::npos);
}

// A static picture of 100,000 stations is read whole by libxml2, which
// refuses a text node of more than 10 MB, and drawn by librsvg.
TEST(VelmapPicture, AStaticPictureOfAHundredThousandStationsIsReadByXmllintAndRsvg) {
  ScratchDir dir;
  ASSERT_EQ(RunTool(kMakeMapFile, {"100000", "map.txt"}, dir).ExitCode, 0);
  const RunResult run = RunVelmap(dir, {"map.txt", "map.svg"});
  ASSERT_LE(run.ExitCode, 1) << run.Err;
  const RunResult lint = RunTool(RequiredTool("xmllint"), {"--noout", "map.svg"}, dir);
  EXPECT_EQ(lint.ExitCode, 0) << lint.Err.substr(0, 1000);
  const RunResult render = RunTool(RequiredTool("rsvg-convert"), {"map.svg", "-o", "map.png"}, dir);
  EXPECT_EQ(render.ExitCode, 0) << render.Err.substr(0, 1000);
  EXPECT_EQ(PngSize(ReadFileBytes(dir / "map.png").value_or("")),
            DeclaredSize(ReadFileBytes(dir / "map.svg").value_or("")));
}

// A station whose line was skipped as faulty has a line to mend, not one to
// add: its link, its hover text and its note in the side panel say so.
TEST(VelmapPicture, ALinkToASkippedLineIsNoLinkToAStationWithoutALine) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt",
                 "QQ1AA,JO31AA,1, , ,(QQ2BB%,QQ9ZZ),x\r\nQQ2BB,JO31CDX,1, , ,(QQ1AA%),faulty locator\r\n");
  const RunResult run = RunVelmap(dir, {"map.txt", "map.svg"});
  EXPECT_EQ(run.Err, "map.txt:2: Locator too long\n");
  const std::string svg = ReadFileBytes(dir / "map.svg").value_or("");
  EXPECT_EQ(LinksOf(svg), (Classes{
                              {"QQ1AA QQ2BB", "link faulty-line-link lt1"},
                              {"QQ1AA QQ9ZZ", "link no-entry-link lt1"},
                          }));
  EXPECT_NE(svg.find("<title>QQ2BB\nline 2 left out: Locator too long</title>"), std::string::npos);
  EXPECT_NE(svg.find("QQ1AA → QQ2BB\nQQ1AA: mark %\nQQ2BB's line 2 left out: Locator too long\n"), std::string::npos);
  EXPECT_NE(svg.find(">QQ2BB  line 2 faulty</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>QQ9ZZ\nno entry: named in link lists only</title>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"link-sample faulty-line-link\""), std::string::npos);  // its own legend entry
}

// A link from Auckland to Tonga goes the short way, across the antimeridian.
// The map leaves out the widest gap between the stations' longitudes, so
// with a station in Germany the link lies inside the map as one short line;
// where a link runs over the left-out gap (Germany to Auckland, with Mexico
// making the gap east of Germany the widest), that link is drawn the short
// way twice: from each end out of its side of the map.
struct ShortWayCase {
  std::string Name;
  std::string Map;
  std::string Ends;
  std::size_t Lines;
  double LeastWidth, MostWidth;  // of the lines together, in pixels
};

class VelmapShortWay : public testing::TestWithParam<ShortWayCase> {};

TEST_P(VelmapShortWay, ALinkAcrossTheAntimeridianGoesTheShortWay) {
  const ShortWayCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", c.Map);
  ASSERT_EQ(RunVelmap(dir, {"map.txt", "map.svg"}).ExitCode, 0);
  const std::string svg = ReadFileBytes(dir / "map.svg").value_or("");
  std::vector<double> widths;
  const std::string start = "<line class=\"link mutual";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    if (Attribute(svg, at, "data-ends") != c.Ends) continue;
    widths.push_back(
        std::abs(std::atof(Attribute(svg, at, "x2").c_str()) - std::atof(Attribute(svg, at, "x1").c_str())));
  }
  ASSERT_EQ(widths.size(), c.Lines);
  double width = 0;
  for (const double w : widths) width += w;
  EXPECT_GT(width, c.LeastWidth);
  EXPECT_LT(width, c.MostWidth);
}

// The squares of Auckland and Tonga lie some 12 degrees apart, on a map
// some 240 degrees wide (4 pixels a degree); Germany and Auckland 168
// degrees the short way and 192 the long way, on a map some 220 degrees
// wide (4.3 pixels a degree).
INSTANTIATE_TEST_SUITE_P(
    Links, VelmapShortWay,
    testing::Values(ShortWayCase{"InsideTheMap",
                                 "QQ1AA,RF73AA,1, , ,(QQ2BB),Auckland\r\nQQ2BB,AH38AA,1, , ,(QQ1AA),Tonga\r\n"
                                 "QQ3CC,JO31AA,1, , ,(),far away\r\n",
                                 "QQ1AA QQ2BB", 1, 20, 60},
                    ShortWayCase{"OverTheLeftOutGap",
                                 "QQ1AA,RF73AA,1, , ,(QQ2BB,QQ3CC),Auckland\r\nQQ2BB,AH38AA,1, , ,(QQ1AA),Tonga\r\n"
                                 "QQ3CC,JO31AA,1, , ,(QQ1AA),Germany\r\nQQ4DD,EK09AA,1, , ,(),Mexico\r\n",
                                 "QQ1AA QQ3CC", 2, 2 * 160 * 4.3, 2 * 176 * 4.3}),
    [](const testing::TestParamInfo<ShortWayCase>& info) { return info.param.Name; });

// The skipped lines are listed with velcheck's messages, the map file's
// characters among them escaped: the page lists every fault, the static
// picture as many as the layout has rows for.
TEST(VelmapPicture, ListsTheSkippedLinesAmongTheFaults) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork + "QQ2AA,JO31AAXX,1, , ,(),\r\nQ\x01<&,JO31AA,1, , ,(),\r\n");
  ASSERT_EQ(RunVelmap(dir, {"map.txt"}).ExitCode, 1);
  const std::string page = ReadFileBytes(dir / "map.html").value_or("");
  EXPECT_NE(page.find("Faults: 2 lines skipped, 4 faulty links"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"skipped\">line 6: Locator too long</div>"), std::string::npos);
  EXPECT_EQ(Occurrences(page, "<div class=\"skipped\">line 7: "), 1u);
  EXPECT_EQ(Occurrences(page, "<button type=\"button\" class=\"fault\""), 4u);

  ASSERT_EQ(RunVelmap(dir, {"map.txt", "map.svg"}).ExitCode, 1);
  const std::string svg = ReadFileBytes(dir / "map.svg").value_or("");
  const RunResult lint = RunTool(RequiredTool("xmllint"), {"--noout", "map.svg"}, dir);
  EXPECT_EQ(lint.ExitCode, 0) << lint.Err;
  EXPECT_NE(svg.find(">Faults: 2 lines skipped, 4 faulty links</text>"), std::string::npos);
  EXPECT_NE(svg.find(">line 6: Locator too long</text>"), std::string::npos);
  EXPECT_EQ(Occurrences(svg, "<text class=\"fault\""), 4u);
}

TEST(VelmapPicture, RendersToAPngOfTheDeclaredSize) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  ASSERT_EQ(RunVelmap(dir, {"map.txt", "net.svg"}).ExitCode, 0);
  const std::pair<int, int> declared = DeclaredSize(ReadFileBytes(dir / "net.svg").value_or(""));
  EXPECT_GT(declared.first, 900);
  EXPECT_GT(declared.second, 400);

  const RunResult render = RunTool(RequiredTool("rsvg-convert"), {"net.svg", "-o", "net.png"}, dir);
  EXPECT_EQ(render.ExitCode, 0) << render.Err;
  EXPECT_EQ(render.Err, "");
  EXPECT_EQ(PngSize(ReadFileBytes(dir / "net.png").value_or("")), declared);
}

TEST(VelmapPicture, ADotNameGivesAGraphvizGraphOfTheSameNetwork) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  const RunResult run = RunVelmap(dir, {"-o", "net.dot", "map.txt"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, kNetworkSummary + "net.dot\n");
  const std::string dot = ReadFileBytes(dir / "net.dot").value_or("");
  EXPECT_TRUE(dot.starts_with("graph network {\n"));
  EXPECT_TRUE(dot.ends_with("}\n"));

  Classes nodes, edges;
  for (const std::string& statement : GraphStatements(dot)) {
    const std::size_t attributes = statement.find(" [");
    ASSERT_NE(attributes, std::string::npos) << statement;
    const std::string subject = statement.substr(0, attributes);
    if (subject.find(" -- ") != std::string::npos) {
      edges.emplace(subject, statement.substr(attributes + 2, statement.find(", tooltip=") - attributes - 2));
    } else {
      EXPECT_NE(statement.find("xlabel=" + subject + ", pos=\""), std::string::npos) << statement;
      EXPECT_NE(statement.find("!\", fillcolor="), std::string::npos) << statement;
      nodes.emplace(subject, "");
    }
  }
  EXPECT_EQ(nodes.size(), 6u);
  EXPECT_EQ(edges, (Classes{
                       {"\"QQ1AA\" -- \"QQ1BB\"", "style=solid"},
                       {"\"QQ1AA\" -- \"QQ1CC\"", "style=dashed, color=red, dir=forward"},
                       {"\"QQ1AA\" -- \"QQ1DD\"", "style=solid, color=orange, penwidth=2"},
                       {"\"QQ1AA\" -- \"QQ9ZZ\"", "style=dotted, color=gray"},
                       {"\"QQ1EE\" -- \"QQ1AA\"", "style=dashed, color=red, dir=forward"},
                   }));

  const RunResult parse = RunTool(RequiredTool("dot"), {"-n", "-Tplain", "net.dot"}, dir);
  EXPECT_EQ(parse.ExitCode, 0) << parse.Err;
}

// The frequency and the radius as the line writes them, which the record
// rounds to its units, in the page (its titles and the script's data), the
// static picture and the graph's tooltips.
TEST(VelmapPicture, EveryPictureShowsTheNumbersAsWritten) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", "QQ1AA,JO31AA,1,145.2875,12.5,(),\r\n");
  const struct {
    const char* Name;
    std::vector<std::string> Written;
  } cases[] = {
      {"map.html",
       {"<title>QQ1AA\nlocator JO31AA\ntype 1\n145.2875 MHz\nradius 12.5 km\nline 1</title>",
        "\"freq\":\"145.2875\x7f\"", "\"radius\":\"12.5\x7f\""}},
      {"map.svg", {"<title>QQ1AA\nlocator JO31AA\ntype 1\n145.2875 MHz\nradius 12.5 km\nline 1</title>"}},
      {"map.dot", {"tooltip=\"QQ1AA\\nlocator JO31AA\\ntype 1\\n145.2875 MHz\\nradius 12.5 km\\nline 1\""}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunVelmap(dir, {"map.txt", c.Name}).ExitCode, 0) << c.Name;
    const std::string picture = ReadFileBytes(dir / c.Name).value_or("");
    for (const std::string& written : c.Written) EXPECT_NE(picture.find(written), std::string::npos) << c.Name;
    EXPECT_EQ(picture.find("145.287 "), std::string::npos) << c.Name;
  }
}

// A link to a station whose line was left out as faulty is not a missing line.
TEST(VelmapPicture, ADotGraphTellsAStationWhoseLineWasSkippedApart) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", "QQ1AA,JO31AA,1, , ,(QQ8YY,QQ9ZZ),\r\nQQ9ZZ,JO31AAA,1, , ,(QQ1AA),\r\n");
  ASSERT_EQ(RunVelmap(dir, {"-o", "net.dot", "map.txt"}).ExitCode, 1);
  Classes styles;
  for (const std::string& statement : GraphStatements(ReadFileBytes(dir / "net.dot").value_or(""))) {
    const std::size_t attributes = statement.find(" [");
    const std::size_t fill = statement.find("fillcolor=");
    const std::size_t style = fill != std::string::npos ? fill : attributes + 2;
    styles.emplace(statement.substr(0, attributes), statement.substr(style, statement.find(", tooltip=") - style));
  }
  EXPECT_EQ(styles, (Classes{
                        {"\"QQ1AA\"", "fillcolor=\"#1f5fbf\""},
                        {"\"QQ8YY\"", "fillcolor=white"},
                        {"\"QQ9ZZ\"", "fillcolor=\"#c2185b\""},
                        {"\"QQ1AA\" -- \"QQ8YY\"", "style=dotted, color=gray"},
                        {"\"QQ1AA\" -- \"QQ9ZZ\"", "style=dotted, color=\"#c2185b\", penwidth=2"},
                    }));
}

struct OutcomeCase {
  const char* Name;
  std::string MapFile;
  std::vector<std::string> Args;
  int ExitCode;
  std::string Out;
  std::string Err;
  bool PictureWritten;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.Name; }

class VelmapOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(VelmapOutcome, ExitStatusSummaryAndErrorLines) {
  const OutcomeCase& c = GetParam();
  ScratchDir dir;
  std::filesystem::create_directory(dir / "folder.svg");
  std::filesystem::create_directory(dir / "maps");
  if (!c.MapFile.empty()) WriteFileBytes(dir / "map.txt", c.MapFile);
  const RunResult run = RunVelmap(dir, c.Args);
  EXPECT_EQ(run.ExitCode, c.ExitCode);
  EXPECT_EQ(run.Out, c.Out);
  EXPECT_EQ(run.Err, c.Err);
  const std::string expectedFiles = std::string("folder.svg/\n") + (c.PictureWritten ? "map.html\n" : "") +
                                    (c.MapFile.empty() ? "" : "map.txt\n") + "maps/\n";
  EXPECT_EQ(ListFolder(dir.Path()), expectedFiles);
}

const std::string kTryHelp = "Try 'velmap --help' for more information.\n";
const std::string kHeader = "Map of the north\r\n-----\r\n";
const std::string kSound = "QQ1AA,JO31AA,1, , ,(QQ1BB),\r\nQQ1BB,JO31AB,1, , ,(QQ1AA),\r\n";
const std::string kSoundSummary =
    "2 stations drawn, 0 not placed, 1 link drawn (0 one-sided, 0 mistyped), 0 lines skipped: map.html\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, VelmapOutcome,
    testing::Values(
        OutcomeCase{
            "sound",
            "QQ1AA,JO31AA,1, , ,(QQ1BB),\r\nQQ1BB,JO31AB,1, , ,(QQ1AA),\r\n",
            {"map.txt"},
            0,
            "2 stations drawn, 0 not placed, 1 link drawn (0 one-sided, 0 mistyped), 0 lines skipped: map.html\n",
            "",
            true},
        OutcomeCase{
            "faulty",
            "Map of the north\r\nQQ1AA,JO31AA,1, , ,(QQ1BB),\r\nQQ1BB,JO31ABC,1, , ,(QQ1AA),\r\n"
            "QQ1BB,JO31AB,9, , ,(),\r\n",
            {"map.txt"},
            1,
            "1 station drawn, 1 not placed, 1 link drawn (0 one-sided, 0 mistyped), 3 lines skipped: map.html\n",
            "map.txt:1: ',' missing\nmap.txt:3: Locator too long\nmap.txt:4: QQ1BB: double entry\n"
            "map.txt:4: Wrong type value 9\n",
            true},
        OutcomeCase{
            "empty",
            "\x1a",
            {"map.txt"},
            0,
            "0 stations drawn, 0 not placed, 0 links drawn (0 one-sided, 0 mistyped), 0 lines skipped: map.html\n",
            "",
            true},
        // A header block: neither read as stations nor reported, and no
        // reason for status 1.
        OutcomeCase{"header lines", kHeader + kSound, {"--header", "2", "map.txt"}, 0, kSoundSummary, "", true},
        OutcomeCase{
            "header up to a word", kHeader + kSound, {"--header-word", "-----", "map.txt"}, 0, kSoundSummary, "", true},
        OutcomeCase{"a header of no lines",
                    kHeader + kSound,
                    {"--header=0", "map.txt"},
                    1,
                    "2 stations drawn, 0 not placed, 1 link drawn (0 one-sided, 0 mistyped), 2 lines skipped: "
                    "map.html\n",
                    "map.txt:1: ',' missing\nmap.txt:2: ',' missing\n",
                    true},
        OutcomeCase{"a faulty line behind the header",
                    kHeader + kSound + "QQ1CC,JO31ABC,1, , ,(),\r\n",
                    {"--header", "2", "map.txt"},
                    1,
                    "2 stations drawn, 0 not placed, 1 link drawn (0 one-sided, 0 mistyped), 1 line skipped: "
                    "map.html\n",
                    "map.txt:5: Locator too long\n",
                    true},
        OutcomeCase{"a header word in no line",
                    kSound,
                    {"--header-word", "-----", "map.txt"},
                    0,
                    "0 stations drawn, 0 not placed, 0 links drawn (0 one-sided, 0 mistyped), 0 lines skipped: "
                    "map.html\n",
                    "velmap: no line holds the header word \"-----\": every line is taken as the header\n",
                    true},
        OutcomeCase{"two header settings",
                    kSound,
                    {"--header", "2", "--header-word", "x", "map.txt"},
                    2,
                    "",
                    "velmap: --header and --header-word exclude each other\n" + kTryHelp,
                    false},
        OutcomeCase{"missing",
                    "",
                    {"map.txt"},
                    2,
                    "",
                    "velmap: cannot read the map file map.txt: No such file or directory\n",
                    false},
        OutcomeCase{
            "map is a folder", "", {"maps"}, 2, "", "velmap: cannot read the map file maps: Is a directory\n", false},
        OutcomeCase{"picture in a missing folder",
                    kNetwork,
                    {"map.txt", "none/map.svg"},
                    2,
                    "",
                    "velmap: cannot write the picture none/map.svg: No such file or directory\n",
                    false},
        OutcomeCase{"picture is a folder",
                    kNetwork,
                    {"map.txt", "folder.svg"},
                    2,
                    "",
                    "velmap: cannot write the picture folder.svg: Is a directory\n",
                    false},
        OutcomeCase{"picture is the map file",
                    kNetwork,
                    {"MAP.TXT", "./map.txt"},
                    2,
                    "",
                    "velmap: the picture ./map.txt would replace the map file MAP.TXT\n",
                    false},
        OutcomeCase{"no map file", "", {}, 2, "", "velmap: no map file given\n" + kTryHelp, false},
        // A line quoted from the map file cannot drive the terminal: an
        // escape sequence that would set the window's title, a bare LF.
        OutcomeCase{
            "control characters in a quoted line",
            "Q\x1b]0;owned\x07,JO31AB,1, , ,(),b\r\nQQ1AA\nfake,JO31AA,1, , ,(),a\r\n",
            {"map.txt"},
            1,
            "0 stations drawn, 0 not placed, 0 links drawn (0 one-sided, 0 mistyped), 2 lines skipped: map.html\n",
            "map.txt:1: Invalid callsign Q\\x1b]0;OWNED\\x07\nmap.txt:2: Invalid callsign QQ1AA\\x0aFAKE\n",
            true},
        OutcomeCase{"unknown option",
                    kNetwork,
                    {"--colour", "map.txt"},
                    2,
                    "",
                    "velmap: unknown option --colour\n" + kTryHelp,
                    false},
        OutcomeCase{"version", "", {"--version"}, 0, "velmap (velmark-tools) 1.0.0\n", "", false}));

TEST(VelmapRun, HelpNamesTheFormsOfTheCommandLine) {
  ScratchDir dir;
  const RunResult run = RunVelmap(dir, {"--help"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_TRUE(
      run.Out.starts_with("Usage: velmap [--header N | --header-word WORD] MAPFILE [PICTURE]\n"
                          "       velmap [--header N | --header-word WORD] -o PICTURE MAPFILE\n"))
      << run.Out;
  EXPECT_NE(run.Out.find("--version"), std::string::npos);
}

// A standard output that takes nothing ends the run with 2 and the
// system's words.
TEST(VelmapRun, AFailedStandardOutputEndsWithItsReason) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  for (const TestSupport::FailingOutput& output : TestSupport::kFailingOutputs) {
    const RunResult run = RunVelmap(dir, {"map.txt"}, output.Setup);
    EXPECT_EQ(run.ExitCode, 2) << output.Name;
    EXPECT_TRUE(run.Err.ends_with(std::string("velmap: cannot write standard output: ") + output.Reason + "\n"))
        << output.Name << ": " << run.Err;
  }
}

// A picture named /dev/stdout goes through standard output, whatever that
// is open on: a pipe takes it, and a log that it is appended to keeps what
// it held and stays the same file. The summary goes to standard error then.
TEST(VelmapRun, APictureOnStandardOutputIsWrittenThrough) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  ASSERT_EQ(RunVelmap(dir, {"map.txt"}).ExitCode, 0);
  const std::string picture = ReadFileBytes(dir / "map.html").value_or("");
  std::filesystem::remove(dir / "map.html");
  WriteFileBytes(dir / "log", "earlier\n");
  struct stat before {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &before), 0);
  struct Case {
    const char* Name;
    void (*Setup)();
    std::string Out;
    std::string Log;
  };
  const Case cases[] = {
      {"a pipe", nullptr, picture, "earlier\n"},
      {"a log appended to", [] { ::dup2(::open("log", O_WRONLY | O_APPEND), STDOUT_FILENO); }, "",
       "earlier\n" + picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const RunResult run = RunVelmap(dir, {"-o", "/dev/stdout", "map.txt"}, c.Setup);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, kNetworkSummary + "/dev/stdout\n");
    // Compared whole, shown by size: a picture is long.
    EXPECT_TRUE(run.Out == c.Out) << run.Out.size() << " bytes on standard output, not " << c.Out.size();
    const std::string log = ReadFileBytes(dir / "log").value_or("");
    EXPECT_TRUE(log == c.Log) << log.size() << " bytes in the log, not " << c.Log.size();
  }
  struct stat after {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ListFolder(dir.Path()), "log\nmap.txt\n");
}

// A write that fails halfway (a full disk) ends the run with a message and
// status 2; the picture of an earlier run stays as it was and nothing else
// is left behind.
TEST(VelmapRun, AFailedWriteLeavesNoPartialPicture) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  WriteFileBytes(dir / "map.html", "the earlier picture");
  const RunResult run = RunVelmap(dir, {"map.txt"}, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &size);
  });
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "velmap: cannot write the picture map.html: File too large\n");
  EXPECT_EQ(ReadFileBytes(dir / "map.html"), "the earlier picture");
  EXPECT_EQ(ListFolder(dir.Path()), "map.html\nmap.txt\n");
}

}  // namespace
