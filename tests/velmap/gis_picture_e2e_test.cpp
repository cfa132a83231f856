// Whole runs of the built velmap that write GeoJSON, KML and GeoPackages,
// read back by the GIS reader ogrinfo (layers, feature counts, geometry and
// field types, a square's centre, the numbers as written, a link over the
// antimeridian), by node's strict UTF-8 and JSON parsers and by xmllint,
// and turned into Shapefiles by ogr2ogr; faulty lines, exit status and a
// failed write as for the SVG picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "system_calls.hpp"
#include "velmap_runs.hpp"

namespace {

using TestSupport::ListFolder;
using TestSupport::ReadFileBytes;
using TestSupport::RunResult;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;
using namespace VelmapRuns;

const std::filesystem::path kFaultDriver = FAULT_DRIVER_PATH;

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
  const char* Picture;
  std::string StationLayer, LinkLayer;
  std::string LineGeometry;            // of a link between placed stations
  std::vector<std::string> Summaries;  // of ogrinfo -so, each layer's name, geometry and count
  std::string Checker;                 // a stricter reader of the format, where there is one
  std::vector<std::string> CheckerArgs;
};

void PrintTo(const GisCase& c, std::ostream* os) { *os << c.Picture; }

class VelmapGisPicture : public testing::TestWithParam<GisCase> {};

TEST_P(VelmapGisPicture, OpensInAGisReaderWithEveryStationAndLink) {
  const GisCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  const RunResult run = RunVelmap(dir, {"map.txt", c.Picture});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, kNetworkSummary + c.Picture + "\n");

  if (!c.Checker.empty()) {
    const RunResult strict = RunTool(RequiredTool(c.Checker), c.CheckerArgs, dir);
    EXPECT_EQ(strict.ExitCode, 0) << strict.Err;
  }

  const std::filesystem::path ogrinfo = RequiredTool("ogrinfo");
  const RunResult summary = RunTool(ogrinfo, {"-ro", "-al", "-so", c.Picture}, dir);
  EXPECT_EQ(summary.ExitCode, 0) << summary.Err;
  for (const std::string& layer : c.Summaries) EXPECT_NE(summary.Out.find(layer), std::string::npos) << summary.Out;

  const RunResult listing = RunTool(ogrinfo, {"-ro", "-al", "-q", c.Picture}, dir);
  EXPECT_EQ(listing.ExitCode, 0) << listing.Err;
  const std::string& s = c.StationLayer;
  const std::string& l = c.LinkLayer;
  EXPECT_EQ(GeometriesOf(listing.Out), (Geometries{
                                           {"QQ1AA", s + ": POINT"},
                                           {"QQ1BB", s + ": POINT"},
                                           {"QQ1CC", s + ": POINT"},
                                           {"QQ1DD", s + ": POINT"},
                                           {"QQ1EE", s + ": none"},
                                           {"QQ9ZZ", s + ": none"},
                                           {"QQ1AA-QQ1BB", l + ": " + c.LineGeometry},
                                           {"QQ1AA-QQ1CC", l + ": " + c.LineGeometry},
                                           {"QQ1AA-QQ1DD", l + ": " + c.LineGeometry},
                                           {"QQ1AA-QQ9ZZ", l + ": none"},
                                           {"QQ1EE-QQ1AA", l + ": none"},
                                       }));

  // JO31AA: field J-O (9, 14), square 3-1, subsquare A-A, 5 by 2.5 minutes.
  const RunResult station =
      RunTool(ogrinfo, {"-ro", "-q", c.Picture, c.StationLayer, "-where", "callsign='QQ1AA'"}, dir);
  const auto [longitude, latitude] = FirstPoint(station.Out);
  EXPECT_NEAR(longitude, -180 + 9 * 20 + 3 * 2 + 2.5 / 60, 1e-6) << station.Out;
  EXPECT_NEAR(latitude, -90 + 14 * 10 + 1 + 1.25 / 60, 1e-6) << station.Out;
}

