// --up, --mirror and --scale: how a reference model's axes and units sit in
// the mesh's, as the commands that read or write a 3D package's files take
// them.
#pragma once

#include <string>

#include "base/status.h"
#include "model/model_mesh.h"

// The options' texts as given; empty: not given.
struct PlacementOptions {
  std::string up, mirror, scale;
};

// The placement they say, or which of them is wrong and why.
Result<ModelPlacement> ReadPlacement(const PlacementOptions& options);
