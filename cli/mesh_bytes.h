// Mesh files the tool's tests work on, built with the test support library
// rather than by the code under test.
#pragma once

#include <string>
#include <vector>

#include "testing/iff_bytes.h"

namespace mesh_bytes {

using test_support::At;
using test_support::Chunk;
using test_support::Form;
using test_support::HardForm;
using test_support::Point;
using test_support::Words;

// Data of even length, which a save copies byte for byte.
inline std::string Even(std::string data) {
  if (data.size() % 2) data += '.';
  return data;
}

// A mesh with some other content around the hardpoint form; a file the
// editor's save reproduces byte for byte.
inline std::string Mesh(const std::vector<Point>& points, const std::string& tag = "mesh") {
  return Form("DETA", Chunk("INFO", Even(tag + "-info")) + HardForm(points) +
                          Form("GEOM", Chunk("VERT", Even(std::string(24, '\x11') + tag))));
}

}  // namespace mesh_bytes
