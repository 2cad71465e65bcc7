/*
 * Derives folders, names and filter entries from the text alone, without asking the disk. A drop
 * must first be a single .iff name and then becomes a FilePick through FilePickOf, as any pick
 * does. PickFolders holds the only state, the last folder picked, which serves when the current
 * file gives no folder.
 */
#include "editor/file_places.h"

#include "hardpoints/utf.h"

namespace {

std::filesystem::path FolderOf(const std::u16string& file) {
  return file.empty() ? std::filesystem::path() : PathFromUtf16(file).parent_path();
}

template <class Char>
std::basic_string_view<Char> LastComponent(std::basic_string_view<Char> path) {
  size_t start = path.size();
  while (start > 0 && path[start - 1] != Char('/') && path[start - 1] != Char('\\')) --start;
  return path.substr(start);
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
    // Folds ASCII letters only, so the answer doesn't depend on the locale.
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != want[i]) return false;
  }
  return true;
}

FilePick FilePickOf(std::u16string fullPath) {
#ifdef _WIN32
  std::u16string fileName(LastPathComponent(fullPath));
#else
  // Without a '/' the search gives npos, and npos + 1 wraps to 0: the whole path is the name.
  std::u16string fileName = fullPath.substr(fullPath.find_last_of(u'/') + 1);
#endif
  return FilePick{std::move(fullPath), std::move(fileName)};
}

std::optional<FilePick> DroppedMeshFile(const std::vector<std::u16string>& paths) {
  if (paths.size() != 1 || !IsMeshFileName(paths[0])) return std::nullopt;
  return FilePickOf(paths[0]);
}

std::vector<FilterEntry> FilterEntries(std::u16string_view filter) {
  std::vector<std::u16string_view> parts;
  for (size_t from = 0;;) {
    const size_t bar = filter.find(u'|', from);
    parts.push_back(filter.substr(from, bar == filter.npos ? filter.npos : bar - from));
    if (bar == filter.npos) break;
    from = bar + 1;
  }
  std::vector<FilterEntry> entries;
  // Takes the parts in pairs: "A|*.a||" splits into "A", "*.a", "" and "", and the empty name at
  // index 2 ends the loop. A last name with no '|' after it has no partner and is dropped.
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
    entries.push_back({std::u16string(parts[i]), std::u16string(parts[i + 1])});
  }
  return entries;
}

std::u16string_view LastPathComponent(std::u16string_view path) { return LastComponent(path); }
std::wstring_view LastPathComponent(std::wstring_view path) { return LastComponent(path); }
