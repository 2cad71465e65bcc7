#include "editor/dialog/main_frame_input.h"

#include <shellapi.h>

#include <iterator>
#include <string>

#include "editor/control_ids.h"
#include "editor/dialog/wide_text.h"
#include "editor/file_places.h"

const Shortcut kMainShortcuts[] = {
    {'O', true, false, IDC_LOAD, 0},
    {'S', true, false, IDC_SAVE, 0},
    {'S', true, true, IDC_SAVE_AS, 0},
    {VK_DELETE, false, false, IDC_DELETE, IDC_HARDPOINT_LIST},
};
const std::size_t kMainShortcutCount = std::size(kMainShortcuts);

std::optional<FilePick> DroppedMeshFile(HDROP drop) {
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return std::nullopt;
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0 || length > 32767) return std::nullopt;
  std::wstring path(length + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
  const std::u16string full = Utf16(path);
  if (!IsMeshFileName(full)) return std::nullopt;
  return FilePick{full, std::u16string(LastPathComponent(full))};
}
