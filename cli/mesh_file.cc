#include "cli/mesh_file.h"

#include "editor/save_failure.h"
#include "hardpoints/utf.h"

MeshFile::MeshFile()
    : document(table, [this](const std::u16string& text) { message = ToUtf8(text); }) {}

bool MeshFile::Load(const std::string& path) {
  message.clear();
  return document.Load(ToUtf16(path));
}

bool MeshFile::Save(const std::string& target) {
  message.clear();
  if (document.Save(target)) return true;
  message = ToUtf8(SaveFailureMessage(document.LastSaveError()));
  return false;
}

std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name) {
  std::vector<int> found;
  for (int i = 0; i < table.Count(); ++i) {
    if (table.NameAt(i) == name) found.push_back(i);
  }
  return found;
}
