/*
 * Builds IFF files as byte vectors and walks images for the tests. The chunk and FORM builders
 * wrap the test support library's string ones, passing bytes in through AsText and out through
 * Text. Node trees tie the two sides together: ReadTree turns an image's level into nodes,
 * WriteTree plays nodes into a writer, and Encode gives the bytes for nodes without using a
 * writer, so that results can be compared. The walks call themselves for each FORM and move the
 * image's cursor.
 */
#include "iff/test_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/iff_bytes.h"

namespace {

std::string_view AsText(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Bytes Be32(std::uint32_t value) { return Text(test_support::Be32(value)); }

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes RawChunk(const char (&id)[5], std::int32_t length, const Bytes& data) {
  return Text(test_support::ChunkClaiming(id, length, AsText(data)));
}

Bytes Chunk(const char (&id)[5], const Bytes& data) {
  return Text(test_support::Chunk(id, AsText(data)));
}

Bytes WrittenChunk(const char (&id)[5], const Bytes& data) {
  Bytes padded = data;
  // Three data bytes become four, and the length says 4; RawChunk adds no pad of its own.
  if (padded.size() % 2) padded.push_back(0);
  return RawChunk(id, std::int32_t(padded.size()), padded);
}

Bytes Form(const char (&type)[5], const Bytes& children) {
  return Text(test_support::Form(type, AsText(children)));
}

Bytes Form(const char (&type)[5], std::initializer_list<Bytes> children) {
  return Form(type, Cat(children));
}

Bytes SampleFile() {
  // All three chunks hold odd data (7, 49 and 3 bytes), so each needs a pad byte.
  return Cat(
      {Form("DETA", {Chunk("NAME", Text("frigate")), Form("HARD", {Chunk("HARD", Bytes(49, 7))})}),
       Chunk("TAIL", {1, 2, 3})});
}

void ExpectEmpty(const IffImage& image) {
  EXPECT_EQ(image.Buffer(), nullptr);
  EXPECT_EQ(image.Capacity(), 0);
  EXPECT_EQ(image.Depth(), 0);
  EXPECT_EQ(image.LevelAt(0).size, 0);
  EXPECT_EQ(image.LevelAt(0).cursor, 0);
  EXPECT_EQ(image.ChunkDataOffset(), 0);
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  return test_support::WriteFile(path, AsText(bytes));
}

Bytes ReadFileBytes(const std::string& path) { return Text(test_support::ReadFile(path)); }

std::unique_ptr<IffImage> LoadImage(const Bytes& bytes) {
  TempDir dir;
  auto image = std::make_unique<IffImage>();
  const std::string path = dir.File("fixture.iff");
  if (!WriteFileBytes(path, bytes) || !image->LoadFromFile(path)) return nullptr;
  return image;
}

std::vector<Node> ReadTree(IffImage& image) {
  std::vector<Node> nodes;
  while (!image.AtLevelEnd()) {
    Node node;
    node.tag = image.ElementIdAtCursor();
    if (image.IsFormAtCursor()) {
      node.form = true;
      // A FORM that cannot be entered ends this level's walk: it is left out, and the nodes before
      // it are still returned.
      if (!image.EnterForm()) break;
      node.children = ReadTree(image);
      image.LeaveForm();
    } else {
      if (!image.OpenChunk()) break;
      // A negative count is taken as 0, since as a size_t it would ask for a huge buffer.
      node.data.resize(std::size_t(std::max(image.RemainingBytes(), 0)));
      image.ReadBytes(node.data.data(), std::int32_t(node.data.size()));
      image.CloseChunk();
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

void WriteTree(IffImage& writer, const std::vector<Node>& nodes) {
  for (const Node& node : nodes) {
    if (node.form) {
      writer.PushForm(node.tag);
      WriteTree(writer, node.children);
      writer.LeaveForm();
    } else {
      writer.BeginChunk(node.tag);
      writer.AppendData(node.data.data(), std::int32_t(node.data.size()));
      writer.CloseChunk();
    }
  }
}

Bytes Encode(const std::vector<Node>& nodes) {
  Bytes bytes;
  for (const Node& node : nodes) {
    const std::string tag = test_support::Be32(node.tag);
    Bytes element;
    if (node.form) {
      element = Text(test_support::Form(tag, AsText(Encode(node.children))));
    } else {
      Bytes data = node.data;
      // Padded before the header is built, so the length counts the pad: 3 bytes are stored with
      // length 4. The size is then even and Chunk adds no pad.
      if (data.size() % 2) data.push_back(0);
      element = Text(test_support::Chunk(tag, AsText(data)));
    }
    bytes.insert(bytes.end(), element.begin(), element.end());
  }
  return bytes;
}

void CopyLevel(IffImage& reader, IffImage& writer) {
  while (!reader.AtLevelEnd()) {
    const IffTag tag = reader.ElementIdAtCursor();
    if (reader.IsFormAtCursor()) {
      writer.PushForm(tag);
      if (!reader.EnterForm()) return;
      // The recursive call stops at the end of the FORM in the reader; then both sides leave it,
      // which keeps their levels in step.
      CopyLevel(reader, writer);
      reader.LeaveForm();
      writer.LeaveForm();
    } else {
      writer.BeginChunk(tag);
      if (!reader.OpenChunk()) return;
      Bytes data(std::size_t(std::max(reader.RemainingBytes(), 0)));
      reader.ReadBytes(data.data(), std::int32_t(data.size()));
      writer.AppendData(data.data(), std::int32_t(data.size()));
      reader.CloseChunk();
      writer.CloseChunk();
    }
  }
}
