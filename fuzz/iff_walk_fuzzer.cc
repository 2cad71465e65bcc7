// Arbitrary bytes loaded into an image and walked with every navigation
// operation: enter every FORM, open and read every chunk, count, find, leave,
// rewind. The walk must stay inside the buffer, end, and agree with itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/temp_dir.h"
#include "iff/iff_image.h"

namespace {

struct Step {
  std::int32_t depth, start, cursor;
  IffTag id;
  bool operator==(const Step&) const = default;
};

class Walker {
 public:
  explicit Walker(IffImage& image) : image(image), budget(std::int64_t{image.Capacity()} / 8 + 2) {}

  std::vector<Step> trace;
  std::set<IffTag> formTypes;

  // Walks the current level and everything inside it.
  void WalkLevel() {
    FUZZ_CHECK(image.Depth() >= 0 && image.Depth() < IffImage::kLevelCount);
    const IffLevel level = Here();
    const std::int32_t counted = image.CountElements();
    FUZZ_CHECK(counted >= 0 && counted <= level.size / 8 + 1);
    FUZZ_CHECK(Here().cursor == level.cursor);
    FUZZ_CHECK(image.CountElements() == counted);

    while (!image.AtLevelEnd()) {
      FUZZ_CHECK(--budget >= 0);
      const std::int32_t depth = image.Depth();
      const IffLevel before = Here();
      const IffTag id = image.ElementIdAtCursor();
      trace.push_back({depth, before.start, before.cursor, id});
      if (image.IsFormAtCursor()) {
        formTypes.insert(id);
        FUZZ_CHECK(!image.OpenChunk());
        FUZZ_CHECK(image.ChunkDataOffset() == 0);
        if (image.EnterForm()) {
          FUZZ_CHECK(image.Depth() == depth + 1);
          FUZZ_CHECK(image.LevelAt(depth).cursor == before.cursor);
          FUZZ_CHECK(Here().start == before.start + before.cursor);
          FUZZ_CHECK(Here().cursor == 12);
          FUZZ_CHECK(std::int64_t{Here().start} + Here().size <= image.Capacity());
          WalkLevel();
          image.LeaveForm();
          FUZZ_CHECK(image.Depth() == depth);
        } else {
          FUZZ_CHECK(image.Depth() == depth && Here().cursor == before.cursor);
          FUZZ_CHECK(image.SkipElement());
        }
      } else {
        FUZZ_CHECK(!image.EnterForm());
        FUZZ_CHECK(image.Depth() == depth && Here().cursor == before.cursor);
        if (image.OpenChunk()) {
          FUZZ_CHECK(Here().cursor == before.cursor);
          ReadChunk();
          image.CloseChunk();
          FUZZ_CHECK(image.ChunkDataOffset() == 0);
        } else {
          FUZZ_CHECK(image.SkipElement());
        }
      }
      // Every step moves forward, so no walk can loop.
      FUZZ_CHECK(Here().cursor > before.cursor);
    }
    CheckAtEnd();
  }

  // Finds every FORM of the given type along the current level, reads the
  // first chunk inside each one, as the hardpoint loader does.
  void FindAll(IffTag type) {
    const std::int32_t depth = image.Depth();
    std::int32_t last = -1;
    std::int64_t finds = std::int64_t{image.Capacity()} / 12 + 1;
    while (image.FindForm(type)) {
      FUZZ_CHECK(--finds >= 0);
      FUZZ_CHECK(image.Depth() == depth + 1);
      const std::int32_t cursor = image.LevelAt(depth).cursor;
      FUZZ_CHECK(cursor > last);
      last = cursor;
      FUZZ_CHECK(Here().cursor == 12);
      FUZZ_CHECK(ReadTag(Here().start) == kFormTag && ReadTag(Here().start + 8) == type);
      if (image.OpenChunk()) {
        ReadChunk();
        image.CloseChunk();
      }
      image.LeaveForm();
      FUZZ_CHECK(image.Depth() == depth);
    }
    // A failed find puts the cursor back where it began.
    FUZZ_CHECK(image.Depth() == depth);
    const std::int32_t cursor = Here().cursor;
    FUZZ_CHECK(!image.FindForm(type));
    FUZZ_CHECK(image.Depth() == depth && Here().cursor == cursor);
  }

 private:
  const IffLevel& Here() const { return image.LevelAt(image.Depth()); }

  IffTag ReadTag(std::int32_t offset) const {
    FUZZ_CHECK(offset >= 0 && std::int64_t{offset} + 4 <= image.Capacity());
    const std::uint8_t* p = image.Buffer() + offset;
    return IffTag(p[0]) << 24 | IffTag(p[1]) << 16 | IffTag(p[2]) << 8 | IffTag(p[3]);
  }

