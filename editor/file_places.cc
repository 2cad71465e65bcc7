#include "editor/file_places.h"

#include "hardpoints/utf.h"

namespace {

std::filesystem::path FolderOf(const std::u16string& file) {
  return file.empty() ? std::filesystem::path() : PathFromUtf16(file).parent_path();
}

}  // namespace

std::filesystem::path PickFolders::StartFolder(const std::u16string& currentFile) const {
  std::filesystem::path folder = FolderOf(currentFile);
  return folder.empty() ? last : folder;
}

void PickFolders::Picked(const std::u16string& path) {
  std::filesystem::path folder = FolderOf(path);
  if (!folder.empty()) last = std::move(folder);
}

bool IsMeshFileName(const std::u16string& path) {
  if (path.size() < 4) return false;
  const std::u16string_view tail = std::u16string_view(path).substr(path.size() - 4);
  const char16_t* const want = u".iff";
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = tail[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != want[i]) return false;
  }
  return true;
}
