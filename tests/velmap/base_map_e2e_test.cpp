// Whole runs of the built velmap: the base map's 1:10m covers the stations'
// area only, so that the picture of a regional network stays small.
#include <gtest/gtest.h>

#include <string>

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
  EXPECT_GT(Occurrences(region, "<path class=\"land\""), 40u);
  EXPECT_LT(region.size(), 150'000u);
  EXPECT_GT(world.size(), 3'000'000u);
}

}  // namespace
