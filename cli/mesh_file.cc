#include "cli/mesh_file.h"

#include <chrono>

#include "editor/save_failure.h"
#include "hardpoints/utf.h"

namespace {

// Long enough for any other command's whole edit of a mesh.
constexpr std::chrono::seconds kLockWait{5};

// 9999999 as 9,999,999.
std::string WithThousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = int(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
    digits.insert(std::size_t(at), ",");
  return digits;
}

}  // namespace

MeshFile::MeshFile()
    : document(table, [this](const std::u16string& text) { message = ToUtf8(text); }) {}

bool MeshFile::Load(const std::filesystem::path& path) {
  message.clear();
  return document.Load(path);
}

bool MeshFile::LoadForEdit(const std::filesystem::path& path) {
  message.clear();
  if (std::error_code error = lock.Acquire(path, kLockWait)) {
    message = error.message();
    return false;
  }
  return Load(path);
}

bool MeshFile::Save(const std::filesystem::path& target) { return PrepareSave(target) && CommitSave(); }

bool MeshFile::PrepareSave(const std::filesystem::path& target) {
  message.clear();
  if (!document.PrepareCopy()) {
    message = ToUtf8(SaveFailureMessage(document.LastSaveError()));
    if (document.LastSaveError() == SaveError::TooLarge)
      message += " (" + WithThousands(document.CopySize()) + " bytes; the limit is " +
                 WithThousands(HardpointDocument::kWriterCapacity) + ")";
    return false;
  }
  const IffImage& copy = *document.Writer();
  if (std::error_code error =
          replacement.Prepare(target, copy.Buffer(), std::size_t(copy.LevelAt(0).size))) {
    message = error.message();
    return false;
  }
  return true;
}

bool MeshFile::CommitSave() {
  message.clear();
  if (std::error_code error = replacement.Commit()) {
    message = error.message();
    return false;
  }
  return true;
}

std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name) {
  std::vector<int> found;
  for (int i = 0; i < table.Count(); ++i) {
    if (table.NameAt(i) == name) found.push_back(i);
  }
  return found;
}
