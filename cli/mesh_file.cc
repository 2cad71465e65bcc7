#include "cli/mesh_file.h"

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
  switch (document.LastSaveError()) {
    case SaveError::TooLarge:
      message = "The file would grow past " + std::to_string(HardpointDocument::kWriterCapacity) +
                " bytes; nothing was written";
      break;
    case SaveError::None:
    case SaveError::CannotWrite:
      // The editor's message for a file it cannot write.
      message = "File is open or is read only";
      break;
  }
  return false;
}

std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name) {
  std::vector<int> found;
  for (int i = 0; i < table.Count(); ++i) {
    if (table.NameAt(i) == name) found.push_back(i);
  }
  return found;
}