  void CheckAtEnd() {
    const IffLevel atEnd = Here();
    const std::int32_t depth = image.Depth();
    FUZZ_CHECK(image.CountElements() == 0);
    FUZZ_CHECK(!image.SkipElement());
    FUZZ_CHECK(!image.EnterForm());
    FUZZ_CHECK(!image.OpenChunk());
    FUZZ_CHECK(!image.FindForm(MakeIffTag("HARD")));
    FUZZ_CHECK(image.Depth() == depth && Here().cursor == atEnd.cursor);
  }

  void ReadChunk() {
    FUZZ_CHECK(image.ChunkDataOffset() > 0 && image.ChunkDataLength() >= 0);
    FUZZ_CHECK(std::int64_t{image.ChunkDataOffset()} + image.ChunkDataLength() <= image.Capacity());
    FUZZ_CHECK(image.ChunkReadPos() == 0);
    FUZZ_CHECK(image.ChunkLength() == image.ChunkDataLength());
    const std::int32_t length = image.ChunkDataLength();
    // The hardpoint reader's pattern: words first, then the rest in one go.
    std::vector<std::uint8_t> data(std::size_t(length) + 1, 0xA5);
    std::int32_t words = 0;
    for (; words < 12 && image.RemainingBytes() >= 4; ++words) {
      const auto word = image.ReadWord();
      std::memcpy(data.data() + 4 * words, word.data(), 4);
    }
    const std::int32_t rest = image.RemainingBytes();
    FUZZ_CHECK(rest == length - 4 * words);
    FUZZ_CHECK(image.ReadBytes(data.data() + 4 * words, rest));
    FUZZ_CHECK(image.RemainingBytes() == 0);
    if (length > 0) {
      FUZZ_CHECK(std::memcmp(data.data(), image.Buffer() + image.ChunkDataOffset(),
                             std::size_t(length)) == 0);
    }
    FUZZ_CHECK(data[std::size_t(length)] == 0xA5);
    // Reading past the data is the caller's fault, yet it must never touch
    // memory outside the buffer.
    std::uint8_t spare[16];
    image.ReadBytes(spare, sizeof spare);
    image.ReadWord();
  }

  IffImage& image;
  std::int64_t budget;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = TempPath("walk.iff");
  WriteFileBytes(path, data, size);
  IffImage image;
  FUZZ_CHECK(image.LoadFromFile(path));
  FUZZ_CHECK(image.Capacity() == std::int32_t(size));
  FUZZ_CHECK(image.LevelAt(0).size == std::int32_t(size) && image.Depth() == 0);
  FUZZ_CHECK(size == 0 || std::memcmp(image.Buffer(), data, size) == 0);

  Walker first(image);
  first.WalkLevel();
  FUZZ_CHECK(image.Depth() == 0);

  // The loader's path, which may end two levels deep; Rewind must then bring
  // back the very same walk.
  image.Rewind();
  Walker finder(image);
  if (image.FindForm(MakeIffTag("DETA")) && image.FindForm(MakeIffTag("HARD"))) {
    const std::int32_t count = image.CountElements();
    for (std::int32_t i = 0; i < count && image.OpenChunk(); ++i) {
      for (int k = 0; k < 12 && image.RemainingBytes() >= 4; ++k) image.ReadWord();
      image.CloseChunk();
    }
  }
  int types = 0;
  for (IffTag type : first.formTypes) {
    if (++types > 8) break;
    image.Rewind();
    finder.FindAll(type);
  }

  // The root scan tells from headers what FindForm at the root finds: read
  // as a file, and fed as a stream arrives (it may only say "may hold" too
  // often there, never "holds none" wrongly).
  for (IffTag type :
       {MakeIffTag("DETA"), first.formTypes.empty() ? 0u : *first.formTypes.begin()}) {
    image.Rewind();
    const bool found = image.FindForm(type);
    FileHead head;
    head.size = std::int64_t(size);
    head.readAt = [&](std::int64_t offset, std::uint8_t* into,
                      std::int32_t count) -> Result<std::int32_t> {
      FUZZ_CHECK(offset >= 0 && count >= 0 && offset + count <= std::int64_t(size));
      if (count > 0) std::memcpy(into, data + offset, std::size_t(count));
      return count;
    };
    const Result<bool> may = RootMayHoldForm(type, head);
    FUZZ_CHECK(may && *may == found);
    IffRootScan stream(type, std::int64_t(size) + 1000);
    for (std::size_t arrived = 0;; arrived = std::min(size, arrived + 1 + arrived / 3)) {
      const auto next = std::size_t(stream.Next());
      if (next <= arrived) stream.Advance({data + next, arrived - next});
      if (arrived == size) break;
    }
    FUZZ_CHECK(!found || stream.Now() == IffRootScan::State::Found);
  }

  image.Rewind();
  FUZZ_CHECK(image.Depth() == 0 && image.LevelAt(0).cursor == 0);
  Walker second(image);
  second.WalkLevel();
  FUZZ_CHECK(second.trace == first.trace);
  return 0;
}
