// The hardpoint view's tool window beside the real dialog, driven by real
// messages: F2 and the system menu, clicks on markers, typed values.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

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
    // Beside it, as far as the screen's work area lets it.
    const RECT area = WorkArea();
    EXPECT_EQ(view.left, std::min(dialog.right, area.right - (view.right - view.left)));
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
// monitor: beside the dialog where there is room, else pushed in from the
// edge it would cross.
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
    SendMessageW(Dialog(), WM_SYSCOMMAND, HardpointViewWindow::kMenuCommand, 0);
    ASSERT_TRUE(View().Shown());
    RECT view{};
    GetWindowRect(View().Hwnd(), &view);
    EXPECT_GE(view.left, area.left);
    EXPECT_GE(view.top, area.top);
    EXPECT_LE(view.right, area.right);
    EXPECT_LE(view.bottom, area.bottom);
    if (dialog.right + (view.right - view.left) <= area.right) {
      EXPECT_EQ(view.left, dialog.right) << "room beside the dialog";
    } else {
      EXPECT_EQ(view.right, area.right);
    }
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

// Where the current name crosses a stroke, the stroke gives way around its
// glyphs to the background; any other name is drawn straight over it.
TEST(GdiViewCanvasTest, OnlyTheCurrentNameIsDrawnOverAHaloOfTheBackground) {
  auto colour = [](Ink ink) {
    const Rgb c = InkColour(ink);
    return RGB(c.r, c.g, c.b);
  };
  constexpr int kWidth = 200, kHeight = 48;
  HFONT plain = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW heavy{};
  GetObjectW(plain, sizeof heavy, &heavy);
  heavy.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectW(&heavy);
  for (bool current : {false, true}) {
    SCOPED_TRACE(current ? "current" : "plain");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dc && bitmap);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, plain);
    // A stroke under every pixel the name can cover.
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH stroke = CreateSolidBrush(colour(Ink::AxisX));
    FillRect(dc, &all, stroke);
    DeleteObject(stroke);
    {
      GdiViewCanvas canvas(dc, plain, bold);
      canvas.Label({20, 30}, u"Turret", current);
    }
    RECT glyphs{kWidth, kHeight, -1, -1}, halo = glyphs;
    auto grow = [](RECT& r, int x, int y) {
      r = {std::min(int(r.left), x), std::min(int(r.top), y), std::max(int(r.right), x),
           std::max(int(r.bottom), y)};
    };
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF p = GetPixel(dc, x, y);
        if (p == colour(Ink::Background)) grow(halo, x, y);
        if (p == colour(Ink::Text)) grow(glyphs, x, y);
      }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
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
  DeleteObject(bold);
}

}  // namespace
