// Mesh files built to break the reader: bad lengths, cut headers, deep
// nesting, hardpoint forms holding things that are not hardpoints. Each must
// end in a message with nothing loaded, or in a bounded, savable table; none
// may crash or hang (the sanitizer build turns any stray read into a failure).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"
#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"
#include "testing/status_printer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

using test_support::Chunk;
using test_support::ChunkClaiming;
using test_support::Form;
using test_support::FormClaiming;

// The 48 zero bytes fill the place of the twelve transform floats. With the name and its explicit
// NUL, "a" gives a 50-byte payload.
Bytes Hardpoint(const Bytes& name) { return Chunk("HARD", Bytes(48, '\0') + name + '\0'); }

// Wraps from the inside out, each pass making the previous result the content of one more form; 0
// forms returns `inside` bare.
Bytes Nested(int forms, const Bytes& inside) {
  Bytes out = inside;
  for (int i = 0; i < forms; ++i) out = Form("NEST", out);
  return out;
}

const Bytes kGood =
    Form("DETA", Chunk("INFO", "abc") + Form("HARD", Hardpoint("a") + Hardpoint("bb")));

// Each text belongs to one stage of the load, so the expected message also pins how far the reader
// got: the outer form, the HARD form in it, or the hardpoints in that.
constexpr char16_t kNotDeta[] = u"File is not a DETA mesh";
constexpr char16_t kNoHard[] = u"File does not contain a HARD form";
constexpr char16_t kInvalid[] = u"File contains an invalid hardpoint";

struct Hostile {
  const char* name;
  Bytes bytes;
  const char16_t* message;  // null: loads, with `count` hardpoints
  // Compared only when `message` is null; a refused file must leave 0.
  int count = 0;
};

std::vector<Hostile> Cases() {
  // Negative lengths aim at the step to the next chunk: an 8-byte header plus -8 is 0, so a reader
  // that added them would never move on, while INT_MAX plus 8 overflows an int. Others miss
  // narrowly: DETA claims 18 where its type and the empty HARD form make 4 + 12 = 16, and 47 bytes
  // is one short of twelve floats.
  std::vector<Hostile> cases = {
      {"empty file", "", kNotDeta},
      {"DETA length -4", FormClaiming("DETA", -4, Form("HARD", "")), kNotDeta},
      {"DETA length -8", FormClaiming("DETA", -8, Form("HARD", "")), kNotDeta},
      {"DETA length INT_MIN", FormClaiming("DETA", INT_MIN, Form("HARD", "")), kNotDeta},
      {"DETA length INT_MAX", FormClaiming("DETA", INT_MAX, Form("HARD", "")), kNotDeta},
      {"DETA length past the file", FormClaiming("DETA", 18, Form("HARD", "")), kNotDeta},
      {"chunk before DETA, length -8", ChunkClaiming("JUNK", -8, "") + kGood, kNotDeta},
      {"chunk before DETA, length INT_MAX", ChunkClaiming("JUNK", INT_MAX, "") + kGood, kNotDeta},
      {"HARD length -12", Form("DETA", FormClaiming("HARD", -12, Hardpoint("a"))), kNoHard},
      {"HARD length past DETA", Form("DETA", FormClaiming("HARD", 200, Hardpoint("a"))), kNoHard},
      {"hardpoint length -1", Form("DETA", Form("HARD", ChunkClaiming("HARD", -1, ""))), kInvalid},
      {"hardpoint length INT_MAX", Form("DETA", Form("HARD", ChunkClaiming("HARD", INT_MAX, ""))),
       kInvalid},
      {"hardpoint length past HARD",
       Form("DETA", Form("HARD", ChunkClaiming("HARD", 60, Bytes(50, 'x')))), kInvalid},
      {"hardpoint chunk of 10 bytes", Form("DETA", Form("HARD", Chunk("HARD", "0123456789"))),
       kInvalid},
      {"hardpoint chunk of 47 bytes", Form("DETA", Form("HARD", Chunk("HARD", Bytes(47, 'x')))),
       kInvalid},
      {"HARD form holding a FORM", Form("DETA", Form("HARD", Hardpoint("a") + Form("HARD", ""))),
       kInvalid},
      {"HARD form holding 40 nested FORMs", Form("DETA", Form("HARD", Nested(40, ""))), kInvalid},
      {"40 nested FORMs at the top", Nested(40, kGood), kNotDeta},
      {"40 nested FORMs around HARD", Form("DETA", Nested(40, Form("HARD", Hardpoint("a")))),
       kNoHard},
      {"chunk header cut short in HARD", Form("DETA", Form("HARD", Hardpoint("a") + "HARD")),
       kInvalid},
      {"hardpoint name without NUL", Form("DETA", Form("HARD", Chunk("HARD", Bytes(48, 0) + "xy"))),
       nullptr, 1},
  };
  // A form's length counts its four-byte type, so 0 to 3 cannot cover even that.
  for (int length = 0; length < 4; ++length) {
    cases.push_back(
        {"DETA length 0-3", FormClaiming("DETA", length, "") + Bytes(4, '\0'), kNotDeta});
    cases.push_back({"HARD length 0-3", Form("DETA", FormClaiming("HARD", length, "")), kNoHard});
  }
  // Every file cut short: the outer FORM then claims more than there is.
  for (std::size_t cut = 1; cut < kGood.size(); ++cut) {
    // Starts at 1 because the empty file has its own case, and stops before the full size, where
    // nothing would be cut.
    cases.push_back({"cut short", kGood.substr(0, cut), kNotDeta});
  }
  return cases;
}

