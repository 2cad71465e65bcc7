// Mesh files built to break the reader: bad lengths, cut headers, deep
// nesting, hardpoint forms holding things that are not hardpoints. Each must
// end in a message with nothing loaded, or in a bounded, savable table; none
// may crash or hang (the sanitizer build turns any stray read into a failure).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes BigEndian(std::int64_t value) {
  const auto v = std::uint32_t(value);
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk; length, when given, replaces the true one in the header.
Bytes Chunk(const char* id, const Bytes& data, std::optional<std::int64_t> length = {}) {
  Bytes out = Bytes(id, 4) + BigEndian(length.value_or(std::int64_t(data.size()))) + data;
  if (!length && data.size() % 2) out += '\0';
  return out;
}

Bytes Form(const char* type, const Bytes& children, std::optional<std::int64_t> length = {}) {
  return "FORM" + BigEndian(length.value_or(std::int64_t(children.size()) + 4)) + Bytes(type, 4) +
         children;
}

Bytes Hardpoint(const Bytes& name) { return Chunk("HARD", Bytes(48, '\0') + name + '\0'); }

Bytes Nested(int forms, const Bytes& inside) {
  Bytes out = inside;
  for (int i = 0; i < forms; ++i) out = Form("NEST", out);
  return out;
}

const Bytes kGood =
    Form("DETA", Chunk("INFO", "abc") + Form("HARD", Hardpoint("a") + Hardpoint("bb")));

constexpr char16_t kNotDeta[] = u"File is not a DETA mesh";
constexpr char16_t kNoHard[] = u"File does not contain a HARD form";
constexpr char16_t kInvalid[] = u"File contains an invalid hardpoint";

struct Hostile {
  const char* name;
  Bytes bytes;
  const char16_t* message;  // null: loads, with `count` hardpoints
  int count = 0;
};

std::vector<Hostile> Cases() {
  std::vector<Hostile> cases = {
      {"empty file", "", kNotDeta},
      {"DETA length -4", Form("DETA", Form("HARD", ""), -4), kNotDeta},
      {"DETA length -8", Form("DETA", Form("HARD", ""), -8), kNotDeta},
      {"DETA length INT_MIN", Form("DETA", Form("HARD", ""), INT_MIN), kNotDeta},
      {"DETA length INT_MAX", Form("DETA", Form("HARD", ""), INT_MAX), kNotDeta},
      {"DETA length past the file", Form("DETA", Form("HARD", ""), 18), kNotDeta},
      {"chunk before DETA, length -8", Chunk("JUNK", "", -8) + kGood, kNotDeta},
      {"chunk before DETA, length INT_MAX", Chunk("JUNK", "", INT_MAX) + kGood, kNotDeta},
      {"HARD length -12", Form("DETA", Form("HARD", Hardpoint("a"), -12)), kNoHard},
      {"HARD length past DETA", Form("DETA", Form("HARD", Hardpoint("a"), 200)), kNoHard},
      {"hardpoint length -1", Form("DETA", Form("HARD", Chunk("HARD", "", -1))), kInvalid},
      {"hardpoint length INT_MAX", Form("DETA", Form("HARD", Chunk("HARD", "", INT_MAX))),
       kInvalid},
      {"hardpoint length past HARD", Form("DETA", Form("HARD", Chunk("HARD", Bytes(50, 'x'), 60))),
       kInvalid},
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
  for (int length = 0; length < 4; ++length) {
    cases.push_back({"DETA length 0-3", Form("DETA", "", length) + Bytes(4, '\0'), kNotDeta});
    cases.push_back({"HARD length 0-3", Form("DETA", Form("HARD", "", length)), kNoHard});
  }
  // Every file cut short: the outer FORM then claims more than there is.
  for (std::size_t cut = 1; cut < kGood.size(); ++cut) {
    cases.push_back({"cut short", kGood.substr(0, cut), kNotDeta});
  }
  return cases;
}

class HostileMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("hostile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const Bytes& bytes) {
    const std::string path = (dir / "mesh.iff").string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  fs::path dir;
};

TEST_F(HostileMeshTest, EachFailsWithAMessageOrLoadsABoundedTable) {
  for (const Hostile& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
    HardpointTable table;
    std::vector<std::u16string> messages;
    HardpointDocument document(table, [&](const std::u16string& m) { messages.push_back(m); });
    const bool loaded = document.Load(ToUtf16(Write(c.bytes)));
    if (c.message) {
      EXPECT_FALSE(loaded);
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
  const Bytes mesh = Form("DETA", Nested(40, Chunk("LEAF", "x")) + Form("HARD", Hardpoint("a")));
  HardpointTable table;
  std::vector<std::u16string> messages;
  HardpointDocument document(table, [&](const std::u16string& m) { messages.push_back(m); });
  ASSERT_TRUE(document.Load(ToUtf16(Write(mesh))));
  EXPECT_EQ(table.Count(), 1);

  const std::string target = (dir / "copy.iff").string();
  EXPECT_FALSE(document.Save(target));
  EXPECT_NE(document.LastSaveError(), SaveError::None);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(document.Path(), (dir / "mesh.iff").string());
  EXPECT_TRUE(messages.empty());
}

// Hostile but loadable files save into files that load back the same.
TEST_F(HostileMeshTest, LoadableOnesSaveAndLoadBack) {
  const Bytes meshes[] = {
      Form("DETA", Form("HARD", Chunk("HARD", Bytes(48, 0) + "xy"))),
      Form("DETA", Chunk("ODD_", "odd") + Form("HARD", Chunk("ABCD", Bytes(48, 0)))),
      Form("DETA", Nested(29, Form("HARD", Hardpoint("deep"))) + Form("HARD", Hardpoint("a"))),
  };
  for (const Bytes& mesh : meshes) {
    HardpointTable table;
    HardpointDocument document(table, [](const std::u16string&) {});
    ASSERT_TRUE(document.Load(ToUtf16(Write(mesh))));
    const std::string target = (dir / "copy.iff").string();
    ASSERT_TRUE(document.Save(target));

    HardpointTable again;
    HardpointDocument reloaded(again, [](const std::u16string&) {});
    ASSERT_TRUE(reloaded.Load(ToUtf16(target)));
    ASSERT_EQ(again.Count(), table.Count());
    for (int i = 0; i < table.Count(); ++i) EXPECT_EQ(again.NameAt(i), table.NameAt(i));
  }
}

}  // namespace
