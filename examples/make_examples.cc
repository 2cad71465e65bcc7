// Writes the sample meshes in this folder with the project's own IFF writer,
// hardpoint table and document, so they show what a save produces.
//   make_examples DIR          write the samples into DIR
//   make_examples --check DIR  exit 1 unless DIR holds exactly what would be written
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"
#include "iff/iff_image.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
  const char* name;
  EditorValues values;
};

// A light fighter: guns on the wings, a turret, engines at the back, and a
// docking port facing straight up (inside the near-vertical band).
const Sample kShip[] = {
    {"GunLeft", {-2.5f, 0.4f, 3.0f, 0, 0, 0}},
    {"GunRight", {2.5f, 0.4f, 3.0f, 0, 0, 0}},
    {"MissileBay", {0, -0.8f, 1.2f, 0, -5, 0}},
    {"Turret", {0, 1.1f, -0.5f, 45, 30, 0}},
    {"EngineLeft", {-1.2f, 0, -4.5f, 180, 0, 0}},
    {"EngineRight", {1.2f, 0, -4.5f, 180, 0, 0}},
    {"Antenna", {0.6f, 1.4f, -2, -30, 15, 20}},
    {"DockingPort", {0, 1.6f, 0, 0, 90, 0}},
    {"Ca\xC3\xB1\xC3\xB3n", {0, -0.5f, 4.2f, 10, -20, 30}},  // names are UTF-8 in the file
};

void AppendLittleEndian(std::vector<std::uint8_t>& out, float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(bits >> (8 * k)));
}

void Chunk(IffImage& writer, const char (&id)[5], const void* data, std::size_t size) {
  writer.BeginChunk(MakeIffTag(id));
  writer.AppendData(data, std::int32_t(size));
  writer.CloseChunk();
}

// The parts of a mesh the editor carries over untouched: a description, a
// small geometry form, a material with an odd-length chunk, and an empty
// hardpoint form.
bool WriteSkeleton(const fs::path& path, const std::string& description) {
  IffImage writer(HardpointDocument::kWriterCapacity);
  writer.PushForm(MakeIffTag("DETA"));
  Chunk(writer, "INFO", description.data(), description.size());
  writer.PushForm(MakeIffTag("MESH"));
  std::vector<std::uint8_t> vertices;
  for (int corner = 0; corner < 8; ++corner)
    for (int axis = 0; axis < 3; ++axis)
      AppendLittleEndian(vertices, (corner >> axis) & 1 ? 1.0f : -1.0f);
  Chunk(writer, "VERT", vertices.data(), vertices.size());
  const std::uint8_t faces[] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1,
                                2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
  Chunk(writer, "FACE", faces, sizeof faces);
  writer.LeaveForm();
  writer.PushForm(MakeIffTag("HARD"));
  writer.LeaveForm();
  writer.PushForm(MakeIffTag("MATL"));
  const std::string texture = "hull.tga";  // odd length with its NUL: stored padded
  Chunk(writer, "TXTR", texture.c_str(), texture.size() + 1);
  writer.LeaveForm();
  writer.LeaveForm();
  return !writer.Overflowed() && writer.WriteToFile(path);
}

bool WriteShip(const fs::path& path) {
  if (!WriteSkeleton(path, "Sample ship: a light fighter with nine hardpoints")) return false;
  HardpointTable table;
  bool loaded = true;
  HardpointDocument document(table, [&](const std::u16string&) { loaded = false; });
  if (!document.Load(path) || !loaded) return false;
  for (const Sample& s : kShip) table.AddFromValues(ToUtf16(s.name), s.values);
  return bool(document.Save(""));
}

bool WriteAll(const fs::path& dir) {
  return WriteShip(dir / "ship.iff") &&
         WriteSkeleton(dir / "empty_hard.iff", "Sample mesh with an empty hardpoint form");
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Check(const fs::path& dir) {
  std::random_device random;
  fs::path scratch;
  do {
    scratch = fs::temp_directory_path() / ("make_examples_" + std::to_string(random()));
  } while (!fs::create_directory(scratch));
  int status = WriteAll(scratch) ? 0 : 2;
  for (const char* name : {"ship.iff", "empty_hard.iff"}) {
    if (status == 0 && Contents(scratch / name) != Contents(dir / name)) {
      std::fprintf(stderr, "%s is out of date: run make_examples %s\n", name, dir.string().c_str());
      status = 1;
    }
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check") return Check(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples [--check] DIR\n");
    return 2;
  }
  if (!WriteAll(argv[1])) {
    std::fprintf(stderr, "make_examples: could not write the samples into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