class HostileMeshTest : public ::testing::Test {
 protected:
  // The name is the same on every call, so in a loop each mesh takes the place of the one before.
  std::string Write(const Bytes& bytes) {
    const std::string path = dir.File("mesh.iff");
    test_support::WriteFile(path, bytes);
    return path;
  }

  test_support::ScratchDir dir;
};

TEST_F(HostileMeshTest, EachFailsWithAMessageOrLoadsABoundedTable) {
  for (const Hostile& c : Cases()) {
    // The size tells the cut-short cases apart, since they share one name.
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
    HardpointTable table;
    std::vector<std::u16string> messages;
    HardpointDocument document(table, [&](const std::u16string& m) { messages.push_back(m); });
    const Status loaded = document.Load(ToUtf16(Write(c.bytes)));
    if (c.message) {
      EXPECT_FALSE(loaded);
      // Exactly one message: none, or a second one, fails too.
      EXPECT_EQ(messages, std::vector<std::u16string>{c.message});
      EXPECT_EQ(table.Count(), 0);
      continue;
    }
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(table.Count(), c.count);
  }
}

// A tree deeper than the writer's levels loads (the loader never goes deep)
// but cannot be copied: the save is refused and the target left alone.
TEST_F(HostileMeshTest, SaveOfATreeTooDeepToCopyIsRefused) {
  // The deep branch stands beside the HARD form, not around it, so the load still finds its
  // hardpoint directly in DETA; only the save has to walk all 40 levels.
  const Bytes mesh = Form("DETA", Nested(40, Chunk("LEAF", "x")) + Form("HARD", Hardpoint("a")));
  HardpointTable table;
  std::vector<std::u16string> messages;
  HardpointDocument document(table, [&](const std::u16string& m) { messages.push_back(m); });
  ASSERT_OK(document.Load(ToUtf16(Write(mesh))));
  EXPECT_EQ(table.Count(), 1);

  const std::string target = (dir / "copy.iff").string();
  EXPECT_EQ(document.Save(target).Why(), Cause::Damaged);
  EXPECT_FALSE(fs::exists(target));
  // A refused save must not move the document to the target: its path stays that of the loaded
  // mesh.
  EXPECT_EQ(document.Path(), (dir / "mesh.iff").string());
  EXPECT_TRUE(messages.empty());
}

// Hostile but loadable files save into files that load back the same.
TEST_F(HostileMeshTest, LoadableOnesSaveAndLoadBack) {
  // In turn: a name without its NUL; a chunk tagged ABCD, with no name bytes at all, in the HARD
  // form; and a second HARD form under 29 others. That last branch is 31 forms deep counting DETA
  // and the inner HARD, and must still be copied, unlike the 40 refused above.
  const Bytes meshes[] = {
      Form("DETA", Form("HARD", Chunk("HARD", Bytes(48, 0) + "xy"))),
      Form("DETA", Chunk("ODD_", "odd") + Form("HARD", Chunk("ABCD", Bytes(48, 0)))),
      Form("DETA", Nested(29, Form("HARD", Hardpoint("deep"))) + Form("HARD", Hardpoint("a"))),
  };
  for (const Bytes& mesh : meshes) {
    HardpointTable table;
    HardpointDocument document(table, [](const std::u16string&) {});
    ASSERT_OK(document.Load(ToUtf16(Write(mesh))));
    const std::string target = (dir / "copy.iff").string();
    ASSERT_OK(document.Save(target));

    HardpointTable again;
    HardpointDocument reloaded(again, [](const std::u16string&) {});
    ASSERT_OK(reloaded.Load(ToUtf16(target)));
    // Must stop the test on a mismatch, since the loop below indexes both tables by one count.
    ASSERT_EQ(again.Count(), table.Count());
    for (int i = 0; i < table.Count(); ++i) EXPECT_EQ(again.NameAt(i), table.NameAt(i));
  }
}

}  // namespace
