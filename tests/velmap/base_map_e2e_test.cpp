// Whole runs of the built velmap: the base map's 1:10m covers the stations'
// area only, so that the picture of a regional network stays small, and the
// page keeps its detail however wide the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_dir.hpp"
#include "velmap_runs.hpp"

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::ScratchDir;
using TestSupport::WriteFileBytes;
using namespace VelmapRuns;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Four stations about Stockholm's archipelago (its islands drawn at 1:10m,
// three dozen rings more than 1:50m's dozen), against seven stations round
// the world, whose area takes in the whole of 1:10m.
TEST(VelmapBaseMap, ARegionalNetworksPictureStaysSmall) {
  ScratchDir dir;
  WriteFileBytes(dir / "region.txt",
                 "QQ1AA,JO99AH,1, , ,(),Stockholm\r\nQQ1BB,JO99EK,1, , ,(),Ljustero\r\n"
                 "QQ1CC,JO99KK,1, , ,(),Moja\r\nQQ1DD,JO99EB,1, , ,(),Orno\r\n");
  WriteFileBytes(dir / "world.txt",
                 "QQ2AA,JO99AH,1, , ,(),Stockholm\r\nQQ2BB,FN30AS,1, , ,(),New York\r\n"
                 "QQ2CC,QF56OD,1, , ,(),Sydney\r\nQQ2DD,PM95UQ,1, , ,(),Tokyo\r\n"
                 "QQ2EE,GG66QK,1, , ,(),Sao Paulo\r\nQQ2FF,KI88JR,1, , ,(),Nairobi\r\n"
                 "QQ2GG,HP94BC,1, , ,(),Reykjavik\r\n");
  ASSERT_EQ(RunVelmap(dir, {"region.txt"}).ExitCode, 0);
  ASSERT_EQ(RunVelmap(dir, {"world.txt"}).ExitCode, 0);
  const std::string region = ReadFileBytes(dir / "region.html").value_or("");
  const std::string world = ReadFileBytes(dir / "world.html").value_or("");
  EXPECT_GT(Occurrences(region, "<path class=\"land"), 40u);
  EXPECT_LT(region.size(), 150'000u);
  EXPECT_GT(world.size(), 3'000'000u);
}

// The number after `"name":` in the page's data, or the first of its list.
double DataNumber(const std::string& page, const std::string& name, std::size_t index = 0) {
  std::size_t at = page.find("\"" + name + "\":");
  if (at == std::string::npos) return std::nan("");
  at += name.size() + 3;
  if (page[at] == '[') ++at;
  for (std::size_t k = 0; k < index; ++k) at = page.find(',', at) + 1;
  return std::atof(page.c_str() + at);
}

// The rings of land of the page's last base-map level, the finest, as its
// paths write them.
std::vector<std::vector<std::pair<double, double>>> FinestLand(const std::string& page) {
  const std::size_t baseMap = page.find("<g class=\"base-map\">");
  const std::size_t end = page.find("<g class=\"grid\">", baseMap);
  const std::size_t last = page.rfind("<g class=\"zoomed", end);
  std::vector<std::vector<std::pair<double, double>>> rings;
  for (const std::string start : {"<path class=\"land\" d=\"", "<path class=\"land-part\" d=\""})
    for (std::size_t at = page.find(start, last); at < end; at = page.find(start, at + 1)) {
      auto& ring = rings.emplace_back();
      const char* p = page.c_str() + at + start.size();
      while (*p == 'M' || *p == 'L') {
        char* next = nullptr;
        const double x = std::strtod(p + 1, &next);
        const double y = std::strtod(next + 1, &next);
        ring.emplace_back(x, y);
        p = next;
      }
    }
  return rings;
}

// A network round the world has 1:10m everywhere; its page draws a degree in
// some 2.4 pixels of the opening view, so 1:10m's coasts must be written finer
// than the tenth of a pixel that serves for the rest of the map (4.7 km),
// else Manhattan and the islands of the Stockholm archipelago are lost again.
TEST(VelmapBaseMap, AWorldNetworksPageKeepsTheFineCoasts) {
  ScratchDir dir;
  WriteFileBytes(dir / "world.txt",
                 "QQ2AA,JO99AH,1, , ,(),Stockholm\r\nQQ2BB,FN30AS,1, , ,(),New York\r\n"
                 "QQ2CC,QF56OD,1, , ,(),Sydney\r\nQQ2DD,PM95UQ,1, , ,(),Tokyo\r\n"
                 "QQ2EE,GG66QK,1, , ,(),Sao Paulo\r\nQQ2FF,KI88JR,1, , ,(),Nairobi\r\n"
                 "QQ2GG,HP94BC,1, , ,(),Reykjavik\r\n");
  ASSERT_EQ(RunVelmap(dir, {"world.txt"}).ExitCode, 0);
  const std::string page = ReadFileBytes(dir / "world.html").value_or("");
  const double left = DataNumber(page, "frameLeft"), top = DataNumber(page, "frameTop");
  const double west = DataNumber(page, "frameDegrees") / 1e6, north = DataNumber(page, "frameDegrees", 1) / 1e6;
  const double lonScale = DataNumber(page, "frameScale") / 1e9, perDegree = DataNumber(page, "frameScale", 1) / 1e9;
  ASSERT_LT(perDegree, 5) << "a map as wide as the world";
  const auto rings = FinestLand(page);
  ASSERT_FALSE(rings.empty());
  const struct {
    const char* Name;
    double Latitude, Longitude;
  } places[] = {{"Midtown Manhattan", 40.7484, -73.9857},
                {"Lower Manhattan", 40.7075, -74.0113},
                {"Moja", 59.42, 18.89},
                {"Ingaro", 59.26, 18.45}};
  for (const auto& place : places) {
    const double x = left + (place.Longitude - west) * lonScale * perDegree;
    const double y = top + (north - place.Latitude) * perDegree;
    bool land = false;
    for (const auto& ring : rings) {
      bool inside = false;
      for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto [xi, yi] = ring[i];
        const auto [xj, yj] = ring[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
      }
      land = land || inside;
    }
    EXPECT_TRUE(land) << place.Name;
  }
}

}  // namespace
