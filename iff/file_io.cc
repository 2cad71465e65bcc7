// What every platform shares: the causes of a failed write that have no
// system error number, and a replacement in one step.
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

std::error_code WriteWholeFile(const std::filesystem::path& path, const void* bytes,
                               std::size_t size) {
  FileReplacement replacement;
  if (std::error_code error = replacement.Prepare(path, bytes, size)) return error;
  return replacement.Commit();
}
