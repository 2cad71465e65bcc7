// Whole-file load and write on every platform: what reaches the disk and
// what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "iff/file_io.h"
#include "iff/test_fixtures.h"

namespace {

// Zeroed room is zero even where it reuses room just released dirty, at
// sizes on both sides of where large room starts on a huge page.
TEST(LargeBytes, ZeroedRoomIsZeroAfterDirtyRoomIsReleased) {
  // Each size goes through the whole cycle three times, so later rounds can also be handed room
  // that an earlier round released.
  for (const std::size_t size : {std::size_t(1000), std::size_t(600'000), std::size_t(3'000'001)}) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 3; ++round) {
      std::uint8_t* dirty = AllocateLargeBytes(size);
      ASSERT_NE(dirty, nullptr);
      // 0xA5 is non-zero in every byte, so a single byte left uncleared in reused room fails the
      // check below.
      std::fill(dirty, dirty + size, std::uint8_t(0xA5));
      ReleaseLargeBytes(dirty);
      std::uint8_t* zeroed = AllocateZeroedBytes(size);
      ASSERT_NE(zeroed, nullptr);
      EXPECT_TRUE(std::all_of(zeroed, zeroed + size, [](std::uint8_t b) { return b == 0; }));
      ReleaseLargeBytes(zeroed);
    }
  }
}

TEST(IffFile, LoadOfAMissingPathLeavesTheImageEmpty) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), SampleFile()));
  // The image is first filled and has a form entered, because only then does a failed load have a
  // buffer, a depth and cursors to clear.
  IffImage image;
  ASSERT_TRUE(image.LoadFromFile(dir.File("a.iff")));
  ASSERT_TRUE(image.FindForm(MakeIffTag("DETA")));
  EXPECT_FALSE(image.LoadFromFile(dir.File("missing.iff")));
  ExpectEmpty(image);
}

TEST(IffFile, LoadedImageIsAtTheRootWithTheFilesSize) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), SampleFile()));
  // Starts as a writer with a form open, so the load has to drop the old capacity of 5000, the
  // depth of 1 and the writer's own kind of buffer.
  IffImage image(5000);
  image.PushForm(MakeIffTag("OLD "));
  ASSERT_TRUE(image.LoadFromFile(dir.File("a.iff")));
  EXPECT_EQ(image.Capacity(), std::int32_t(SampleFile().size()));
  EXPECT_EQ(image.LevelAt(0).size, std::int32_t(SampleFile().size()));
  EXPECT_EQ(image.LevelAt(0).cursor, 0);
  EXPECT_EQ(image.Depth(), 0);
  // An offset of 0 stands for no open chunk: data always follows an 8-byte header, so a real chunk
  // never has it.
  EXPECT_EQ(image.ChunkDataOffset(), 0);
  EXPECT_FALSE(image.Overflowed());
  EXPECT_EQ(Bytes(image.Buffer(), image.Buffer() + image.Capacity()), SampleFile());
}

TEST(IffFile, ReleaseEmptiesTheImage) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), SampleFile()));
  IffImage image;
  ASSERT_TRUE(image.LoadFromFile(dir.File("a.iff")));
  image.FindForm(MakeIffTag("DETA"));
  // The result is not checked, as the image must come out empty whether or not a chunk was opened.
  image.OpenChunk();
  image.Release();
  ExpectEmpty(image);
  // FindForm filled level 1, so the levels above the root have to be cleared too, not just the
  // depth.
  EXPECT_EQ(image.LevelAt(1).start, 0);
}

TEST(IffFile, EmptyWriterWritesAnEmptyFileOverAnOldOne) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), SampleFile()));
  // Nothing is written to it, so the root's size is 0 and the capacity of 100 must not show in the
  // file.
  IffImage writer(100);
  ASSERT_TRUE(writer.WriteToFile(dir.File("a.iff")));
  EXPECT_EQ(ReadFileBytes(dir.File("a.iff")), Bytes{});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.iff"});
  // This image has a null buffer and holds 0 bytes; a root size of 0 still passes the size check
  // in WriteToFile.
  IffImage empty;
  ASSERT_TRUE(empty.WriteToFile(dir.File("b.iff")));
  EXPECT_EQ(ReadFileBytes(dir.File("b.iff")), Bytes{});
}

TEST(IffFile, LoadedImageIsWrittenBackWhateverItsCursors) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), SampleFile()));
  IffImage image;
  ASSERT_TRUE(image.LoadFromFile(dir.File("a.iff")));
  ASSERT_TRUE(image.FindForm(MakeIffTag("DETA")));
  ASSERT_TRUE(image.FindForm(MakeIffTag("HARD")));
  ASSERT_TRUE(image.OpenChunk());
  // Moves the read position from 0 to 4, which the write must neither use nor reset: the bytes
  // written are counted from the root's size alone.
  image.ReadWord();
  ASSERT_TRUE(image.WriteToFile(dir.File("b.iff")));
  EXPECT_EQ(ReadFileBytes(dir.File("b.iff")), SampleFile());
  EXPECT_EQ(image.Depth(), 2);
  EXPECT_EQ(image.ChunkReadPos(), 4);
}

