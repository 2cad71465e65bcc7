// The main window's layout in dialog units, made at build time from the
// Windows build's resource script, and the conversion to pixels from the
// dialog font.
#pragma once

#include <span>

enum class ControlKind { PushButton, DefaultButton, List, Edit, Label };

struct ControlLayout {
  int id;
  ControlKind kind;
  const char* text;  // nullptr: none
  int x, y, width, height;
};

struct DialogLayout {
  int width, height;
  const char* caption;
  std::span<const ControlLayout> controls;  // template order, which is the tab order
};

const DialogLayout& MainDialogLayout();

// Dialog units to pixels: x in quarters of the font's average character
// width, y in eighths of its character height (rounded like MulDiv).
struct DialogUnits {
  int averageCharWidth;
  int charHeight;
  int X(int units) const;
  int Y(int units) const;
};
