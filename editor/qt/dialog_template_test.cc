#include "editor/qt/dialog_template.h"

#include <gtest/gtest.h>

#include <set>

#include "editor/control_ids.h"

namespace {

TEST(DialogUnitsTest, ConvertLikeMulDiv) {
  // Windows' 8-point dialog font at 96 dpi: 6 × 13 pixels per base unit.
  const DialogUnits u{6, 13};
  EXPECT_EQ(u.X(361), 542);  // 361 * 6 / 4 = 541.5, rounded half up
  EXPECT_EQ(u.Y(176), 286);
  EXPECT_EQ(u.X(0), 0);
  EXPECT_EQ(u.Y(14), 23);  // 22.75
  EXPECT_EQ(u.Y(8), 13);
  EXPECT_EQ(u.X(-3), -5);  // -4.5, away from zero
}

TEST(DialogTemplateTest, EveryControlOnceWithinTheDialog) {
  const DialogLayout& layout = MainDialogLayout();
  EXPECT_EQ(layout.width, 361);
  EXPECT_EQ(layout.height, 176);
  std::set<int> ids;
  for (const ControlLayout& c : layout.controls) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_LE(c.x + c.width, layout.width) << c.id;
    EXPECT_LE(c.y + c.height, layout.height) << c.id;
  }
  const std::set<int> expected{
      IDC_QUIT,    IDC_HARDPOINT_LIST, IDC_NAME,        IDC_X,          IDC_Y,          IDC_Z,
      IDC_YAW,     IDC_PITCH,          IDC_ROLL,        IDC_LABEL_NAME, IDC_LABEL_X,    IDC_LABEL_Y,
      IDC_LABEL_Z, IDC_LABEL_YAW,      IDC_LABEL_PITCH, IDC_LABEL_ROLL, IDC_LABEL_LIST, IDC_LOAD,
      IDC_SAVE,    IDC_UPDATE,         IDC_ADD,         IDC_DELETE,     IDC_SAVE_AS};
  EXPECT_EQ(ids, expected);
  // Quit comes first: it takes the focus when the window opens.
  EXPECT_EQ(layout.controls.front().id, IDC_QUIT);
  EXPECT_EQ(layout.controls.front().kind, ControlKind::DefaultButton);
}

}  // namespace
