#include "label_nudging.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kHeight = 12;

bool Overlap(PlanePoint a, double aWidth, PlanePoint b, double bWidth) {
  return a.x < b.x + bWidth && b.x < a.x + aWidth && a.y < b.y + kHeight && b.y < a.y + kHeight;
}

TEST(NudgeLabels, ALoneLabelStandsRightOfItsDot) {
  const std::vector<LabelSpot> spots = NudgeLabels({{{100, 50}, 40}}, kHeight);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_FALSE(spots[0].crowded);
  EXPECT_GT(spots[0].corner.x, 100);
  EXPECT_LT(spots[0].corner.x, 110);
  EXPECT_DOUBLE_EQ(spots[0].corner.y, 50 - kHeight / 2);
}

// Dots a few pixels apart, and a pile of dots on one spot: the shown labels
// move apart, stay clear of every dot and near their own; only labels that
// find no free spot are crowded out.
TEST(NudgeLabels, LabelsMoveApartWithinASmallDistance) {
  struct Case {
    const char* name;
    std::vector<LabelRequest> labels;
    std::size_t leastShown;  // every label, or at least as many as the free spots around one dot
  };
  std::vector<LabelRequest> nearby, pile;
  for (int i = 0; i < 4; ++i) nearby.push_back({{200, 100 + 6.0 * i}, 40});
  for (int i = 0; i < 30; ++i) pile.push_back({{200, 100}, 40});
  const Case cases[] = {{"nearby", nearby, nearby.size()}, {"pile", pile, 4}};
  for (const Case& c : cases) {
    const std::vector<LabelSpot> spots = NudgeLabels(c.labels, kHeight);
    ASSERT_EQ(spots.size(), c.labels.size());
    std::size_t crowded = 0;
    for (std::size_t i = 0; i < spots.size(); ++i) {
      const LabelRequest& label = c.labels[i];
      const PlanePoint centre{spots[i].corner.x + label.width / 2, spots[i].corner.y + kHeight / 2};
      EXPECT_LT(std::hypot(centre.x - label.dot.x, centre.y - label.dot.y), 2 * kHeight + label.width)
          << c.name << " " << i;
      if (spots[i].crowded) {
        ++crowded;
        continue;
      }
      for (std::size_t j = 0; j < i; ++j) {
        if (spots[j].crowded) continue;
        EXPECT_FALSE(Overlap(spots[i].corner, label.width, spots[j].corner, c.labels[j].width))
            << c.name << " " << i << " and " << j;
      }
      for (const LabelRequest& other : c.labels)
        EXPECT_FALSE(Overlap(spots[i].corner, label.width, {other.dot.x - 2, other.dot.y - 2}, 4))
            << c.name << " " << i;
    }
    EXPECT_GE(spots.size() - crowded, c.leastShown) << c.name;
    if (c.leastShown < c.labels.size()) {
      EXPECT_GT(crowded, 0u) << c.name;
    }
  }
}

}  // namespace
