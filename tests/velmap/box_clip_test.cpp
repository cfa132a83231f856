#include "box_clip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr PlaneBox kBox{0, 0, 10, 10};

double TwiceArea(const PlaneRing& ring) {
  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += ring[j].X * ring[i].Y - ring[i].X * ring[j].Y;
  return sum;
}

bool StrictlyInside(PlanePoint p) { return p.X > 0 && p.X < 10 && p.Y > 0 && p.Y < 10; }
bool InsideOrOnEdge(PlanePoint p) { return p.X >= 0 && p.X <= 10 && p.Y >= 0 && p.Y <= 10; }

struct RingCase {
  std::string Name;
  PlaneRing Ring;
  std::size_t RingsInside;
  double AreaInside;  // worked out by hand
  std::size_t RingsOutside;
  double AreaOutside;
};

// Each side's rings: as many as the shape falls into, of the area it holds
// there, turning as the ring does, on their side of the box's edge; either
// way round the ring.
TEST(ClipRing, GivesTheRegionOnEachSideAsSeparateRings) {
  const RingCase cases[] = {
      {"wholly inside", {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, 1, 36, 0, 0},
      {"wholly outside", {{12, 2}, {18, 2}, {18, 8}, {12, 8}}, 0, 0, 1, 36},
      // One ring cannot hold the box as a hole: outside, it stays whole.
      {"holding the box", {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, 1, 100, 1, 400},
      {"across the left edge", {{-5, 2}, {5, 2}, {5, 8}, {-5, 8}}, 1, 30, 1, 30},
      // A U whose prongs reach in from the top: two pieces inside, and
      // outside the base with the prongs' stumps, one ring along the edge.
      {"two prongs", {{1, 5}, {3, 5}, {3, -3}, {7, -3}, {7, 5}, {9, 5}, {9, -5}, {1, -5}}, 2, 20, 1, 28},
      // Its long side cuts the corner off the box: no point of it inside.
      {"cutting a corner", {{-5, 6}, {6, -5}, {-5, -5}}, 1, 0.5, 1, 60},
      {"touching the edge at a point", {{10, 5}, {15, 0}, {15, 10}}, 0, 0, 1, 25},
      {"a corner of it on the edge", {{5, 10}, {0, 12}, {10, 12}}, 0, 0, 1, 10},
      {"an edge of it on the box's edge", {{0, 2}, {0, 8}, {-4, 5}}, 0, 0, 1, 12},
      // Inside, the box's corner joins the piece.
      {"over a corner", {{5, -5}, {15, -5}, {15, 5}, {5, 5}}, 1, 25, 1, 75},
      // An L in through the right edge and out through the top.
      {"in and out on two edges", {{4, -2}, {12, -2}, {12, 8}, {8, 8}, {8, 2}, {4, 2}}, 1, 24, 1, 32},
  };
  for (const RingCase& c : cases)
    for (const bool reversed : {false, true}) {
      PlaneRing ring = c.Ring;
      if (reversed) std::reverse(ring.begin(), ring.end());
      const double turn = TwiceArea(ring) > 0 ? 1 : -1;
      const std::string name = c.Name + (reversed ? ", reversed" : "");
      for (const BoxSide side : {BoxSide::Inside, BoxSide::Outside}) {
        const std::vector<PlaneRing> pieces = ClipRing(ring, kBox, side);
        const bool inside = side == BoxSide::Inside;
        EXPECT_EQ(pieces.size(), inside ? c.RingsInside : c.RingsOutside) << name << (inside ? " inside" : " outside");
        double area = 0;
        for (const PlaneRing& piece : pieces) {
          ASSERT_GE(piece.size(), 3u) << name;
          EXPECT_GT(TwiceArea(piece) * turn, 0) << name << ": a piece turns the other way";
          area += std::abs(TwiceArea(piece)) / 2;
          for (const PlanePoint& p : piece)
            EXPECT_TRUE(inside ? InsideOrOnEdge(p) : !StrictlyInside(p)) << name << " at " << p.X << ", " << p.Y;
        }
        EXPECT_NEAR(area, inside ? c.AreaInside : c.AreaOutside, 1e-9) << name << (inside ? " inside" : " outside");
      }
    }
}

TEST(ClipRing, AStretchAlongTheEdgeBetweenPiecesIsNoPartOfEither) {
  // The prongs' pieces inside run along the top edge only where the prongs
  // are, never across the gap from x 3 to 7.
  const PlaneRing u{{1, 5}, {3, 5}, {3, -3}, {7, -3}, {7, 5}, {9, 5}, {9, -5}, {1, -5}};
  for (const PlaneRing& piece : ClipRing(u, kBox, BoxSide::Inside))
    for (const PlanePoint& p : piece) EXPECT_FALSE(p.X > 3 && p.X < 7) << p.X << ", " << p.Y;
}

struct LineCase {
  std::string Name;
  std::vector<PlanePoint> Line;
  std::vector<std::vector<PlanePoint>> Inside, Outside;
};

TEST(ClipLine, GivesThePiecesOnEachSide) {
  const LineCase cases[] = {
      {"inside", {{1, 1}, {5, 5}}, {{{1, 1}, {5, 5}}}, {}},
      {"outside", {{-1, -1}, {-5, 5}}, {}, {{{-1, -1}, {-5, 5}}}},
      {"through", {{-5, 5}, {15, 5}}, {{{0, 5}, {10, 5}}}, {{{-5, 5}, {0, 5}}, {{10, 5}, {15, 5}}}},
      {"in, along and out",
       {{-5, 5}, {5, 5}, {5, 15}},
       {{{0, 5}, {5, 5}, {5, 10}}},
       {{{-5, 5}, {0, 5}}, {{5, 10}, {5, 15}}}},
      {"out and back in",
       {{5, 5}, {5, 15}, {8, 15}, {8, 5}},
       {{{5, 5}, {5, 10}}, {{8, 10}, {8, 5}}},
       {{{5, 10}, {5, 15}, {8, 15}, {8, 10}}}},
      {"touching a corner", {{-5, 5}, {5, -5}}, {}, {{{-5, 5}, {0, 0}, {5, -5}}}},
  };
  const auto same = [](const std::vector<std::vector<PlanePoint>>& a, const std::vector<std::vector<PlanePoint>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].size() != b[i].size()) return false;
      for (std::size_t k = 0; k < a[i].size(); ++k)
        if (std::abs(a[i][k].X - b[i][k].X) > 1e-9 || std::abs(a[i][k].Y - b[i][k].Y) > 1e-9) return false;
    }
    return true;
  };
  for (const LineCase& c : cases) {
    EXPECT_TRUE(same(ClipLine(c.Line, kBox, BoxSide::Inside), c.Inside)) << c.Name << " inside";
    EXPECT_TRUE(same(ClipLine(c.Line, kBox, BoxSide::Outside), c.Outside)) << c.Name << " outside";
  }
}

}  // namespace
