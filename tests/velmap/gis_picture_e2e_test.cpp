// Whole runs of the built velmap that write GeoJSON and KML, read back by the
// GIS reader ogrinfo (layers, feature counts, geometry types, a square's
// centre), by node's strict UTF-8 and JSON parsers and by xmllint; faulty
// lines, exit status and a failed write as for the SVG picture.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "velmap_runs.hpp"

namespace {

using test_support::ListFolder;
using test_support::ReadFileBytes;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::WriteFileBytes;
using namespace velmap_runs;

// A station's callsign, or a link's two ends, to its layer and geometry type.
using Geometries = std::map<std::string, std::string>;

// ogrinfo's listing of features: for each, the fields callsign or from and
// to, its layer, and the first word of its geometry ("none" without one).
Geometries GeometriesOf(const std::string& listing) {
  Geometries found;
  std::string layer, name, from, geometry;
  const auto finish = [&] {
    if (layer.empty()) return;
    EXPECT_TRUE(found.emplace(name, layer + ": " + (geometry.empty() ? "none" : geometry)).second) << name;
    name.clear(), from.clear(), geometry.clear();
  };
  std::stringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("OGRFeature(")) {
      finish();
      layer = line.substr(11, line.find(')') - 11);
    } else if (line.starts_with("  callsign (String) = ")) {
      name = line.substr(22);
    } else if (line.starts_with("  from (String) = ")) {
      from = line.substr(18);
    } else if (line.starts_with("  to (String) = ")) {
      name = from;
      name += '-';
      name += line.substr(16);
    } else if (line.starts_with("  ") && line.size() > 2 && std::isupper(static_cast<unsigned char>(line[2])) &&
               line.find(" = ") == std::string::npos) {
      geometry = line.substr(2, line.find(' ', 2) - 2);
    }
  }
  finish();
  return found;
}

// The longitude and latitude of the first "POINT (x y)" of a listing.
std::pair<double, double> FirstPoint(const std::string& listing) {
  const std::size_t at = listing.find("POINT (");
  if (at == std::string::npos) return {NAN, NAN};
  char* end = nullptr;
  const double longitude = std::strtod(listing.c_str() + at + 7, &end);
  return {longitude, std::strtod(end, nullptr)};
}

struct GisCase {
  const char* picture;
  std::string stationLayer, linkLayer;
  std::vector<std::string> summaries;  // of ogrinfo -so, each layer's name, geometry and count
  std::string checker;                 // a stricter reader of the format
  std::vector<std::string> checkerArgs;
};

void PrintTo(const GisCase& c, std::ostream* os) { *os << c.picture; }

class VelmapGisPicture : public testing::TestWithParam<GisCase> {};

TEST_P(VelmapGisPicture, OpensInAGisReaderWithEveryStationAndLink) {
  const GisCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  const RunResult run = RunVelmap(dir, {"map.txt", c.picture});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kNetworkSummary + c.picture + "\n");

  const RunResult strict = RunTool(RequiredTool(c.checker), c.checkerArgs, dir);
  EXPECT_EQ(strict.exit_code, 0) << strict.err;

  const std::filesystem::path ogrinfo = RequiredTool("ogrinfo");
  const RunResult summary = RunTool(ogrinfo, {"-ro", "-al", "-so", c.picture}, dir);
  EXPECT_EQ(summary.exit_code, 0) << summary.err;
  for (const std::string& layer : c.summaries) EXPECT_NE(summary.out.find(layer), std::string::npos) << summary.out;

  const RunResult listing = RunTool(ogrinfo, {"-ro", "-al", "-q", c.picture}, dir);
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  const std::string& s = c.stationLayer;
  const std::string& l = c.linkLayer;
  EXPECT_EQ(GeometriesOf(listing.out), (Geometries{
                                           {"QQ1AA", s + ": POINT"},
                                           {"QQ1BB", s + ": POINT"},
                                           {"QQ1CC", s + ": POINT"},
                                           {"QQ1DD", s + ": POINT"},
                                           {"QQ1EE", s + ": none"},
                                           {"QQ9ZZ", s + ": none"},
                                           {"QQ1AA-QQ1BB", l + ": LINESTRING"},
                                           {"QQ1AA-QQ1CC", l + ": LINESTRING"},
                                           {"QQ1AA-QQ1DD", l + ": LINESTRING"},
                                           {"QQ1AA-QQ9ZZ", l + ": none"},
                                           {"QQ1EE-QQ1AA", l + ": none"},
                                       }));

  // JO31AA: field J-O (9, 14), square 3-1, subsquare A-A, 5 by 2.5 minutes.
  const RunResult station =
      RunTool(ogrinfo, {"-ro", "-q", c.picture, c.stationLayer, "-where", "callsign='QQ1AA'"}, dir);
  const auto [longitude, latitude] = FirstPoint(station.out);
  EXPECT_NEAR(longitude, -180 + 9 * 20 + 3 * 2 + 2.5 / 60, 1e-6) << station.out;
  EXPECT_NEAR(latitude, -90 + 14 * 10 + 1 + 1.25 / 60, 1e-6) << station.out;
}

