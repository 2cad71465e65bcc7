#include "editor/view_placement.h"

#include <algorithm>

ScreenRect PlaceBeside(const ScreenRect& dialog, const ScreenRect& work, int width, int height) {
  height = std::min(height, work.Height());
  const int top = std::max(std::min(dialog.top, work.bottom - height), work.top);
  const int rightRoom = work.right - std::max(dialog.right, work.left);
  const int leftRoom = std::min(dialog.left, work.right) - work.left;
  int left;
  if (width <= rightRoom) {
    left = dialog.right;
  } else if (width <= leftRoom) {
    left = dialog.left - width;
  } else if (rightRoom >= leftRoom && rightRoom > 0) {
    width = rightRoom;
    left = dialog.right;
  } else if (leftRoom > 0) {
    width = leftRoom;
    left = work.left;
  } else {
    // No room beside the dialog at all (it fills the work area): inside the
    // area, over it, rather than off the screen.
    width = std::min(width, work.Width());
    left = work.right - width;
  }
  return {left, top, left + width, top + height};
}
