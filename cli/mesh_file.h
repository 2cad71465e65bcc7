// One mesh file opened by a command: its table and the document that loads
// and saves it.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "cli/standard_streams.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/hardpoint_table.h"
#include "iff/file_io.h"

class MeshFile {
 public:
  MeshFile();
  MeshFile(const MeshFile&) = delete;
  MeshFile& operator=(const MeshFile&) = delete;

  // path is the argument as given, bytes kept as they are; "-" reads the
  // mesh from in. A failure is the document's own.
  Status Load(const std::string& path, std::istream& in);
  // Load for a command that writes the file back: the file stays locked
  // against other such commands until this object is gone. Waits a few
  // seconds for a lock another process holds.
  Status LoadForEdit(const std::string& path, std::istream& in);
  // Save in two steps: the complete new file made ready, then put in place
  // ("-": written to out; a pipe or a device is written as a stream).
  Status PrepareSave(const std::string& target);
  Status CommitSave(std::ostream& out);
  Status Save(const std::string& target, std::ostream& out) {
    if (Status prepared = PrepareSave(target); !prepared) return prepared;
    return CommitSave(out);
  }
  // Whether the file could be saved as it is, and if not, why.
  Status CanSave();

  // The file's bytes as loaded.
  std::string_view LoadedBytes() const;

  HardpointTable& Table() { return table; }
  const HardpointTable& Table() const { return table; }

 private:
  HardpointTable table;
  HardpointDocument document;
  FileLock lock;
  FileReplacement replacement;
  bool toStream = false;
  std::unique_ptr<DescriptorOutput> streamFile;  // a target written as a stream
};

// Indices of the records whose name equals name exactly (case-sensitive).
std::vector<int> FindNamed(const HardpointTable& table, const std::u16string& name);
