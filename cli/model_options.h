// The reference model's options, shared by every command that reads one:
// --model MODEL and how its axes become the mesh's (--up, --mirror,
// --scale). One row here, so each command offers them with the same names,
// help and checks.
#pragma once

#include <optional>
#include <string>

#include "base/status.h"
#include "model/model_mesh.h"

namespace CLI {
class App;
}

struct ModelOptions {
  std::optional<std::string> model;  // the model file, as given
  std::string up = "y";              // y or z
  std::string mirror;                // x, y, z or empty for none
  std::string scale = "m";           // m, cm, in or a number from 1e-9 to 1e9
};

// --model with the command's own help for it, and the three axis options.
void AddModelOptions(CLI::App& command, ModelOptions& request, const std::string& modelHelp);
// The three axis options alone, for a command that reads a 3D package's file
// of its own rather than a model (import of glTF).
void AddPlacementOptions(CLI::App& command, ModelOptions& request);

// The placement the options give; a failure's message names the option
// (for a usage error).
Result<ModelPlacement> PlacementFromOptions(const ModelOptions& request);

// The model read and placed in the mesh's axes. A failure's message starts
// with the model's path and says why; skipped, when given, receives the
// count of triangles left out for a vertex that is not finite.
Result<ModelMesh> LoadPlacedModel(const ModelOptions& request, std::size_t* skipped = nullptr);
