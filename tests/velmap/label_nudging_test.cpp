#include "label_nudging.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kHeight = 12;

bool Overlap(PlanePoint a, double aWidth, PlanePoint b, double bWidth) {
  return a.x < b.x + bWidth && b.x < a.x + aWidth && a.y < b.y + kHeight && b.y < a.y + kHeight;
}

TEST(NudgeLabels, ALoneLabelStandsRightOfItsDot) {
  const std::vector<PlanePoint> corners = NudgeLabels({{{100, 50}, 40}}, kHeight);
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_GT(corners[0].x, 100);
  EXPECT_LT(corners[0].x, 110);
  EXPECT_DOUBLE_EQ(corners[0].y, 50 - kHeight / 2);
}

// A crowd of dots a few pixels apart: the labels move apart, stay clear of
// every dot and stay near their own.
TEST(NudgeLabels, CrowdedLabelsMoveApartWithinASmallDistance) {
  std::vector<LabelRequest> labels;
  for (int i = 0; i < 4; ++i) labels.push_back({{200, 100 + 6.0 * i}, 40});
  const std::vector<PlanePoint> corners = NudgeLabels(labels, kHeight);
  ASSERT_EQ(corners.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const PlanePoint centre{corners[i].x + labels[i].width / 2, corners[i].y + kHeight / 2};
    EXPECT_LT(std::hypot(centre.x - labels[i].dot.x, centre.y - labels[i].dot.y), 3 * kHeight + labels[i].width)
        << i;
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(Overlap(corners[i], labels[i].width, corners[j], labels[j].width)) << i << " and " << j;
    for (const LabelRequest& other : labels)
      EXPECT_FALSE(Overlap(corners[i], labels[i].width, {other.dot.x - 2, other.dot.y - 2}, 4)) << i;
  }
}

}  // namespace