// The station fields of ogrinfo's summary, each with its type.
const char* const kTypedStationFields =
    "type: Integer (0.0)\nfrequency: Real (0.0)\nradius: Real (0.0)\ncomment: String (0.0)\nline: Integer (0.0)\n"
    "fault: String (0.0)\n";
const char* const kTypedDistance = "distance_km: Real (0.0)\n";

// Decodes the file as UTF-8, refusing any bad byte, and parses it as JSON.
const char* const kStrictJson =
    "const text = new TextDecoder('utf-8', {fatal: true}).decode(require('fs').readFileSync(process.argv[1]));"
    "if (JSON.parse(text).type !== 'FeatureCollection') process.exit(3);";

INSTANTIATE_TEST_SUITE_P(
    Formats, VelmapGisPicture,
    testing::Values(
        GisCase{"net.geojson",
                "net",
                "net",
                "LINESTRING",
                // GDAL types a JSON number by the values: the radii are whole.
                {"Layer name: net\nGeometry: Unknown (any)\nFeature Count: 11\n",
                 "type: Integer (0.0)\nfrequency: Real (0.0)\nradius: Integer (0.0)\ncomment: String (0.0)\n"
                 "line: Integer (0.0)\nfault: String (0.0)\n",
                 kTypedDistance},
                "node",
                {"-e", kStrictJson, "net.geojson"}},
        GisCase{"net.kml",
                "Stations",
                "Links",
                "LINESTRING",
                {"Layer name: Stations\nGeometry: Unknown (any)\nFeature Count: 6\n",
                 "Layer name: Links\nGeometry: Unknown (any)\nFeature Count: 5\n", kTypedStationFields, kTypedDistance},
                "xmllint",
                {"--noout", "net.kml"}},
        // Every link a multi-line, so that the one over the antimeridian fits the layer's type.
        GisCase{
            "net.gpkg",
            "stations",
            "links",
            "MULTILINESTRING",
            {"Layer name: stations\nGeometry: Point\nFeature Count: 6\n",
             "Layer name: links\nGeometry: Multi Line String\nFeature Count: 5\n", kTypedStationFields, kTypedDistance},
            "",
            {}}));

// A comment of code-page text with what JSON, XML and DOT reserve, a control
// code and a backslash at its end, read back by each format's real reader.
struct TextCase {
  const char* Picture;
  std::string Reader;
  std::vector<std::string> ReaderArgs;
  std::string ReaderOut;  // the comment as the reader gives it, where it gives it
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.Picture; }

class VelmapPictureTexts : public testing::TestWithParam<TextCase> {};

TEST_P(VelmapPictureTexts, ComeThroughTheFormatsRealReaderIntact) {
  const TextCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", "QQ1AA,JO31AA,1, , ,(),\"quoted\" <b> & ]]> K\x94ln \x01 C:\\\r\n");
  ASSERT_EQ(RunVelmap(dir, {"map.txt", c.Picture}).ExitCode, 0);
  const RunResult read = RunTool(RequiredTool(c.Reader), c.ReaderArgs, dir);
  EXPECT_EQ(read.ExitCode, 0);
  EXPECT_EQ(read.Err, "");  // a warning fails too: Graphviz only warns of bad UTF-8
  EXPECT_EQ(read.Out, c.ReaderOut);
}

const std::string kComment = "\"quoted\" <b> & ]]> K\xC3\xB6ln \xE2\x98\xBA C:\\";

INSTANTIATE_TEST_SUITE_P(
    Formats, VelmapPictureTexts,
    testing::Values(TextCase{"net.geojson",
                             "node",
                             {"-e",
                              "const text = new TextDecoder('utf-8', {fatal: true}).decode(require('fs').readFileSync("
                              "process.argv[1]));"
                              "process.stdout.write(JSON.parse(text).features[0].properties.comment);",
                              "net.geojson"},
                             kComment},
                    TextCase{"net.kml",
                             "xmllint",
                             {"--xpath", "string(//*[local-name()='SimpleData'][@name='comment'])", "net.kml"},
                             kComment + "\n"},
                    TextCase{"net.dot", "dot", {"-Tplain", "-o", "/dev/null", "net.dot"}, ""}));

