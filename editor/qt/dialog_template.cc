#include "editor/qt/dialog_template.h"

#include <array>

#include "editor/control_ids.h"

namespace {

// kControls and kMainDialog, from the Windows resource script.
#include "main_dialog_layout.inc"

// Windows' MulDiv: rounds half away from zero.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

const DialogLayout& MainDialogLayout() { return kMainDialog; }

int DialogUnits::X(int units) const { return MulDiv(units, averageCharWidth, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, charHeight, 8); }
