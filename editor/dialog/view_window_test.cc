// The hardpoint view's tool window beside the real dialog, driven by real
// messages: F2 and the system menu, clicks on markers, typed values.
#include <windows.h>

#include <commctrl.h>

#include "editor/dialog/dialog_test_support.h"

namespace {

// Runs the real dialog on a mesh file of four hardpoints, written but not yet loaded. The tests
// name them by list position: 0 nose_gun, 1 left_wing, 2 tail, 3 right_wing.
class ViewWindowTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    mesh = dir / "ship.iff";
    WriteBytes(mesh,
               MeshBytes({PointAt("nose_gun", 1, 2, 3), PointAt("left_wing", -4.5f, 0, 0.25f),
                          PointAt("tail", 0, 0, -10), PointAt("right_wing", 4.5f, 0, 0.25f)}));
  }

  ViewWindow& View() { return frame.View(); }
  // A key as the keyboard delivers it: queued for the dialog's loop.
  void PressKey(HWND target, WPARAM key) {
    // The last argument holds the key's state bits: a repeat count of 1, and for the release also
    // the two top bits, key was down and is going up.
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
      // Adding 0.5 before the cut rounds to the nearest pixel, so 41.6 becomes 42. The hit test
      // then rules out a pane where another marker takes the click at that point.
      const POINT p{LONG(axes->origin.x + 0.5), LONG(axes->origin.y + 0.5)};
      if (view.HitTest({double(p.x), double(p.y)}) == item) return p;
    }
    ADD_FAILURE() << "no pane shows marker " << item << " on its own";
    return {};
  }
  void ClickMarker(int item) {
    const POINT p = MarkerOf(item);
    // Both messages carry client coordinates of the view window, the ones its panes are laid out
    // in.
    PostMessageW(View().Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(View().Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }

  std::filesystem::path mesh;
};

TEST_F(ViewWindowTest, F2AndTheSystemMenuShowItBesideTheDialog) {
  Run([&] {
    RECT before{};
    GetWindowRect(Dialog(), &before);
    ASSERT_NE(View().Hwnd(), nullptr);
    EXPECT_FALSE(View().Shown());
    // The focus is set first so that the check below can tell whether showing the view took it
    // away.
    SetFocus(Control(IDC_HARDPOINT_LIST));
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    EXPECT_TRUE(View().Shown());
    RECT dialog{}, view{};
    GetWindowRect(Dialog(), &dialog);
    GetWindowRect(View().Hwnd(), &view);
    EXPECT_TRUE(EqualRect(&before, &dialog)) << "the dialog keeps its place and size";
    EXPECT_EQ(view.left, dialog.right);
    EXPECT_EQ(view.top, dialog.top);
    EXPECT_EQ(GetWindow(View().Hwnd(), GW_OWNER), Dialog());
    // The keys still go where they went.
    EXPECT_EQ(GetFocus(), Control(IDC_HARDPOINT_LIST));
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    EXPECT_FALSE(View().Shown());

    // FALSE asks for the window's own copy of the system menu, the one the dialog added its
    // entries to.
    HMENU menu = GetSystemMenu(Dialog(), FALSE);
    wchar_t text[64] = {};
    GetMenuStringW(menu, ViewWindow::kMenuCommand, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"Hardpoint &view\tF2");
    SendMessageW(Dialog(), WM_SYSCOMMAND, ViewWindow::kMenuCommand, 0);
    EXPECT_TRUE(View().Shown());
    EXPECT_EQ(GetMenuState(menu, ViewWindow::kMenuCommand, MF_BYCOMMAND) & MF_CHECKED,
              UINT(MF_CHECKED));
    // Its close box hides it; the dialog goes on.
    SendMessageW(View().Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(View().Shown());
    EXPECT_TRUE(IsWindow(Dialog()));
  });
}

TEST_F(ViewWindowTest, AClickOnAMarkerSelectsAsTheListDoes) {
  Run([&] {
    LoadThroughButton(mesh);
    PressKey(Control(IDC_HARDPOINT_LIST), VK_F2);
    ASSERT_TRUE(View().Shown());
    UpdateWindow(View().Hwnd());  // a real paint, before the click
    // The pick runs as one handler, and the list control catches up with the model when it
    // returns, so the checks below can read the control itself.
    ClickMarker(2);
    EXPECT_EQ(SelectedItem(), 2);
    EXPECT_EQ(frame.GetEditor().SelectedIndex(), 2);
    EXPECT_EQ(Text(IDC_NAME), L"tail");
    EXPECT_EQ(Text(IDC_Z), L"-10");
    EXPECT_EQ(frame.List().GetSelectionMark(), 2);
    EXPECT_TRUE(prompts.messages.empty());
  });
}

TEST_F(ViewWindowTest, AClickWithAnUnappliedEditAsksAndTheGhostFollowsTyping) {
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
    // Only X was edited: across, the ghost stands with item 3 at X 4.5; in height it stays with
    // item 0. The positions are computed separately, hence the tolerance.
    EXPECT_NEAR(ghost->origin.x, view.AxesOf(Pane::Front, 3)->origin.x, 1e-6);
    EXPECT_NEAR(ghost->origin.y, view.AxesOf(Pane::Front, 0)->origin.y, 1e-6);

    // Queued before the click, because the question comes up while the click is being handled.
    // With nothing queued the prompter would answer IDCANCEL.
    prompts.AnswerMessage(IDNO);
    ClickMarker(1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Hardpoint has changed.\nDo you want to update it?");
    EXPECT_EQ(SelectedItem(), 1);
    EXPECT_EQ(Text(IDC_NAME), L"left_wing");
    // No drops the typed 4.5: item 0 keeps its X of 1, the selection moves on and the ghost goes
    // with the edit.
    EXPECT_EQ(frame.GetEditor().Table().GetValues(0).x, 1.0f);
    EXPECT_FALSE(View().Model().GhostAxes(Pane::Top));
  });
}

}  // namespace