// A network over the antimeridian (Auckland RF73 to Tonga AH38), numbers
// that the records round (145.2875 MHz, 12.5 km), and a link to a station
// whose line was left out as faulty.
const std::string kWorldNetwork =
    "QQ1AA,RF73AA,1,145.2875,12.5,(QQ1BB,QQ9ZZ),Auckland\r\n"
    "QQ1BB,AH38AA,2,+438.1E0,.5,(QQ1AA),Tonga\r\n"
    "QQ9ZZ,JO31AAA,1, , ,(QQ1AA),\r\n";

// ogrinfo's listing of the feature whose field `name` is `value`, as
// "field = value" lines and the geometry's text.
std::string FeatureListing(const std::string& picture, const std::string& layer, const std::string& where,
                           const ScratchDir& dir) {
  const RunResult listing = RunTool(RequiredTool("ogrinfo"), {"-ro", "-q", picture, layer, "-where", where}, dir);
  EXPECT_EQ(listing.ExitCode, 0) << listing.Err;
  return listing.Out;
}

// The longitudes of each part of the listing's MULTILINESTRING, in order.
std::vector<std::vector<double>> PartLongitudes(const std::string& listing) {
  std::vector<std::vector<double>> parts;
  const std::size_t start = listing.find("MULTILINESTRING ((");
  if (start == std::string::npos) return parts;
  const std::size_t end = listing.find("))", start);
  std::stringstream text(listing.substr(start + 18, end - start - 18));
  std::string part;
  while (std::getline(text, part, ')')) {
    std::vector<double>& longitudes = parts.emplace_back();
    std::stringstream points(part.substr(part.find_first_of("-0123456789")));
    std::string point;
    while (std::getline(points, point, ',')) longitudes.push_back(std::strtod(point.c_str(), nullptr));
  }
  return parts;
}

struct LayersCase {
  const char* Picture;
  std::string StationLayer, LinkLayer;
};

void PrintTo(const LayersCase& c, std::ostream* os) { *os << c.Picture; }

class VelmapWorldPicture : public testing::TestWithParam<LayersCase> {};

TEST_P(VelmapWorldPicture, KeepsTheFilesNumbersAndGoesTheShortWayOverTheAntimeridian) {
  const LayersCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kWorldNetwork);
  ASSERT_EQ(RunVelmap(dir, {"map.txt", c.Picture}).ExitCode, 1);

  const std::string auckland = FeatureListing(c.Picture, c.StationLayer, "callsign = 'QQ1AA'", dir);
  EXPECT_NE(auckland.find("frequency (Real) = 145.2875\n"), std::string::npos) << auckland;
  EXPECT_NE(auckland.find("radius (Real) = 12.5\n"), std::string::npos) << auckland;
  const std::string tonga = FeatureListing(c.Picture, c.StationLayer, "callsign = 'QQ1BB'", dir);
  EXPECT_NE(tonga.find("frequency (Real) = 438.1\n"), std::string::npos) << tonga;
  EXPECT_NE(tonga.find("radius (Real) = 0.5\n"), std::string::npos) << tonga;

  // Two parts that meet at 180 degrees east, which is 180 west, not one line over the whole map.
  const std::string link = FeatureListing(c.Picture, c.LinkLayer, "\"to\" = 'QQ1BB'", dir);
  const std::vector<std::vector<double>> parts = PartLongitudes(link);
  ASSERT_EQ(parts.size(), 2u) << link;
  ASSERT_EQ(parts[0].size(), 2u) << link;
  ASSERT_EQ(parts[1].size(), 2u) << link;
  EXPECT_NEAR(parts[0][0], 174.041667, 1e-6);
  EXPECT_EQ(parts[0][1], 180);
  EXPECT_EQ(parts[1][0], -180);
  EXPECT_NEAR(parts[1][1], -173.958333, 1e-6);

  // The station whose line was skipped names it; the link to it says so.
  const std::string skipped = FeatureListing(c.Picture, c.StationLayer, "callsign = 'QQ9ZZ'", dir);
  EXPECT_NE(skipped.find("line (Integer) = 3\n"), std::string::npos) << skipped;
  EXPECT_NE(skipped.find("fault (String) = Locator too long\n"), std::string::npos) << skipped;
  const std::string toSkipped = FeatureListing(c.Picture, c.LinkLayer, "\"to\" = 'QQ9ZZ'", dir);
  EXPECT_NE(toSkipped.find("judgement (String) = faulty-line\n"), std::string::npos) << toSkipped;
}

