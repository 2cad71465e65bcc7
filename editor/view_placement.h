// Where a tool window that shows beside the dialog goes on the screen: beside
// the dialog on its right where it fits in the work area, else on its left,
// else on the roomier side made narrower. It never covers the dialog while
// the work area has room beside it, and always stays inside the work area;
// the dialog itself never moves. In screen pixels, as the platform gives
// them.
#pragma once

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

// width x height is the size the window would like; its top is the
// dialog's, moved up where the bottom would leave the work area.
ScreenRect PlaceBeside(const ScreenRect& dialog, const ScreenRect& work, int width, int height);
