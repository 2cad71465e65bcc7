#include "editor/view_placement.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const ScreenRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The Windows dialog (630 x 312 at 96 dpi) centred on common screens, or
// where a user put it; the view would like 546 x 312.
struct PlaceCase {
  const char* name;
  ScreenRect work, dialog;
  ScreenRect want;
};

class PlaceBesideTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBesideTest, NeverCoversTheDialogAndStaysOnTheScreen) {
  const PlaceCase& c = GetParam();
  const ScreenRect placed = PlaceBeside(c.dialog, c.work, 546, 312);
  EXPECT_EQ(placed, c.want);
  EXPECT_FALSE(Overlap(placed, c.dialog));
  EXPECT_GE(placed.left, c.work.left);
  EXPECT_LE(placed.right, c.work.right);
  EXPECT_GE(placed.top, c.work.top);
  EXPECT_LE(placed.bottom, c.work.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceBesideTest,
    ::testing::Values(
        // Room on the right of a centred dialog.
        PlaceCase{"Wide1920", {0, 0, 1920, 1040}, {645, 364, 1275, 676}, {1275, 364, 1821, 676}},
        // Too little on either side of a centred dialog: the right one, narrower.
        PlaceCase{"Laptop1280", {0, 0, 1280, 760}, {325, 224, 955, 536}, {955, 224, 1280, 536}},
        PlaceCase{"Small1024", {0, 0, 1024, 728}, {197, 208, 827, 520}, {827, 208, 1024, 520}},
        // Moved to the right edge: the left side has room.
        PlaceCase{"DialogAtTheRight", {0, 0, 1280, 760}, {650, 0, 1280, 312}, {104, 0, 650, 312}},
        // Moved to the left edge: the right side has room.
        PlaceCase{"DialogAtTheLeft", {0, 0, 1280, 760}, {0, 100, 630, 412}, {630, 100, 1176, 412}},
        // More room on the left than on the right, neither enough.
        PlaceCase{"RoomierLeft", {0, 0, 1024, 728}, {300, 0, 930, 312}, {0, 0, 300, 312}},
        // A taskbar on the left and at the top: the work area, not the screen.
        PlaceCase{"WorkAreaOffset", {60, 40, 1340, 800}, {60, 40, 690, 352}, {690, 40, 1236, 352}},
        // Near the bottom: moved up so all of it shows, still beside.
        PlaceCase{"NearTheBottom", {0, 0, 1920, 1040}, {0, 900, 630, 1212}, {630, 728, 1176, 1040}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceBeside, ADialogFillingTheWorkAreaLeavesTheViewInsideIt) {
  const ScreenRect work{0, 0, 640, 480};
  const ScreenRect placed = PlaceBeside({0, 0, 640, 312}, work, 546, 312);
  EXPECT_EQ(placed, (ScreenRect{94, 0, 640, 312}));
}

}  // namespace
