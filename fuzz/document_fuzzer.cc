// Arbitrary bytes as a mesh file through the document: Load, and when that
// succeeds, Save, Load the copy and check that nothing was lost or bent: the
// same hardpoints with the same names and float bytes, and a saved file whose
// every length is consistent.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/iff_check.h"
#include "fuzz/temp_dir.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"

namespace {

const std::u16string kLoadMessages[] = {u"Failed to open file", u"File is not a DETA mesh",
                                        u"File does not contain a HARD form",
                                        u"File contains an invalid hardpoint"};

struct Loaded {
  HardpointTable table;
  std::vector<std::u16string> messages;
  HardpointDocument document{table, [this](const std::u16string& m) { messages.push_back(m); }};
  bool ok = false;

  explicit Loaded(const std::string& path) {
    ok = bool(document.Load(path));
    if (ok) {
      FUZZ_CHECK(messages.empty());
    } else {
      FUZZ_CHECK(messages.size() == 1 && table.Count() == 0);
      bool known = false;
      for (const auto& m : kLoadMessages) known = known || messages[0] == m;
      FUZZ_CHECK(known);
    }
  }
};

bool SameFloatBytes(const FileFloats& a, const FileFloats& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * 12) == 0;
}

// Every FORM "HARD" of the saved file holds exactly the table, one chunk
// "HARD" per record: the 48 float bytes, the name, a NUL, a zero to even.
void CheckHardForms(std::span<const std::uint8_t> bytes, const std::vector<CheckedElement>& level,
                    const HardpointTable& table, int& hardForms) {
  for (const CheckedElement& e : level) {
    if (!e.isForm) continue;
    if (e.type != MakeIffTag("HARD")) {
      CheckHardForms(bytes, e.children, table, hardForms);
      continue;
    }
    ++hardForms;
    FUZZ_CHECK(int(e.children.size()) == table.Count());
    for (int i = 0; i < table.Count(); ++i) {
      const CheckedElement& chunk = e.children[std::size_t(i)];
      FUZZ_CHECK(!chunk.isForm && chunk.id == MakeIffTag("HARD"));
      const std::string name = ToUtf8(table.NameAt(i));
      const std::int64_t used = 48 + std::int64_t(name.size()) + 1;
      FUZZ_CHECK(chunk.length == used + (used & 1));
      const std::uint8_t* data = bytes.data() + chunk.dataOffset;
      const FileFloats floats = table.FileFloatsAt(i);
      FUZZ_CHECK(std::memcmp(data, floats.data(), 48) == 0);
      FUZZ_CHECK(std::memcmp(data + 48, name.data(), name.size()) == 0);
      for (std::int64_t k = 48 + std::int64_t(name.size()); k < chunk.length; ++k) {
        FUZZ_CHECK(data[k] == 0);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = TempPath("input.iff");
  static const std::string saved = TempPath("saved.iff");
  static const std::string again = TempPath("again.iff");
  WriteFileBytes(input, data, size);
  std::remove(saved.c_str());

  Loaded first(input);
  if (!first.ok) return 0;
  const HardpointTable& table = first.table;
  // A name in the table is at most what the file held.
  FUZZ_CHECK(std::int64_t{table.Count()} * 56 <= std::int64_t(size));

  // The float bytes are those of the file, moved unchanged.
  std::vector<ChunkData> chunks;
  const std::span<const std::uint8_t> original(data, size);
  if (LocateHardpointChunks(original, chunks)) {
    FUZZ_CHECK(int(chunks.size()) == table.Count());
    for (int i = 0; i < table.Count(); ++i) {
      const FileFloats floats = table.FileFloatsAt(i);
      FUZZ_CHECK(chunks[std::size_t(i)].length >= 48);
      FUZZ_CHECK(std::memcmp(data + chunks[std::size_t(i)].offset, floats.data(), 48) == 0);
    }
  }

  if (const Status written = first.document.Save(saved); !written) {
    // Only a copy too large for the writer, or one that would lose part of a
    // damaged file, may be refused, and then the target is left alone.
    FUZZ_CHECK(written.Why() == Cause::TooLarge || written.Why() == Cause::Damaged);
    FUZZ_CHECK(std::fopen(saved.c_str(), "rb") == nullptr);
    FUZZ_CHECK(first.document.Path() == input);
    return 0;
  }
  FUZZ_CHECK(first.document.Path() == saved);

  const std::vector<std::uint8_t> savedBytes = ReadFileBytes(saved);
  FUZZ_CHECK(savedBytes.size() <= std::size_t(HardpointDocument::kWriterCapacity));
  std::vector<CheckedElement> top;
  FUZZ_CHECK(ParseWrittenIff(savedBytes, top));
  int hardForms = 0;
  CheckHardForms(savedBytes, top, table, hardForms);
  FUZZ_CHECK(hardForms >= 1);

  Loaded second(saved);
  FUZZ_CHECK(second.ok);
  FUZZ_CHECK(second.table.Count() == table.Count());
  for (int i = 0; i < table.Count(); ++i) {
    FUZZ_CHECK(second.table.NameAt(i) == table.NameAt(i));
    FUZZ_CHECK(SameFloatBytes(second.table.FileFloatsAt(i), table.FileFloatsAt(i)));
  }

  // The copy is a fixed point: saving it again changes nothing. Each save
  // fills a fresh 10 MB writer, so only every fourth input pays for this.
  if (size % 4 != 0) return 0;
  FUZZ_CHECK(second.document.Save(again));
  FUZZ_CHECK(ReadFileBytes(again) == savedBytes);
  return 0;
}
