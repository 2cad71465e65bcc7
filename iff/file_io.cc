// What every platform shares: the causes of a failed read or write that have
// no system error number, and a replacement in one step.
#include "iff/file_io.h"

namespace {

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  std::string message(int value) const override {
    switch (FileErrc(value)) {
      case FileErrc::NotRegularFile:
        return "Not a regular file";
      case FileErrc::LockedByAnotherProcess:
        return "locked by another process";
      case FileErrc::ChangedWhileRead:
        return "File changed while it was read";
    }
    return "Unknown error";
  }
};

}  // namespace

const std::error_category& FileCategory() {
  static const FileErrorCategory category;
  return category;
}

std::error_code make_error_code(FileErrc error) { return {int(error), FileCategory()}; }

Status WriteStatus(std::error_code error) {
  if (!error) return Done{};
  return Status(Cause::CannotWrite, error);
}

Status WriteWholeFile(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  FileReplacement replacement;
  if (Status prepared = replacement.Prepare(path, bytes, size); !prepared) return prepared;
  return replacement.Commit();
}
