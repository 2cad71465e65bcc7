// Helpers for driving the real main window under test: mesh files on disk,
// a modal run with a script inside it, and real control messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/dialog/scripted_prompter.h"
#include "editor/dialog/zun_main_frame.h"
#include "editor/host_scenarios.h"
#include "hardpoints/matrix4.h"
#include "testing/scratch_dir.h"

// A menu as it showed while open.
struct ShownMenuItem {
  std::wstring text;  // as given, the key after a tab; empty for a separator
  UINT id = 0;
  UINT state = 0;  // GetMenuState's flags
};

struct ShownMenu {
  bool opened = false;
  std::vector<ShownMenuItem> items;
  RECT place{};         // its window on the screen
  bool chosen = false;  // the item asked for was there and Enter pressed on it
};

// Works the first menu whose modal loop runs while open() does, from inside
// that loop as a user would with keys: reads it, then moves to the item
// whose text (before its tab, without mnemonic marks) is choose and presses
// Enter; with choose empty or not there, presses Escape.
ShownMenu WorkMenu(const std::function<void()>& open, const std::wstring& choose = L"");
// An item's text before its tab, without mnemonic marks; its key after it.
std::wstring MenuItemName(const std::wstring& text);
std::wstring MenuItemKey(const std::wstring& text);

// Records of the table, as the mesh builder takes them.
std::vector<MeshPoint> PointsOf(const HardpointTable& table);

class DialogTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Runs the main window modally; script runs inside the modal loop once the
  // window is up. Ends the run afterwards if the script left it open.
  INT_PTR Run(const std::function<void()>& script);
  // Dispatches every queued message, as the modal loop would.
  void Pump();

  HWND Dialog() const { return frame.Hwnd(); }
  HWND Control(int id) const { return GetDlgItem(frame.Hwnd(), id); }
  std::wstring Text(int id) const;
  std::wstring Title() const;
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
  FieldSelection Caret(int id) const;

  void SetCaret(int id, int start, int end);
  // A key pressed and released where the focus is, with Ctrl and Shift held
  // as asked, through the modal loop's own dispatch.
  void Key(UINT key, bool control = false, bool shift = false);
  void Type(int id, const std::wstring& keys);  // WM_CHAR per character
  void Click(int id);                           // BM_CLICK
  int SelectedItem() const;
  void ClickListItem(int item);  // mouse down and up on the item
  // The right button down and up on the item, or on the list below its
  // items for -1.
  void RightClickListItem(int item);
  std::wstring ItemText(int item) const;

  // Loads path through the Load button.
  void LoadThroughButton(const std::filesystem::path& path);

  Zun_MainFrame frame;
  ScriptedPrompter prompts;
  test_support::ScratchDir scratch;
  const std::filesystem::path dir = scratch.Path();  // a fresh folder per test
};

// With a mesh of three hardpoints written to dir/ship.iff.
class ShipDialogTest : public DialogTest {
 public:
  void SetUp() override {
    DialogTest::SetUp();
    original = {PointAt("nose_gun", 1, 2, 3), PointAt("left_wing", -4.5f, 0, 0.25f),
                PointAt("tail", 0, 0, -10)};
    mesh = dir / "ship.iff";
    WriteBytes(mesh, MeshBytes(original));
  }

  std::vector<MeshPoint> original;
  std::filesystem::path mesh;
};
