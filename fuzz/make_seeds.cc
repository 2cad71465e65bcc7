// Writes the fuzz targets' seed corpora, every mesh built by our own IFF
// writer: fuzz_make_seeds <corpus dir>. The output is checked in; run this
// again after a change to the file layout.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editor/recovery_journal.h"
#include "hardpoints/hardpoint_table.h"
#include "hardpoints/orientation.h"
#include "hardpoints/utf.h"
#include "iff/iff_image.h"
#include "model/test_model_files.h"
#include "model/test_models.h"

namespace {

namespace fs = std::filesystem;

void WriteHardpoint(IffImage& w, const std::u16string& name, const EditorValues& values) {
  const FileFloats floats = FileFloatsFromTransform(TransformFromValues(values));
  const std::string bytes = ToUtf8(name);
  w.BeginChunk(MakeIffTag("HARD"));
  w.AppendData(floats.data(), 48);
  w.AppendData(bytes.c_str(), std::int32_t(bytes.size() + 1));
  w.CloseChunk();
}

void WriteChunk(IffImage& w, const char (&id)[5], const std::string& data) {
  w.BeginChunk(MakeIffTag(id));
  w.AppendData(data.data(), std::int32_t(data.size()));
  w.CloseChunk();
}

struct Seed {
  const char* name;
  void (*build)(IffImage&);
};

const Seed kMeshes[] = {
    {"basic",
     [](IffImage& w) {
       w.PushForm(MakeIffTag("DETA"));
       WriteChunk(w, "INFO", "odd!!");
       w.PushForm(MakeIffTag("HARD"));
       WriteHardpoint(w, u"gun_left", {1.5f, -2, 0.25f, 90, 0, 0});
       WriteHardpoint(w, u"gun_right", {-1.5f, -2, 0.25f, -90, 10, 5});
       WriteHardpoint(w, u"", {});
       w.LeaveForm();
       w.PushForm(MakeIffTag("GEOM"));
       WriteChunk(w, "VERT", std::string(24, '\x3f'));
       w.LeaveForm();
       w.LeaveForm();
     }},
    {"empty_hard",
     [](IffImage& w) {
       w.PushForm(MakeIffTag("DETA"));
       w.PushForm(MakeIffTag("HARD"));
       w.LeaveForm();
       w.LeaveForm();
     }},
    {"two_deta",
     [](IffImage& w) {
       WriteChunk(w, "NOTE", "top");
       for (int i = 0; i < 2; ++i) {
         w.PushForm(MakeIffTag("DETA"));
         w.PushForm(MakeIffTag("HARD"));
         WriteHardpoint(w, i ? u"second" : u"first", {0, 0, float(i), 0, 45, 0});
         w.LeaveForm();
         w.LeaveForm();
       }
     }},
    {"nested",
     [](IffImage& w) {
       w.PushForm(MakeIffTag("DETA"));
       w.PushForm(MakeIffTag("LOD0"));
       w.PushForm(MakeIffTag("HARD"));
       WriteHardpoint(w, u"deep", {});
       w.LeaveForm();
       w.LeaveForm();
       WriteChunk(w, "HARD", "a chunk, not the form");
       w.PushForm(MakeIffTag("HARD"));
       WriteHardpoint(w, u"D\u00fcse-\u6a5f", {3, 4, 5, 30, -60, 170});
       WriteHardpoint(w, u"emoji\U0001F680", {1e-4f, 1e7f, -0.0f, 0, 0, 0});
       w.LeaveForm();
       w.LeaveForm();
     }},
};

void Save(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> Build(void (*build)(IffImage&)) {
  IffImage w(1 << 16);
  build(w);
  const auto* p = w.Buffer();
  return {p, p + w.LevelAt(0).size};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  for (const char* target : {"iff", "document", "utf", "field", "history", "journal", "model"})
    fs::create_directories(root / target);

  for (const Seed& seed : kMeshes) {
    const auto bytes = Build(seed.build);
    Save(root / "iff" / (std::string(seed.name) + ".iff"), bytes);
    Save(root / "document" / (std::string(seed.name) + ".iff"), bytes);
  }

  const std::string texts[] = {"gun_left",
                               "D\xc3\xbc"
                               "se",
                               "\xe6\xa9\x9f\xf0\x9f\x9a\x80",
                               "bad\xc3(\xed\xa0\x80\xf4\x90\x80\x80\xff", ""};
  int n = 0;
  for (const std::string& text : texts) {
    std::ofstream(root / "utf" / ("text" + std::to_string(n++)), std::ios::binary) << text;
  }

  // The field target reads its input as choices (field, action, caret, keys),
  // so any bytes make a script; a few fixed ones start it off.
  std::mt19937 random(2024);
  for (int i = 0; i < 4; ++i) {
    std::string bytes(std::size_t(32 << i), '\0');
    for (char& b : bytes) b = char(random());
    std::ofstream(root / "field" / ("script" + std::to_string(i)), std::ios::binary) << bytes;
  }
  // The history target reads its input as actions and their choices the
  // same way; longer ones reach the deeper histories.
  std::mt19937 actions(2025);
  for (int i = 0; i < 5; ++i) {
    std::string bytes(std::size_t(32 << i), '\0');
    for (char& b : bytes) b = char(actions());
    std::ofstream(root / "history" / ("script" + std::to_string(i)), std::ios::binary) << bytes;
  }
  // Journals as the editor writes them: the head alone, then a step of each
  // kind of each op, the last one torn.
  std::vector<std::uint8_t> journal =
      EncodeJournalHead({u"/meshes/ship.iff", {2049, 131, 274, 1700000000123456789}, 274, 0x1234});
  Save(root / "journal" / "head", journal);
  const HardpointRecord record{TransformFromValues({1.5f, -2, 0.25f, 90, 0, 0}), u"gun_left"};
  for (const JournalOp op : {JournalOp::Do, JournalOp::Undo, JournalOp::Redo}) {
    for (const auto kind : {TableStep::Kind::Insert, TableStep::Kind::Remove, TableStep::Kind::Replace}) {
      TableStep step{kind, 2, record, record, 1, 2, true, false};
      const std::vector<std::uint8_t> bytes = EncodeJournalStep({op, step});
      journal.insert(journal.end(), bytes.begin(), bytes.end());
    }
  }
  Save(root / "journal" / "steps", journal);
  journal.resize(journal.size() - 7);
  Save(root / "journal" / "torn", journal);

  // Reference models, a few KB each: every reader, indexed or not, a node
  // tree, a strip, a polygon to split, both kinds of STL.
  using namespace test_models;
  ModelMesh square;
  AddVertex(square, -1, 0, 1);
  AddVertex(square, 1, 0, 1);
  AddVertex(square, -1, 0, -1);
  AddVertex(square, 1, 0, -1);
  square.triangles = {0, 1, 2, 3};
  const std::pair<const char*, std::string> models[] = {
      {"cube.glb", MakeGlb(Cube(), {.indexComponentType = 5123})},
      {"nodes.glb", MakeGlb(Cube(0.5), {.node = "\"rotation\": [0, 0.6, 0, 0.8], \"scale\": [-1, 2, 1]",
                                        .parent = "\"translation\": [1, 2, 3]"})},
      {"sphere.glb", MakeGlb(Sphere(1, 4, 8), {.indexed = false})},
      {"strip.gltf", MakeGltf(square, {.indexComponentType = 5121, .mode = 5}).json},
      {"cube.obj", MakeObj(Cube())},
      {"quads.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nf 1 2 3 4\nf -1 -2 -3\nf 1/1/1 2//2 5\n"},
      {"cube_binary.stl", MakeBinaryStl(Cube())},
      {"cube_ascii.stl", MakeAsciiStl(Cube())},
  };
  for (const auto& [name, bytes] : models) std::ofstream(root / "model" / name, std::ios::binary) << bytes;
  return 0;
}
