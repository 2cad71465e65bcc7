#include "editor/qt/dialog_template.h"

namespace {

// Windows' MulDiv: rounds half away from zero.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

int DialogUnits::X(int units) const { return MulDiv(units, averageCharWidth, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, charHeight, 8); }