TEST(IffFile, WriterWithOpenFormsWritesAConsistentFile) {
  TempDir dir;
  IffImage writer(1000);
  writer.PushForm(MakeIffTag("DETA"));
  writer.BeginChunk(MakeIffTag("NAME"));
  // Three bytes are an odd count, so the chunk takes 8 + 3 + 1 = 12 bytes with its pad.
  writer.AppendData("abc", 3);
  writer.PushForm(MakeIffTag("HARD"));
  // No form is closed first: the lengths are current after every call. DETA's is 4 (its type) + 12
  // (NAME) + 12 (the empty HARD) = 28, in a file of 36 bytes.
  ASSERT_TRUE(writer.WriteToFile(dir.File("a.iff")));
  EXPECT_EQ(ReadFileBytes(dir.File("a.iff")),
            Form("DETA", {WrittenChunk("NAME", Text("abc")), Form("HARD", {})}));
}

// A command-line tool names files relative to the working folder.
TEST(IffFile, AFileNamedRelativeToTheWorkingFolderIsReplaced) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), SampleFile()));
  // The working folder belongs to the whole process, so it is saved here and put back below.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  IffImage writer(100);
  const Status written = writer.WriteToFile("a.iff");
  // Restored before the assertion, since a failed ASSERT_TRUE returns at once and would leave
  // later tests in the temporary folder.
  std::filesystem::current_path(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadFileBytes(dir.File("a.iff")), Bytes{});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.iff"});
}

TEST(IffFile, PathsAreNative) {
  TempDir dir;
  // A u8 literal is converted to the platform's own path encoding; the second character lies
  // outside Latin-1, so a detour through narrow strings could lose it.
  const std::filesystem::path path =
      std::filesystem::path(dir.Path()) / std::filesystem::path(u8"sch\u00FCtze \u2708.iff");
  IffImage writer(100);
  writer.PushForm(MakeIffTag("DETA"));
  ASSERT_TRUE(writer.WriteToFile(path));
  IffImage image;
  ASSERT_TRUE(image.LoadFromFile(path));
  // An empty form is its header alone: 8 bytes of ID and length, then 4 of type.
  EXPECT_EQ(image.Capacity(), 12);
}

TEST(IffFile, ReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  const std::string path = dir.File("old.iff");
  ASSERT_TRUE(WriteFileBytes(path, SampleFile()));
  // On POSIX a rename over a file needs write permission on the folder, not on the file, so the
  // refusal cannot be left to the rename.
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  IffImage writer(100);
  writer.PushForm(MakeIffTag("NEW "));
  EXPECT_FALSE(writer.WriteToFile(path));
  EXPECT_EQ(ReadFileBytes(path), SampleFile());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.iff"});
  // Windows does not delete a read-only file, so the write permission comes back before the folder
  // is cleaned up.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// Both names of a hard-linked file see the save, and a grown or shrunk
// content is exact; nothing is left beside them.
TEST(IffFile, HardLinkedFileIsWrittenForBothNames) {
  TempDir dir;
  const std::string a = dir.File("a.iff"), b = dir.File("b.iff");
  ASSERT_TRUE(WriteFileBytes(a, SampleFile()));
  std::error_code error;
  std::filesystem::create_hard_link(a, b, error);
  // Some file systems have no hard links; that skips the test instead of failing it.
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  // Both names must still show the same file after each save.
  for (const Bytes& content : {Bytes(5000, 0x41), Bytes(7, 0x42)}) {
    // The second save shrinks 5000 bytes to 7, so 4993 old bytes would remain if the file were not
    // cut.
    EXPECT_TRUE(WriteWholeFile(a, content.data(), content.size()));
    EXPECT_EQ(ReadFileBytes(a), content);
    // Renaming a new file over the first name would leave the second one showing the old content.
    EXPECT_EQ(ReadFileBytes(b), content);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.iff", "b.iff"}));
}

// Content given piece by piece lands as one file, on either route, and an
// abandoned stream changes nothing and leaves nothing behind.
TEST(FileReplacement, StreamedContentLandsWholeOrNotAtAll) {
  for (const bool inPlace : {false, true}) {
    for (const bool commit : {true, false}) {
      SCOPED_TRACE(std::string(inPlace ? "in place" : "by rename") +
                   (commit ? ", committed" : ", abandoned"));
      TempDir dir;
      const Bytes old = SampleFile();
      ASSERT_TRUE(WriteFileBytes(dir.File("a.iff"), old));
      std::vector<std::string> names = {"a.iff"};
      // A second hard link is what selects the in-place route; a file with one name takes the
      // other.
      if (inPlace) {
        std::error_code linked;
        std::filesystem::create_hard_link(dir.File("a.iff"), dir.File("b.iff"), linked);
        ASSERT_FALSE(linked) << linked.message();
        names.push_back("b.iff");
      }
      Bytes expected;
      {
        // The inner block ends the stream's life before the checks below, so an abandoned one has
        // done its cleanup by then.
        FileReplacement replacement;
        ASSERT_TRUE(replacement.PrepareStream(dir.File("a.iff")));
        for (int piece = 0; piece < 50; ++piece) {
          // Pieces grow from 1 to 1814 bytes, 45375 in all, and each is filled with its own
          // number, so a lost or misplaced piece shows.
          const Bytes bytes(std::size_t(piece * 37 + 1), std::uint8_t(piece));
          ASSERT_TRUE(replacement.Append(bytes.data(), bytes.size()));
          expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(ReadFileBytes(dir.File("a.iff")), old) << "nothing changes before Commit";
        if (commit) {
          ASSERT_TRUE(replacement.Commit());
        }
      }
      EXPECT_EQ(ReadFileBytes(dir.File("a.iff")), commit ? expected : old);
      if (inPlace) {
        EXPECT_EQ(ReadFileBytes(dir.File("b.iff")), ReadFileBytes(dir.File("a.iff")));
      }
      EXPECT_EQ(dir.Names(), names);
    }
  }
}

}  // namespace
