// One mesh file opened by a command: its table and the document that loads
// and saves it, with the document's messages kept for stderr.
#pragma once

#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hardpoints/hardpoint_document.h"
#include "hardpoints/hardpoint_table.h"
#include "iff/file_io.h"

class MeshFile {
 public:
  MeshFile();
  MeshFile(const MeshFile&) = delete;
  MeshFile& operator=(const MeshFile&) = delete;

  // path is the argument as given, bytes kept as they are; "-" reads the
  // mesh from in. On failure, Message() holds the document's own message.
  bool Load(const std::string& path, std::istream& in);
  // Load for a command that writes the file back: the file stays locked
  // against other such commands until this object is gone. Waits a few
  // seconds for a lock another process holds.
  bool LoadForEdit(const std::string& path, std::istream& in);
  // Save in two steps: the complete new file made ready, then put in place
  // ("-": written to out). On failure Message() says why.
  bool PrepareSave(const std::string& target);
  bool CommitSave(std::ostream& out);
  bool Save(const std::string& target, std::ostream& out) {
    return PrepareSave(target) && CommitSave(out);
  }
  // Whether the file could be saved as it is, and if not, why (Message()).
  bool CanSave();

  // The file's bytes as loaded.
  std::string_view LoadedBytes() const;

  HardpointTable& Table() { return table; }
  const HardpointTable& Table() const { return table; }
  const std::string& Message() const { return message; }

 private:
  HardpointTable table;
  std::string message;
  HardpointDocument document;
  FileLock lock;
  FileReplacement replacement;
  bool toStream = false;
};

// Indices of the records whose name equals name exactly (case-sensitive).
std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name);
