/*
 * Reads a drop by count, then each path's length and text, keeping one entry per dropped file.
 */
#include "editor/dialog/main_frame_input.h"

#include <shellapi.h>

#include "editor/dialog/wide_text.h"

std::vector<std::u16string> DroppedPaths(HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::u16string> paths(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0 || length > 32767) continue;  // left empty: not taken
    // Room for the terminating null; resize then cuts it off.
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    paths[i] = Utf16(path);
  }
  return paths;
}
