/*
 * Turns a step number into one editing command, so a run can be replayed or checked step by step
 * without stored state. KillSessionStep looks at the table's current count, draws a record and a
 * command from the step number, fills the fields the command needs and hands its id to the run
 * callback. KillSessionMesh builds the starting file, and TableBits flattens a table into text
 * that can be compared exactly.
 */
#include "editor/kill_session.h"

#include <cstring>
#include <functional>

#include "editor/commands.h"
#include "hardpoints/hardpoint_edits.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"
#include "testing/iff_bytes.h"

namespace {

// A fixed pseudo-random sequence (64-bit LCG): the same on every platform.
std::uint32_t Draw(int n, int salt) {
  std::uint64_t x = std::uint64_t(n) * 6364136223846793005ull + std::uint64_t(salt) * 1442695040888963407ull;
  for (int k = 0; k < 3; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
  // The high bits are kept because an LCG's low bits repeat quickly; 31 of them always fit a
  // non-negative int.
  return std::uint32_t(x >> 33);
}

// A value as a user types it: up to three decimals, which few floats hold
// exactly.
std::u16string Typed(int n, int salt) {
  // Runs from -100000 to 100000: a draw of 123456 gives 23456, typed as 23.456.
  const int thousandths = int(Draw(n, salt) % 200001) - 100000;
  return FormatValue(float(thousandths) / 1000.0f);
}

}  // namespace

void KillSessionStep(Editor& editor, EditorView& window, int n,
                     const std::function<void(int id)>& run) {
  const int count = editor.Table().Count();
  // The count check also keeps % from dividing by zero on an empty table.
  if (count > 0) editor.OnViewPick(int(Draw(n, 1) % std::uint32_t(count)));
  // Few records left: add; many: delete; else any command.
  std::uint32_t kind = Draw(n, 2) % 9;
  if (count < 3) kind = 1;
  // Only a drawn Add becomes a Delete here, so Duplicate and Mirror can still grow the table past
  // 12.
  if (count > 12 && kind == 1) kind = 2;
  switch (kind) {
    case 0:  // Update of typed values
      window.SetFieldText(IDC_X, Typed(n, 3));
      window.SetFieldText(IDC_YAW, Typed(n, 4));
      window.SetFieldText(IDC_NAME, u"pt" + ToUtf16(std::to_string(n)));
      run(IDC_UPDATE);
      return;
    case 1:  // Add
      window.SetFieldText(IDC_NAME, u"add" + ToUtf16(std::to_string(n)));
      window.SetFieldText(IDC_Z, Typed(n, 5));
      window.SetFieldText(IDC_PITCH, Typed(n, 6));
      run(IDC_ADD);
      return;
    case 2:
      run(IDC_DELETE);
      return;
    case 3:
      run(IDM_DUPLICATE);
      return;
    case 4:
      run(Draw(n, 7) % 2 ? IDM_MIRROR_YZ : IDM_MIRROR_XY);
      return;
    case 5:
    case 6:
      window.FocusControl(IDC_HARDPOINT_LIST);
      run(IDM_UNDO);
      return;
    case 7:
      window.FocusControl(IDC_HARDPOINT_LIST);
      run(IDM_REDO);
      return;
    default: {  // a drag applied
      ViewMove move;
      for (int axis = 0; axis < 3; ++axis) {
        // Eighths from -125 to 125, which a float holds exactly: 1003 gives 3 / 8 = 0.375.
        move.position[axis] = float(int(Draw(n, 8 + axis) % 2001) - 1000) / 8.0f;
      }
      editor.OnViewMove(move);
      move.step = ViewMove::Step::Done;
      editor.OnViewMove(move);
      run(IDC_UPDATE);
      return;
    }
  }
}

std::string KillSessionMesh() {
  std::string hard;
  const char* names[] = {"Gun_L", "Gun_R", "Engine", "Dock"};
  for (int i = 0; i < 4; ++i) {
    EditorValues values{float(i) - 1.5f, 0.25f * float(i), 3.0f, 10.0f * float(i), 0, 0};
    const FileFloats floats = FileFloatsFromTransform(TransformFromValues(values));
    hard += test_support::Chunk("HARD", test_support::HardpointData(floats, std::string(names[i]) + '\0'));
  }
  return test_support::Form("DETA", test_support::Form("HARD", hard));
}

std::string TableBits(const HardpointTable& table) {
  std::string bits;
  for (int i = 0; i < table.Count(); ++i) {
    bits += ToUtf8(table.NameAt(i)) + ':';
    for (const float f : table.FileFloatsAt(i)) {
      std::uint32_t u;
      // Copying the bits tells 0 from -0, which == would not; 1.0f becomes 1065353216.
      std::memcpy(&u, &f, sizeof u);
      bits += std::to_string(u) + ',';
    }
    bits += '\n';
  }
  return bits;
}