INSTANTIATE_TEST_SUITE_P(Formats, VelmapWorldPicture,
                         testing::Values(LayersCase{"net.geojson", "net", "net"},
                                         LayersCase{"net.kml", "Stations", "Links"},
                                         LayersCase{"net.gpkg", "stations", "links"}));

// Graphviz draws an edge as one straight line between its pinned nodes, so
// where the picture's map leaves out a gap that a link runs over (Germany
// to Auckland; Mexico makes the gap east of Germany the widest), the graph
// is cut open at a meridian that no link crosses: the linked stations lie
// close together, and the station without a place stays right of the map.
// Positions as `neato -n` lays them out, in inches.
TEST(VelmapWorldGraph, DrawsTheLinkOverTheAntimeridianTheShortWay) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt",
                 "QQ1AA,RF73AA,1, , ,(QQ1BB,QQ3CC,QQ9ZZ),Auckland\r\nQQ1BB,AH38AA,2, , ,(QQ1AA),Tonga\r\n"
                 "QQ3CC,JO31AA,1, , ,(QQ1AA),Germany\r\nQQ4DD,EK09AA,1, , ,(),Mexico\r\n"
                 "QQ9ZZ,JO31AAA,1, , ,(QQ1AA),\r\n");
  ASSERT_EQ(RunVelmap(dir, {"map.txt", "net.dot"}).ExitCode, 1);
  const RunResult laid = RunTool(RequiredTool("neato"), {"-n", "-Tplain", "net.dot"}, dir);
  ASSERT_EQ(laid.ExitCode, 0) << laid.Err;
  double width = 0;
  std::map<std::string, double> x;
  std::stringstream lines(laid.Out);
  std::string line;
  while (std::getline(lines, line)) {
    std::stringstream words(line);
    std::string kind, name;
    words >> kind;
    if (kind == "graph") words >> name >> width;
    if (kind == "node") words >> name >> x[name];
  }
  ASSERT_GT(width, 0) << laid.Out;
  ASSERT_EQ(x.size(), 5u) << laid.Out;
  EXPECT_LT(std::abs(x["QQ1AA"] - x["QQ1BB"]), width / 10) << laid.Out;
  // Cut open between Mexico and Germany, the gap that no link crosses.
  EXPECT_LT(x["QQ3CC"], x["QQ1AA"]) << laid.Out;
  EXPECT_LT(x["QQ1BB"], x["QQ4DD"]) << laid.Out;
  for (const char* placed : {"QQ1AA", "QQ1BB", "QQ3CC", "QQ4DD"}) EXPECT_GT(x["QQ9ZZ"], x[placed]) << laid.Out;
  EXPECT_LE(x["QQ9ZZ"], width) << laid.Out;
}

