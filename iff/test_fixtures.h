// Byte fixtures and tree walks shared by the IFF tests: the test support
// library's builders as byte vectors.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "iff/iff_image.h"
#include "testing/scratch_dir.h"

using Bytes = std::vector<std::uint8_t>;

Bytes Be32(std::uint32_t value);
Bytes Text(std::string_view text);
Bytes Cat(std::initializer_list<Bytes> parts);
// A chunk with its pad byte after odd data.
Bytes Chunk(const char (&id)[5], const Bytes& data);
// A chunk as a writer stores it: odd data's pad byte counted in the length.
Bytes WrittenChunk(const char (&id)[5], const Bytes& data);
// A chunk whose header claims length, followed by data as given (no pad).
Bytes RawChunk(const char (&id)[5], std::int32_t length, const Bytes& data);
// A FORM whose length counts its type and children exactly.
Bytes Form(const char (&type)[5], std::initializer_list<Bytes> children);
Bytes Form(const char (&type)[5], const Bytes& children);

// A small well-formed mesh file: a DETA FORM with a HARD FORM, and a chunk.
Bytes SampleFile();
// The image holds nothing, as after creating it empty.
void ExpectEmpty(const IffImage& image);

// A folder under the system's temporary folder, removed with its contents.
using TempDir = test_support::ScratchDir;

bool WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);

// An image loaded from bytes through a file, as the editor gets it.
std::unique_ptr<IffImage> LoadImage(const Bytes& bytes);

// One element as a reader sees it.
struct Node {
  bool form = false;
  IffTag tag = 0;  // chunk ID or FORM type
  Bytes data;      // a chunk's data
  std::vector<Node> children;
  bool operator==(const Node&) const = default;
};

// Walks the current level to its end, entering every FORM.
std::vector<Node> ReadTree(IffImage& image);
// Writes the nodes into a writer's current level.
void WriteTree(IffImage& writer, const std::vector<Node>& nodes);
// The bytes a writer produces for the nodes: odd data gets a counted pad.
Bytes Encode(const std::vector<Node>& nodes);
// Copies the reader's current level into the writer, element by element, as
// a save does.
void CopyLevel(IffImage& reader, IffImage& writer);
