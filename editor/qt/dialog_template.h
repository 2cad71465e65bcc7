// The main window's layout (editor/dialog_layout.h) and the conversion of
// its dialog units to pixels from the dialog font.
#pragma once

#include "editor/dialog_layout.h"

// Dialog units to pixels: x in quarters of the font's average character
// width, y in eighths of its character height (rounded like MulDiv).
struct DialogUnits {
  int averageCharWidth;
  int charHeight;
  int X(int units) const;
  int Y(int units) const;
};
