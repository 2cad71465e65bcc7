// The hardpoint view's tool window beside the real dialog, driven by real
// messages: F2 and the system menu, clicks and drags on markers, typed
// values.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "editor/dialog/dialog_test_support.h"

namespace {

class HardpointViewWindowTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    mesh = dir / "ship.iff";
    WriteBytes(mesh,
               MeshBytes({PointAt("nose_gun", 1, 2, 3), PointAt("left_wing", -4.5f, 0, 0.25f),
                          PointAt("tail", 0, 0, -10), PointAt("right_wing", 4.5f, 0, 0.25f)}));
  }

  HardpointViewWindow& View() { return frame.View(); }
  // A key as the keyboard delivers it: queued for the dialog's loop.
  void PressKey(HWND target, WPARAM key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    Pump();
  }
  // Where a click lands on item's marker and on nothing else.
  POINT MarkerOf(int item) {
    const HardpointView& view = View().Model();
    for (Pane pane : kPanes) {
      const auto axes = view.AxesOf(pane, item);
      if (!axes) continue;
      const POINT p{LONG(axes->origin.x + 0.5), LONG(axes->origin.y + 0.5)};
      if (view.HitTest({double(p.x), double(p.y)}) == item) return p;
    }
    ADD_FAILURE() << "no pane shows marker " << item << " on its own";
    return {};
  }
  RECT WorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Dialog(), MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
  }
  void ClickMarker(int item) {
    const POINT p = MarkerOf(item);
    PostMessageW(View().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(View().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }
  // Where a press lands on item's marker in pane, and on no other marker.
  POINT MarkerIn(Pane pane, int item) {
    const HardpointView& view = View().Model();
    const auto axes = view.AxesOf(pane, item);
    if (!axes) {
      ADD_FAILURE() << "marker " << item << " is not drawn in pane " << PaneTitle(pane);
      return {};
    }
    const POINT p{LONG(std::lround(axes->origin.x)), LONG(std::lround(axes->origin.y))};
    EXPECT_EQ(view.HitTest({double(p.x), double(p.y)}), item)
        << "marker " << item << " is not alone in pane " << PaneTitle(pane);
    return p;
  }
  // The main button pressed at from and the pointer moved by `by` in two
  // steps, as the mouse sends them, with Shift and Alt held as asked;
  // released there when release.
  void DragMouse(POINT from, POINT by, ViewModifiers keys, bool release) {
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    BYTE held[256];
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    held[VK_SHIFT] = keys.shift ? 0x80 : 0;
    held[VK_MENU] = keys.alt ? 0x80 : 0;
    SetKeyboardState(held);
    const WPARAM shift = keys.shift ? MK_SHIFT : 0;
    HWND view = View().Hwnd();
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON | shift, MAKELPARAM(from.x, from.y));
    PostMessageW(view, WM_MOUSEMOVE, MK_LBUTTON | shift,
                 MAKELPARAM(from.x + by.x / 2, from.y + by.y / 2));
    PostMessageW(view, WM_MOUSEMOVE, MK_LBUTTON | shift, MAKELPARAM(from.x + by.x, from.y + by.y));
    if (release) PostMessageW(view, WM_LBUTTONUP, shift, MAKELPARAM(from.x + by.x, from.y + by.y));
    Pump();
    SetKeyboardState(saved);
  }
  // The X, Y and Z fields' texts.
  std::array<std::wstring, 3> Position() const { return {Text(IDC_X), Text(IDC_Y), Text(IDC_Z)}; }
  // Loads the mesh and shows the view, painted once.
  void LoadAndShow() {
    LoadThroughButton(mesh);
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    ASSERT_TRUE(View().Shown());
    UpdateWindow(View().Hwnd());
  }

  std::filesystem::path mesh;
};

