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