// The file's header, its tables and spatial index as the GeoPackage
// standard has them, read through GDAL's own SQL.
TEST(VelmapGeoPackage, HoldsTheHeaderAndTheSpatialIndexOfTheStandard) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  ASSERT_EQ(RunVelmap(dir, {"map.txt", "net.gpkg"}).ExitCode, 0);
  const std::pair<std::string, std::string> queries[] = {
      {"PRAGMA application_id", "application_id (Integer) = 1196444487\n"},  // "GPKG"
      {"PRAGMA user_version", "user_version (Integer) = 10300\n"},           // version 1.3.0
      {"SELECT HasSpatialIndex('stations','geom') AS s, HasSpatialIndex('links','geom') AS l",
       "  s (Integer) = 1\n  l (Integer) = 1\n"},
      {"SELECT rtreecheck('rtree_stations_geom') AS s, rtreecheck('rtree_links_geom') AS l",
       "  s (String) = ok\n  l (String) = ok\n"},
      // A box for each placed station and each link between placed stations.
      {"SELECT (SELECT COUNT(*) FROM rtree_stations_geom) || ',' || (SELECT COUNT(*) FROM rtree_links_geom) AS boxes",
       "boxes (String) = 4,3\n"},
      {"SELECT COUNT(*) AS boxed FROM rtree_stations_geom r JOIN stations s ON r.id = s.fid "
       "WHERE r.minx <= ST_MinX(s.geom) AND r.maxx >= ST_MaxX(s.geom) AND r.miny <= ST_MinY(s.geom) "
       "AND r.maxy >= ST_MaxY(s.geom)",
       "boxed (Integer) = 4\n"},
      {"SELECT geometry_type_name || ',' || srs_id AS geometry FROM gpkg_geometry_columns WHERE table_name = 'links'",
       "geometry (String) = MULTILINESTRING,4326\n"},
      {"SELECT min_x || ',' || max_y AS bounds FROM gpkg_contents WHERE table_name = 'stations'",
       "bounds (String) = 6.04166666666667,52.0208333333333\n"},
  };
  for (const auto& [query, answer] : queries) {
    const RunResult read = RunTool(RequiredTool("ogrinfo"), {"-ro", "-q", "net.gpkg", "-sql", query}, dir);
    EXPECT_EQ(read.ExitCode, 0) << read.Err;
    EXPECT_NE(read.Out.find(answer), std::string::npos) << query << "\n" << read.Out;
  }
}

// A pipe takes no writes at offsets: the GeoPackage for it is built whole in
// memory before its first byte goes out, and GDAL reads what came through.
TEST(VelmapGeoPackage, IsWrittenThroughAPipe) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork);
  const std::filesystem::path pipe = dir / "net.gpkg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The test holds the pipe open for writing too, so that its reader sees
  // the end only after the run, not before the run has opened it.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int holder = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  std::string bytes;
  std::thread drain([&] {
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  });
  const RunResult run = RunVelmap(dir, {"map.txt", "net.gpkg"});
  ::close(holder);
  drain.join();
  ::close(reader);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, kNetworkSummary + "net.gpkg\n");
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(ListFolder(dir.Path()), "map.txt\nnet.gpkg\n");

  ASSERT_TRUE(bytes.starts_with(std::string("SQLite format 3", 16))) << bytes.size() << " bytes";
  WriteFileBytes(dir / "copy.gpkg", bytes);
  const RunResult summary = RunTool(RequiredTool("ogrinfo"), {"-ro", "-al", "-so", "copy.gpkg"}, dir);
  EXPECT_EQ(summary.ExitCode, 0) << summary.Err;
  EXPECT_NE(summary.Out.find("Layer name: stations\nGeometry: Point\nFeature Count: 6\n"), std::string::npos)
      << summary.Out;
  EXPECT_NE(summary.Out.find("Layer name: links\nGeometry: Multi Line String\nFeature Count: 5\n"), std::string::npos)
      << summary.Out;
}