TEST_F(HardpointViewWindowTest, F2AndTheSystemMenuShowItBesideTheDialog) {
  Run([&] {
    RECT before{};
    GetWindowRect(Dialog(), &before);
    ASSERT_NE(View().Hwnd(), nullptr);
    EXPECT_FALSE(View().Shown());
    SetFocus(Control(IDC_HARDPOINT_LIST));
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    EXPECT_TRUE(View().Shown());
    RECT dialog{}, view{};
    GetWindowRect(Dialog(), &dialog);
    GetWindowRect(View().Hwnd(), &view);
    EXPECT_TRUE(EqualRect(&before, &dialog)) << "the dialog keeps its place and size";
    // Beside it, never over it: the desktop has room on either side.
    RECT over{};
    EXPECT_FALSE(IntersectRect(&over, &view, &dialog)) << "the view covers the dialog";
    EXPECT_TRUE(view.left == dialog.right || view.right == dialog.left);
    EXPECT_EQ(view.top, dialog.top);
    EXPECT_EQ(GetWindow(View().Hwnd(), GW_OWNER), Dialog());
    // The keys still go where they went.
    EXPECT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    EXPECT_FALSE(View().Shown());

    HMENU menu = GetSystemMenu(Dialog(), FALSE);
    wchar_t text[64] = {};
    GetMenuStringW(menu, HardpointViewWindow::kMenuCommand, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"Hardpoint view\tF2");
    SendMessageW(Dialog(), WM_SYSCOMMAND, HardpointViewWindow::kMenuCommand, 0);
    EXPECT_TRUE(View().Shown());
    EXPECT_EQ(GetMenuState(menu, HardpointViewWindow::kMenuCommand, MF_BYCOMMAND) & MF_CHECKED,
              UINT(MF_CHECKED));
    // Its close box hides it; the dialog goes on.
    SendMessageW(View().Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(View().Shown());
    EXPECT_TRUE(IsWindow(Dialog()));
  });
}

TEST_F(HardpointViewWindowTest, AClickOnAMarkerSelectsAsTheListDoes) {
  Run([&] {
    LoadThroughButton(mesh);
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    ASSERT_TRUE(View().Shown());
    UpdateWindow(View().Hwnd());  // a real paint, before the click
    ClickMarker(2);
    EXPECT_EQ(SelectedItem(), 2);
    EXPECT_EQ(frame.Logic().SelectedIndex(), 2);
    EXPECT_EQ(Text(IDC_NAME), L"tail");
    EXPECT_EQ(Text(IDC_Z), L"-10");
    EXPECT_EQ(frame.List().GetSelectionMark(), 2);
    EXPECT_TRUE(prompts.messages.empty());
  });
}

TEST_F(HardpointViewWindowTest, AClickWithAnUnappliedEditAsksAndTheGhostFollowsTyping) {
  Run([&] {
    LoadThroughButton(mesh);
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    EXPECT_FALSE(View().Model().GhostAxes(Pane::Top));
    // nose_gun to X 4.5: its ghost lands where right_wing's X is.
    SetCaret(IDC_X, 0, 1);
    Type(IDC_X, L"4.5");
    UpdateWindow(View().Hwnd());
    const HardpointView& view = View().Model();
    const auto ghost = view.GhostAxes(Pane::Front);
    ASSERT_TRUE(ghost);
    EXPECT_NEAR(ghost->origin.x, view.AxesOf(Pane::Front, 3)->origin.x, 1e-6);
    EXPECT_NEAR(ghost->origin.y, view.AxesOf(Pane::Front, 0)->origin.y, 1e-6);

    prompts.AnswerMessage(IDNO);
    ClickMarker(1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Hardpoint has changed.\nDo you want to update it?");
    EXPECT_EQ(SelectedItem(), 1);
    EXPECT_EQ(Text(IDC_NAME), L"left_wing");
    EXPECT_EQ(frame.Logic().Table().GetValues(0).x, 1.0f);
    EXPECT_FALSE(View().Model().GhostAxes(Pane::Top));
  });
}

// Wherever the dialog stands, the view opens inside the work area of its
// monitor and beside the dialog, never over it: on its right where there is
// room, else on its left, else on the roomier side, narrower.
struct PlaceCase {
  const char* name;
  bool right, bottom;  // the dialog against the work area's right, bottom edge
};

class ViewPlaceTest : public HardpointViewWindowTest,
                      public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ViewPlaceTest, OpensInsideTheWorkArea) {
  Run([&] {
    const RECT area = WorkArea();
    RECT dialog{};
    GetWindowRect(Dialog(), &dialog);
    const int width = dialog.right - dialog.left, height = dialog.bottom - dialog.top;
    const int x = GetParam().right ? area.right - width : area.left;
    const int y = GetParam().bottom ? area.bottom - height : area.top;
    SetWindowPos(Dialog(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(Dialog(), &dialog);
    const int wanted = height * 7 / 4;  // the view's own width
    SendMessageW(Dialog(), WM_SYSCOMMAND, HardpointViewWindow::kMenuCommand, 0);
    ASSERT_TRUE(View().Shown());
    RECT view{};
    GetWindowRect(View().Hwnd(), &view);
    EXPECT_GE(view.left, area.left);
    EXPECT_GE(view.top, area.top);
    EXPECT_LE(view.right, area.right);
    EXPECT_LE(view.bottom, area.bottom);
    RECT over{};
    EXPECT_FALSE(IntersectRect(&over, &view, &dialog)) << "the view covers the dialog";
    // The side with room for the whole view, else the roomier one.
    const int rightRoom = area.right - dialog.right, leftRoom = dialog.left - area.left;
    const bool right = view.left == dialog.right;
    EXPECT_TRUE(right || view.right == dialog.left) << "beside the dialog";
    EXPECT_EQ(right, rightRoom >= wanted || (leftRoom < wanted && rightRoom >= leftRoom));
    EXPECT_EQ(view.right - view.left, std::min(wanted, std::max(rightRoom, leftRoom)));
    EXPECT_EQ(view.top, dialog.top) << "as tall as the dialog, so level with it";
  });
}

INSTANTIATE_TEST_SUITE_P(Corners, ViewPlaceTest,
                         ::testing::Values(PlaceCase{"TopLeft", false, false},
                                           PlaceCase{"TopRight", true, false},
                                           PlaceCase{"BottomRight", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unapplied edit, then a marker click answered Yes: the edit goes into
// the record it was made on, the picked record alone is selected and
// current, the keyboard is back on the list, and what follows (a click on
// the first record's row, an edit, Update) works on the records it shows.
TEST_F(HardpointViewWindowTest, AMarkerClickAnsweredYesLeavesOneRecordCurrent) {
  Run([&] {
    LoadThroughButton(mesh);
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    ASSERT_TRUE(View().Shown());
    ClickListItem(3);
    ASSERT_EQ(Text(IDC_NAME), L"right_wing");
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"1");
    prompts.AnswerMessage(IDYES);
    UpdateWindow(View().Hwnd());
    ClickMarker(1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(frame.Logic().Table().GetValues(3).x, 1.0f) << "the edit went to right_wing";
    EXPECT_EQ(frame.Logic().Table().GetValues(1).x, -4.5f);
    std::vector<int> selected;
    for (int i = -1; (i = int(SendMessageW(Control(IDC_HARDPOINT_LIST), LVM_GETNEXTITEM, WPARAM(i),
                                           LVNI_SELECTED))) >= 0;) {
      selected.push_back(i);
    }
    EXPECT_EQ(selected, std::vector<int>{1});
    EXPECT_EQ(frame.Logic().SelectedIndex(), 1);
    EXPECT_EQ(Text(IDC_NAME), L"left_wing");
    EXPECT_EQ(GetActiveWindow(), Dialog());
    EXPECT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));

    ClickListItem(3);
    EXPECT_EQ(Text(IDC_NAME), L"right_wing");
    SetCaret(IDC_X, 0, -1);
    Type(IDC_X, L"2");
    Click(IDC_UPDATE);
    EXPECT_EQ(frame.Logic().Table().GetValues(3).x, 2.0f);
    EXPECT_EQ(frame.Logic().Table().GetValues(1).x, -4.5f);
  });
}

// After a marker click the dialog's keys work at once: Delete asks.
TEST_F(HardpointViewWindowTest, AfterAMarkerClickTheDialogsKeysWork) {
  Run([&] {
    LoadThroughButton(mesh);
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    UpdateWindow(View().Hwnd());
    ClickMarker(2);
    ASSERT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
    prompts.AnswerMessage(IDNO);
    PressKey(GetFocus(), VK_DELETE);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Are you sure?");
  });
}

// A drag of the current marker in a flat pane, with the keys held, types
// its position into the fields: the pane's two axes move the way the
// pointer went (right, and up), by whole tenths of the scale bar, or freely
// with Alt; Shift keeps the axis moved most. The edit is pending as a typed
// one is.
struct DragCase {
  const char* name;
  Pane pane;
  POINT by;  // pixels right and down
  ViewModifiers keys;
  int change[3];  // X, Y and Z: +1 up, -1 down, 0 the text kept
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class ViewDragTest : public HardpointViewWindowTest,
                     public ::testing::WithParamInterface<DragCase> {};

TEST_P(ViewDragTest, MovesTheCurrentHardpointAsTypingWould) {
  const DragCase& c = GetParam();
  Run([&] {
    LoadAndShow();
    ASSERT_EQ(Text(IDC_NAME), L"nose_gun");
    ASSERT_FALSE(Enabled(IDC_UPDATE));
    const auto before = Position();
    const double scale = View().Model().Scale();
    const ScaleLength bar = View().Model().ScaleBar();
    const double step = ScaleLength{bar.mantissa, bar.exponent - 1}.Value();
    const int across = PlaneOf(c.pane).across, up = PlaneOf(c.pane).up;
    DragMouse(MarkerIn(c.pane, 0), c.by, c.keys, true);

    const auto after = Position();
    EXPECT_EQ(Text(IDC_NAME), L"nose_gun");
    EXPECT_EQ(SelectedItem(), 0);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const double moved = std::stod(after[k]) - std::stod(before[k]);
      if (c.change[k] == 0) {
        EXPECT_EQ(after[k], before[k]);
        continue;
      }
      EXPECT_GT(moved * c.change[k], 0);
      // As far as the pointer went, on the pane's scale.
      const double pixels = k == across ? c.by.x : k == up ? -c.by.y : 0;
      if (c.keys.alt) {
        EXPECT_NEAR(moved * scale, pixels, 0.01);
      } else {
        EXPECT_NEAR(moved / step, std::round(moved / step), 1e-3) << "whole steps";
        EXPECT_LE(std::abs(moved * scale - pixels), step * scale / 2 + 0.01);
      }
      // The editor holds what the field shows, as after typing it.
      EXPECT_EQ(frame.Logic().Values().At(k), std::stof(after[k]));
    }
    EXPECT_TRUE(Enabled(IDC_UPDATE));
    EXPECT_TRUE(frame.Logic().HardpointChanged());
    EXPECT_EQ(frame.Logic().Table().GetValues(0).x, 1.0f) << "not applied before Update";
    EXPECT_NE(GetCapture(), View().Hwnd()) << "the release let the pointer go";
    EXPECT_TRUE(View().Model().GhostAxes(c.pane));
    // Pending, as a typed edit is: another row asks first.
    prompts.AnswerMessage(IDNO);
    ClickListItem(1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Hardpoint has changed.\nDo you want to update it?");
  });
}

INSTANTIATE_TEST_SUITE_P(
    Panes, ViewDragTest,
    ::testing::Values(
        DragCase{"TopMovesXAndZ", Pane::Top, {37, -23}, {}, {1, 0, 1}},
        DragCase{"FrontMovesXAndY", Pane::Front, {-31, 26}, {}, {-1, -1, 0}},
        DragCase{"SideMovesZAndY", Pane::Side, {29, -33}, {}, {0, 1, 1}},
        DragCase{"ShiftKeepsUpWhenAcrossIsMore", Pane::Top, {37, -12}, {true, false}, {1, 0, 0}},
        DragCase{"ShiftKeepsAcrossWhenUpIsMore", Pane::Front, {9, 34}, {true, false}, {0, -1, 0}},
        DragCase{"AltMovesFreely", Pane::Top, {37, -23}, {false, true}, {1, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Update and Save after a drag write the very bytes that typing the same
// numbers and Update write.
TEST_F(HardpointViewWindowTest, ADraggedPositionSavesAsTheSameNumbersTyped) {
  const std::string original = ReadBytes(mesh);
  const std::filesystem::path typed = dir / "typed.iff";
  WriteBytes(typed, original);
  Run([&] {
    LoadAndShow();
    DragMouse(MarkerIn(Pane::Top, 0), {37, -23}, {}, true);
    const auto moved = Position();
    ASSERT_NE(moved[0], L"1");
    ASSERT_NE(moved[2], L"3");
    Click(IDC_UPDATE);
    Click(IDC_SAVE);

    LoadThroughButton(typed);
    ASSERT_EQ(Text(IDC_NAME), L"nose_gun");
    for (const int id : {IDC_X, IDC_Z}) {
      SetCaret(id, 0, -1);
      Type(id, id == IDC_X ? moved[0] : moved[2]);
    }
    EXPECT_EQ(Position(), moved);
    Click(IDC_UPDATE);
    Click(IDC_SAVE);
    EXPECT_TRUE(prompts.messages.empty());
  });
  const std::string dragged = ReadBytes(mesh);
  EXPECT_NE(dragged, original) << "the drag was saved";
  EXPECT_EQ(dragged, ReadBytes(typed));
}

// Esc during a drag puts the fields back as they were before it, wherever
// the keyboard is, and the window stays open; the rest of the drag moves
// nothing. Without a drag Esc does what it did: Cancel in the dialog,
// nothing in the view.
struct EscapeCase {
  const char* name;
  bool viewHasKeyboard;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class ViewDragEscapeTest : public HardpointViewWindowTest,
                           public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(ViewDragEscapeTest, EscDuringADragPutsTheFieldsBack) {
  const bool inView = GetParam().viewHasKeyboard;
  const INT_PTR result = Run([&] {
    LoadAndShow();
    // An edit typed before the drag stays, with Update on.
    SetCaret(IDC_Y, 0, -1);
    Type(IDC_Y, L"7");
    const auto before = Position();
    const POINT from = MarkerIn(Pane::Top, 0);
    DragMouse(from, {37, -23}, {}, false);
    ASSERT_NE(Position(), before);
    EXPECT_EQ(GetCapture(), View().Hwnd()) << "the drag holds the pointer";
    if (inView) SetFocus(View().Hwnd());
    HWND keys = GetFocus();
    ASSERT_EQ(keys, inView ? View().Hwnd() : Control(IDC_HARDPOINT_LIST));

    PressKey(keys, VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(Dialog())) << "Esc went to the drag, not the dialog";
    EXPECT_EQ(Position(), before);
    EXPECT_EQ(frame.Logic().Values().At(0), 1.0f);
    EXPECT_EQ(frame.Logic().Values().At(1), 7.0f);
    EXPECT_TRUE(Enabled(IDC_UPDATE));
    EXPECT_TRUE(frame.Logic().HardpointChanged());
    EXPECT_NE(GetCapture(), View().Hwnd());
    PostMessageW(View().Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 60, from.y + 40));
    PostMessageW(View().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(from.x + 60, from.y + 40));
    Pump();
    EXPECT_EQ(Position(), before);

    // No drag now: Esc is Cancel in the dialog, which asks about the
    // pending edit first; the view has no use for it.
    if (!inView) prompts.AnswerMessage(IDYES);
    PressKey(keys, VK_ESCAPE);
    ASSERT_EQ(prompts.messages.size(), inView ? 0u : 1u);
    if (!inView) {
      EXPECT_EQ(prompts.messages[0].text, L"There are unsaved changes.\nDiscard them?");
    }
    EXPECT_EQ(IsWindowVisible(Dialog()) != FALSE, inView);
  });
  EXPECT_EQ(result, INT_PTR(inView ? -2 : IDCANCEL));
}

INSTANTIATE_TEST_SUITE_P(Keyboard, ViewDragEscapeTest,
                         ::testing::Values(EscapeCase{"InTheList", false},
                                           EscapeCase{"InTheView", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another window taking the pointer during a drag (a message box, a switch
// to another program) ends it where it is, as a release would: the fields
// keep what it typed, as one change of typing each, which the field's own
// undo takes back; Esc is the dialog's again, and the pointer moves nothing.
struct LostPointerCase {
  const char* name;
  bool toDialog;  // the dialog takes the pointer, else nothing has it
};

void PrintTo(const LostPointerCase& c, std::ostream* os) { *os << c.name; }

class ViewDragLostPointerTest : public HardpointViewWindowTest,
                                public ::testing::WithParamInterface<LostPointerCase> {};

TEST_P(ViewDragLostPointerTest, LosingThePointerEndsTheDragWhereItIs) {
  const INT_PTR result = Run([&] {
    LoadAndShow();
    const auto before = Position();
    const POINT from = MarkerIn(Pane::Top, 0);
    DragMouse(from, {37, -23}, {}, false);
    const auto moved = Position();
    ASSERT_NE(moved[0], before[0]);
    ASSERT_EQ(GetCapture(), View().Hwnd());
    if (GetParam().toDialog) {
      SetCapture(Dialog());
      ReleaseCapture();
    } else {
      ReleaseCapture();
    }
    EXPECT_EQ(GetCapture(), nullptr);
    PostMessageW(View().Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 60, from.y + 40));
    PostMessageW(View().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(from.x + 60, from.y + 40));
    Pump();
    EXPECT_EQ(Position(), moved);
    EXPECT_TRUE(Enabled(IDC_UPDATE));
    EXPECT_TRUE(frame.Logic().HardpointChanged());

    SetFocus(Control(IDC_X));
    Key('Z', true);
    EXPECT_EQ(Text(IDC_X), before[0]) << "the drag's X is one change of typing";
    EXPECT_EQ(Text(IDC_Z), moved[2]);
    SetFocus(Control(IDC_Z));
    Key('Z', true);
    EXPECT_EQ(Position(), before);
    EXPECT_FALSE(frame.Logic().HardpointChanged());

    // Nothing pending: Cancel closes without a question.
    Key(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(Dialog())) << "Esc is Cancel again";
    EXPECT_TRUE(prompts.messages.empty());
  });
  EXPECT_EQ(result, INT_PTR(IDCANCEL));
}

INSTANTIATE_TEST_SUITE_P(Taken, ViewDragLostPointerTest,
                         ::testing::Values(LostPointerCase{"ByTheDialog", true},
                                           LostPointerCase{"LetGo", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag of another hardpoint's marker picks it first, as a click does:
// the same question about an edit not yet applied, then the drag moves the
// hardpoint picked.
struct PickFirstCase {
  const char* name;
  bool edited;  // Y typed into the current one first
  int answer;   // to the question, when asked
};

void PrintTo(const PickFirstCase& c, std::ostream* os) { *os << c.name; }

class ViewDragPickTest : public HardpointViewWindowTest,
                         public ::testing::WithParamInterface<PickFirstCase> {};

TEST_P(ViewDragPickTest, ADragOfAnotherMarkerPicksItFirst) {
  const PickFirstCase& c = GetParam();
  Run([&] {
    LoadAndShow();
    if (c.edited) {
      SetCaret(IDC_Y, 0, -1);
      Type(IDC_Y, L"7");
      prompts.AnswerMessage(c.answer);
    }
    DragMouse(MarkerIn(Pane::Top, 2), {-29, 31}, {}, true);
    ASSERT_EQ(prompts.messages.size(), c.edited ? 1u : 0u);
    if (c.edited) {
      EXPECT_EQ(prompts.messages[0].text, L"Hardpoint has changed.\nDo you want to update it?");
    }
    EXPECT_EQ(frame.Logic().Table().GetValues(0).y, c.edited && c.answer == IDYES ? 7.0f : 2.0f);
    EXPECT_EQ(SelectedItem(), 2);
    EXPECT_EQ(frame.Logic().SelectedIndex(), 2);
    EXPECT_EQ(Text(IDC_NAME), L"tail");
    // tail was at 0, 0, -10: left and down in the top pane.
    EXPECT_LT(std::stod(Text(IDC_X)), 0);
    EXPECT_EQ(Text(IDC_Y), L"0");
    EXPECT_LT(std::stod(Text(IDC_Z)), -10);
    EXPECT_TRUE(Enabled(IDC_UPDATE));
    EXPECT_EQ(frame.Logic().Table().GetValues(2).z, -10.0f) << "not applied before Update";
  });
}

INSTANTIATE_TEST_SUITE_P(Questions, ViewDragPickTest,
                         ::testing::Values(PickFirstCase{"NoEdit", false, 0},
                                           PickFirstCase{"EditAnsweredYes", true, IDYES},
                                           PickFirstCase{"EditAnsweredNo", true, IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 32-bit bitmap in a memory DC, filled with one colour, and the dialog's
// font with its bold form, for the canvas to draw on.
class GdiViewCanvasTest : public ::testing::Test {
 protected:
  static COLORREF Colour(Ink ink) {
    const Rgb c = InkColour(ink);
    return RGB(c.r, c.g, c.b);
  }
  GdiViewCanvasTest() {
    LOGFONTW heavy{};
    GetObjectW(plain, sizeof heavy, &heavy);
    heavy.lfWeight = FW_BOLD;
    bold = CreateFontIndirectW(&heavy);
  }
  ~GdiViewCanvasTest() override {
    Discard();
    DeleteObject(bold);
  }
  // A new picture of width x height in colour.
  void Start(int width, int height, COLORREF colour) {
    Discard();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dc && bitmap);
    oldBitmap = SelectObject(dc, bitmap);
    oldFont = SelectObject(dc, plain);
    const RECT all{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(colour);
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    size = {width, height};
  }
  // The smallest rectangle (edges included) around the pixels of colour;
  // left > right when there are none.
  RECT Extent(COLORREF colour) const {
    RECT r{size.cx, size.cy, -1, -1};
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) {
        if (GetPixel(dc, x, y) != colour) continue;
        r = {std::min(int(r.left), x), std::min(int(r.top), y), std::max(int(r.right), x),
             std::max(int(r.bottom), y)};
      }
    }
    return r;
  }

  HFONT plain = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HFONT bold = nullptr;
  HDC dc = nullptr;

 private:
  void Discard() {
    if (!dc) return;
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    dc = nullptr;
    bitmap = nullptr;
  }
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
  SIZE size{};
};

// Names are placed by the width the canvas gives them: it is the width the
// glyphs are drawn in, for names, the current name in bold and captions,
// whatever the letters.
TEST_F(GdiViewCanvasTest, TextIsMeasuredAsItIsDrawn) {
  const std::u16string texts[] = {u"Turret", u"WWWWWWWW", u"iiiiiiii", u"nose_gun_left_07"};
  for (const std::u16string& text : texts) {
    for (int kind = 0; kind < 3; ++kind) {  // a name, the current name, a caption
      SCOPED_TRACE(std::string(text.begin(), text.end()) + " as kind " + std::to_string(kind));
      Start(400, 48, RGB(255, 255, 255));
      double width = 0;
      {
        GdiViewCanvas canvas(dc, plain, bold);
        width = canvas.TextWidth(text, kind > 0);
        if (kind < 2) {
          canvas.Label({20, 30}, text, kind == 1);
        } else {
          canvas.Caption({20, 30}, std::string(text.begin(), text.end()));
        }
      }
      const RECT glyphs = Extent(Colour(Ink::Text));
      ASSERT_LE(glyphs.left, glyphs.right) << "the text is drawn";
      // Within a pixel of the measure; the advance past the last glyph is
      // no more than its side bearing.
      EXPECT_GE(glyphs.left, 20 - 1);
      EXPECT_LE(glyphs.right, 20 + width + 1);
      EXPECT_GE(glyphs.right, 20 + width - 4);
    }
  }
}

// Where the current name crosses a stroke, the stroke gives way around its
// glyphs to the background; any other name is drawn straight over it.
TEST_F(GdiViewCanvasTest, OnlyTheCurrentNameIsDrawnOverAHaloOfTheBackground) {
  for (bool current : {false, true}) {
    SCOPED_TRACE(current ? "current" : "plain");
    // A stroke under every pixel the name can cover.
    Start(200, 48, Colour(Ink::AxisX));
    {
      GdiViewCanvas canvas(dc, plain, bold);
      canvas.Label({20, 30}, u"Turret", current);
    }
    const RECT glyphs = Extent(Colour(Ink::Text)), halo = Extent(Colour(Ink::Background));
    ASSERT_LE(glyphs.left, glyphs.right) << "the name is drawn";
    EXPECT_EQ(halo.left <= halo.right, current);
    if (!current) continue;
    // Around the glyphs, a pixel or so beyond them each way.
    EXPECT_LT(halo.left, glyphs.left);
    EXPECT_GT(halo.right, glyphs.right);
    EXPECT_LT(halo.top, glyphs.top);
    EXPECT_GT(halo.bottom, glyphs.bottom);
    EXPECT_GE(halo.left, glyphs.left - 2);
    EXPECT_LE(halo.right, glyphs.right + 2);
    EXPECT_GE(halo.top, glyphs.top - 2);
    EXPECT_LE(halo.bottom, glyphs.bottom + 2);
  }
}

}  // namespace

// The hull's picture lands pixel for pixel where the view model says, over
// what was there where it is clear, and a plate covers what is under a
// text.
TEST_F(GdiViewCanvasTest, AnImageIsDrawnPixelForPixelOverWhatIsThere) {
  Start(40, 30, RGB(10, 20, 30));
  ViewImage image;
  image.width = 6;
  image.height = 4;
  image.rgba.assign(6 * 4 * 4, 0);
  auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &image.rgba[(std::size_t(y) * 6 + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  set(0, 0, 200, 100, 50);
  set(5, 3, 1, 2, 3);
  set(2, 1, 160, 176, 198);
  {
    GdiViewCanvas canvas(dc, plain, bold);
    canvas.BeginPane(Pane::Top, {0, 0, 40, 30});
    canvas.Image({10, 7}, image);
    canvas.Plate({30, 20, 5, 5});
    canvas.EndPane();
  }
  EXPECT_EQ(GetPixel(dc, 10, 7), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(dc, 15, 10), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 12, 8), RGB(160, 176, 198));
  EXPECT_EQ(GetPixel(dc, 11, 7), Colour(Ink::Background)) << "clear: the pane's background";
  EXPECT_EQ(GetPixel(dc, 9, 7), Colour(Ink::Background)) << "beside the image";
  EXPECT_EQ(GetPixel(dc, 32, 22), Colour(Ink::Background)) << "the plate";
}
