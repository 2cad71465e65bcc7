#include "iff/test_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "iff/byte_order.h"

Bytes Be32(std::uint32_t value) {
  Bytes bytes(4);
  StoreBigEndian32(bytes.data(), value);
  return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes RawChunk(const char (&id)[5], std::int32_t length, const Bytes& data) {
  return Cat({Be32(MakeIffTag(id)), Be32(std::uint32_t(length)), data});
}

Bytes Chunk(const char (&id)[5], const Bytes& data) {
  Bytes bytes = RawChunk(id, std::int32_t(data.size()), data);
  if (data.size() % 2) bytes.push_back(0);
  return bytes;
}

Bytes WrittenChunk(const char (&id)[5], const Bytes& data) {
  Bytes padded = data;
  if (padded.size() % 2) padded.push_back(0);
  return RawChunk(id, std::int32_t(padded.size()), padded);
}

Bytes Form(const char (&type)[5], const Bytes& children) {
  return Cat(
      {Text("FORM"), Be32(std::uint32_t(children.size() + 4)), Be32(MakeIffTag(type)), children});
}

Bytes Form(const char (&type)[5], std::initializer_list<Bytes> children) {
  return Form(type, Cat(children));
}

Bytes SampleFile() {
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

TempDir::TempDir() {
  std::random_device random;
  std::error_code error;
  const auto base = std::filesystem::temp_directory_path(error);
  for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
    const auto candidate = base / ("iff-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, error)) path = candidate.string();
  }
}

TempDir::~TempDir() {
  if (path.empty()) return;
  std::error_code error;
  // Tests make folders read-only; open them up again so they can be removed.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
    if (entry.is_directory(error))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path, error);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
      if (!image.EnterForm()) break;
      node.children = ReadTree(image);
      image.LeaveForm();
    } else {
      if (!image.OpenChunk()) break;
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
    Bytes element;
    if (node.form) {
      const Bytes children = Encode(node.children);
      element =
          Cat({Text("FORM"), Be32(std::uint32_t(children.size() + 4)), Be32(node.tag), children});
    } else {
      Bytes data = node.data;
      if (data.size() % 2) data.push_back(0);
      element = Cat({Be32(node.tag), Be32(std::uint32_t(data.size())), data});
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