// Decodes the file as UTF-8, refusing any bad byte, and parses it as JSON.
const char* const kStrictJson =
    "const text = new TextDecoder('utf-8', {fatal: true}).decode(require('fs').readFileSync(process.argv[1]));"
    "if (JSON.parse(text).type !== 'FeatureCollection') process.exit(3);";

INSTANTIATE_TEST_SUITE_P(
    Formats, VelmapGisPicture,
    testing::Values(
        GisCase{"net.geojson", "net", "net", {"Layer name: net\nGeometry: Unknown (any)\nFeature Count: 11\n"},
                "node", {"-e", kStrictJson, "net.geojson"}},
        GisCase{"net.kml", "Stations", "Links",
                {"Layer name: Stations\nGeometry: Unknown (any)\nFeature Count: 6\n",
                 "Layer name: Links\nGeometry: Unknown (any)\nFeature Count: 5\n"},
                "xmllint", {"--noout", "net.kml"}}));

// A comment of code-page text with what JSON, XML and DOT reserve, a control
// code and a backslash at its end, read back by each format's real reader.
struct TextCase {
  const char* picture;
  std::string reader;
  std::vector<std::string> readerArgs;
  std::string readerOut;  // the comment as the reader gives it, where it gives it
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.picture; }

class VelmapPictureTexts : public testing::TestWithParam<TextCase> {};

TEST_P(VelmapPictureTexts, ComeThroughTheFormatsRealReaderIntact) {
  const TextCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", "QQ1AA,JO31AA,1, , ,(),\"quoted\" <b> & ]]> K\x94ln \x01 C:\\\r\n");
  ASSERT_EQ(RunVelmap(dir, {"map.txt", c.picture}).exit_code, 0);
  const RunResult read = RunTool(RequiredTool(c.reader), c.readerArgs, dir);
  EXPECT_EQ(read.exit_code, 0);
  EXPECT_EQ(read.err, "");  // a warning fails too: Graphviz only warns of bad UTF-8
  EXPECT_EQ(read.out, c.readerOut);
}

const std::string kComment = "\"quoted\" <b> & ]]> K\xC3\xB6ln \xE2\x98\xBA C:\\";

INSTANTIATE_TEST_SUITE_P(
    Formats, VelmapPictureTexts,
    testing::Values(
        TextCase{"net.geojson", "node",
                 {"-e",
                  "const text = new TextDecoder('utf-8', {fatal: true}).decode(require('fs').readFileSync("
                  "process.argv[1]));"
                  "process.stdout.write(JSON.parse(text).features[0].properties.comment);",
                  "net.geojson"},
                 kComment},
        TextCase{"net.kml", "xmllint",
                 {"--xpath", "string(//*[local-name()='SimpleData'][@name='comment'])", "net.kml"}, kComment + "\n"},
        TextCase{"net.dot", "dot", {"-Tplain", "-o", "/dev/null", "net.dot"}, ""}));

class VelmapGisRun : public testing::TestWithParam<const char*> {};

TEST_P(VelmapGisRun, FaultyLinesAreSkippedAndReportedAsForTheSvg) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt",
                 "Map of the north\r\nQQ1AA,JO31AA,1, , ,(QQ1BB),\r\nQQ1BB,JO31ABC,1, , ,(QQ1AA),\r\n");
  const std::string picture = GetParam();
  const RunResult run = RunVelmap(dir, {"-o", picture, "map.txt"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "map.txt:1: ',' missing\nmap.txt:3: Locator too long\n");
  EXPECT_EQ(run.out,
            "1 station drawn, 1 not placed, 1 link drawn (0 one-sided, 0 mistyped), 2 lines skipped: " + picture + "\n");
  EXPECT_EQ(ListFolder(dir.path()), picture + "\nmap.txt\n");
}

// The picture is written piece by piece: a write that fails after some of
// them (a full disk) still leaves the earlier picture as it was.
TEST_P(VelmapGisRun, AFailedWriteLeavesNoPartialPicture) {
  ScratchDir dir;
  std::string map;
  for (int i = 10000; i < 12000; ++i) {
    map += 'Q';
    map += std::to_string(i);
    map += ",JO31AA,1, , ,(),a comment\r\n";
  }
  WriteFileBytes(dir / "map.txt", map);
  const std::string picture = GetParam();
  WriteFileBytes(dir / picture, "the earlier picture");
  const RunResult run = RunVelmap(dir, {"map.txt", picture}, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{200'000, 200'000};
    ::setrlimit(RLIMIT_FSIZE, &size);
  });
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "velmap: cannot write the picture " + picture + ": a write failed\n");
  EXPECT_EQ(ReadFileBytes(dir / picture), "the earlier picture");
  EXPECT_EQ(ListFolder(dir.path()), picture + "\nmap.txt\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, VelmapGisRun, testing::Values("map.geojson", "map.kml"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(4);
                         });

}  // namespace