// The file gets a name only at the commit: a run killed while the
// GeoPackage's bytes go out, or at the sync right before the rename, leaves
// the earlier picture as it was and no temporary file beside it.
TEST(VelmapGeoPackage, AKilledRunLeavesNoTemporaryFile) {
  const std::pair<const char*, SystemCall> holds[] = {
      {"the first write", SystemCall::Write},
      {"the sync before the rename", SystemCall::Fsync},
  };
  for (const auto& [name, call] : holds) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    WriteFileBytes(dir / "map.txt", kNetwork);
    WriteFileBytes(dir / "net.gpkg", "the earlier picture");
    const pid_t run = TestSupport::StartInBackground(
        kFaultDriver, {"velmap", "hold:" + std::to_string(static_cast<int>(call)) + ":1", "map.txt", "net.gpkg"},
        dir.Path());
    for (int waited = 0; waited < 20000 && !std::filesystem::exists(dir / "held"); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(std::filesystem::exists(dir / "held")) << "the run never reached its hold";
    ::kill(run, SIGKILL);
    const int status = TestSupport::WaitForChild(run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before the kill: " << status;
    EXPECT_EQ(ListFolder(dir.Path()), "held\nmap.txt\nnet.gpkg\n");
    const std::string picture = ReadFileBytes(dir / "net.gpkg").value_or("");
    EXPECT_TRUE(picture == "the earlier picture") << "replaced by " << picture.size() << " bytes";
  }
}

// The fault driver's run of velmap with `plan` in the folder; its count of
// calls of each kind is the last line of its stderr.
RunResult RunDriven(const ScratchDir& dir, const std::string& plan, const std::vector<std::string>& args) {
  std::vector<std::string> driverArgs{"velmap", plan};
  driverArgs.insert(driverArgs.end(), args.begin(), args.end());
  TestSupport::RunOptions options;
  options.WorkingDir = dir.Path();
  return TestSupport::RunAndWait(kFaultDriver, driverArgs, options);
}

std::string Fault(SystemCall call, long nth, int error) {
  return std::to_string(static_cast<int>(call)) + ":" + std::to_string(nth) + ":" + std::to_string(error);
}

// SQLite writes the picture's file itself, at its offsets: a disk that is
// full at one of those writes fails the run with the system's reason, and
// leaves no file of the picture behind, neither the unnamed one nor the
// named one of a file system without unnamed files.
TEST(VelmapGeoPackage, AFullDiskFailsTheRunAndLeavesNoFile) {
  ScratchDir clean;
  WriteFileBytes(clean / "map.txt", kNetwork);
  const RunResult counted = RunDriven(clean, "-", {"map.txt", "net.gpkg"});
  ASSERT_EQ(counted.ExitCode, 0) << counted.Err;
  std::istringstream report(counted.Err.substr(counted.Err.rfind("calls ") + 6));
  std::vector<long> calls(kSystemCallKinds);
  for (long& count : calls) report >> count;
  const long writes = calls[static_cast<int>(SystemCall::Write)];
  ASSERT_GT(writes, 2) << counted.Err;

  struct Case {
    const char* Name;
    bool Earlier;  // an earlier picture is there
    std::string Plan;
  };
  const std::string unnamedRefused = Fault(SystemCall::OpenUnnamed, 1, EOPNOTSUPP) + ",";
  const Case cases[] = {
      {"the first write of a new picture", false, Fault(SystemCall::Write, 1, ENOSPC)},
      {"a write halfway, over an earlier picture", true, Fault(SystemCall::Write, writes / 2, ENOSPC)},
      {"a write halfway into a named file", true, unnamedRefused + Fault(SystemCall::Write, writes / 2, ENOSPC)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchDir dir;
    WriteFileBytes(dir / "map.txt", kNetwork);
    if (c.Earlier) WriteFileBytes(dir / "net.gpkg", "the earlier picture");
    const RunResult run = RunDriven(dir, c.Plan, {"map.txt", "net.gpkg"});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.starts_with("velmap: cannot write the picture net.gpkg: No space left on device\n")) << run.Err;
    EXPECT_EQ(ListFolder(dir.Path()), c.Earlier ? "map.txt\nnet.gpkg\n" : "map.txt\n");
    EXPECT_EQ(ReadFileBytes(dir / "net.gpkg"),
              c.Earlier ? std::optional<std::string>("the earlier picture") : std::nullopt);
  }
}

// Shapefiles hold one kind of geometry each: the GeoPackage's layers become
// one each as they are, the GeoJSON's one layer is split by its `feature`.
struct ShapefileCase {
  const char* Picture;
  std::vector<std::vector<std::string>> Conversions;  // the arguments of each ogr2ogr run
};

void PrintTo(const ShapefileCase& c, std::ostream* os) { *os << c.Picture; }

class VelmapShapefiles : public testing::TestWithParam<ShapefileCase> {};

TEST_P(VelmapShapefiles, OgrTurnsEachLayerIntoAShapefile) {
  const ShapefileCase& c = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt", kNetwork + "QQ1FF,RF73AA,1, , ,(QQ1GG),\r\nQQ1GG,AH38AA,1, , ,(QQ1FF),\r\n");
  ASSERT_EQ(RunVelmap(dir, {"map.txt", c.Picture}).ExitCode, 0);
  const std::filesystem::path ogr2ogr = RequiredTool("ogr2ogr");
  for (const std::vector<std::string>& conversion : c.Conversions) {
    const RunResult run = RunTool(ogr2ogr, conversion, dir);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
  }
  // Each file has its own fields only.
  const std::filesystem::path ogrinfo = RequiredTool("ogrinfo");
  const RunResult stations = RunTool(ogrinfo, {"-ro", "-so", "shapes", "stations"}, dir);
  EXPECT_NE(stations.Out.find("Geometry: Point\nFeature Count: 8\n"), std::string::npos) << stations.Out;
  EXPECT_NE(stations.Out.find("frequency: Real"), std::string::npos) << stations.Out;
  EXPECT_EQ(stations.Out.find("judgement:"), std::string::npos) << stations.Out;
  const RunResult links = RunTool(ogrinfo, {"-ro", "-so", "shapes", "links"}, dir);
  EXPECT_NE(links.Out.find("Geometry: Line String\nFeature Count: 6\n"), std::string::npos) << links.Out;
  EXPECT_NE(links.Out.find("judgement: String"), std::string::npos) << links.Out;
  EXPECT_EQ(links.Out.find("frequency:"), std::string::npos) << links.Out;
}

INSTANTIATE_TEST_SUITE_P(Formats, VelmapShapefiles,
                         testing::Values(ShapefileCase{"net.gpkg", {{"-f", "ESRI Shapefile", "shapes", "net.gpkg"}}},
                                         ShapefileCase{"net.geojson",
                                                       {{"-f", "ESRI Shapefile", "shapes", "net.geojson", "-nln",
                                                         "stations", "-where", "feature = 'station'", "-select",
                                                         "callsign,locator,type,frequency,radius,comment,line,fault"},
                                                        {"-f", "ESRI Shapefile", "shapes", "net.geojson", "-nln",
                                                         "links", "-where", "feature = 'link'", "-select",
                                                         "from,to,from_mark,to_mark,judgement,distance_km"}}}));

class VelmapGisRun : public testing::TestWithParam<const char*> {};

TEST_P(VelmapGisRun, FaultyLinesAreSkippedAndReportedAsForTheSvg) {
  ScratchDir dir;
  WriteFileBytes(dir / "map.txt",
                 "Map of the north\r\nQQ1AA,JO31AA,1, , ,(QQ1BB),\r\nQQ1BB,JO31ABC,1, , ,(QQ1AA),\r\n");
  const std::string picture = GetParam();
  const RunResult run = RunVelmap(dir, {"-o", picture, "map.txt"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err, "map.txt:1: ',' missing\nmap.txt:3: Locator too long\n");
  EXPECT_EQ(run.Out, "1 station drawn, 1 not placed, 1 link drawn (0 one-sided, 0 mistyped), 2 lines skipped: " +
                         picture + "\n");
  EXPECT_EQ(ListFolder(dir.Path()), picture + "\nmap.txt\n");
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
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "velmap: cannot write the picture " + picture + ": File too large\n");
  EXPECT_EQ(ReadFileBytes(dir / picture), "the earlier picture");
  EXPECT_EQ(ListFolder(dir.Path()), picture + "\nmap.txt\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, VelmapGisRun, testing::Values("map.geojson", "map.kml", "map.gpkg"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(4);
                         });

}  // namespace
