// What the tests of the hardpoints executable share: a scratch folder with
// sample meshes, and reading a saved table back with the core.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/mesh_bytes.h"
#include "cli/run_tool.h"
#include "hardpoints/hardpoint_document.h"
#include "testing/status_printer.h"

namespace fs = std::filesystem;
using mesh_bytes::At;
using mesh_bytes::Mesh;
using mesh_bytes::Point;

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Two hardpoints with simple floats, one with raw patterns no rotation has.
inline std::vector<Point> SamplePoints() {
  mesh_bytes::Words odd = At(0, 0, 0);
  odd[0] = 0x7fc00001;  // a NaN payload
  odd[1] = 0x80000000;  // a negative zero
  odd[5] = Bits(2.0f);  // a scaled block
  return {{"gun_1", At(1.5f, -2, 0.25f)}, {"engine", At(0, 100, -7)}, {"odd", odd}};
}

class ToolTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::string Make(const std::string& name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }
  std::string MakeSample(const std::string& name = "ship.iff") const {
    return Make(name, Mesh(SamplePoints()));
  }

  test_support::ScratchDir scratch;
  const std::string dir = scratch.Path().string();
};

// The table a saved file holds, read back with the core.
inline HardpointTable LoadTable(const std::string& path) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  EXPECT_OK(document.Load(path)) << path;
  return table;
}
