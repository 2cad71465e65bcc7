/*
 * Registers the reference model's options with CLI11 and turns their text into a placement, then
 * into a placed mesh. Parsing only stores strings in the ModelOptions; their values are checked
 * later, in PlacementFromOptions. LoadPlacedModel runs that check before it opens the model, so a
 * bad option is reported without reading a file.
 */
#include "cli/model_options.h"

#include <CLI/CLI.hpp>

#include "cli/argument_path.h"
#include "cli/message_text.h"
#include "model/model_loader.h"
#include "model/placement_text.h"

namespace {

// The scale as the editors take it (model/placement_text.h), with the
// leading plus every number option takes.
std::optional<double> ParseScale(std::string_view text) {
  // Drops a single plus: "+2.5" is read as "2.5", while "+" alone and "++2" go on unchanged.
  if (text.size() > 1 && text.front() == '+' && text[1] != '+') text.remove_prefix(1);
  return ModelScaleFromText(text);
}

}  // namespace

void AddModelOptions(CLI::App& command, ModelOptions& request, const std::string& modelHelp) {
  command.add_option("--model", request.model, modelHelp)->option_text("MODEL");
  AddPlacementOptions(command, request);
}

// CLI11 keeps references to the fields of request and fills them during parsing, so request must
// outlive that parse.
void AddPlacementOptions(CLI::App& command, ModelOptions& request) {
  command.add_option("--up", request.up, "The model's up axis: y (the default) or z")->option_text("y|z");
  command.add_option("--mirror", request.mirror, "Mirror the model's x, y or z axis (the other handedness)")
      ->option_text("x|y|z");
  command
      .add_option("--scale", request.scale,
                  "The model's unit in mesh units: m (the default, 1), cm (0.01), in (0.0254) or a number")
      ->option_text("S");
}

// Checks up, mirror and scale in that order and returns the first failure, so one message names
// one option.
Result<ModelPlacement> PlacementFromOptions(const ModelOptions& request) {
  ModelPlacement placement;
  // The words the editors' settings and command lines take too.
  const std::optional<ModelUp> up = ModelUpFromText(request.up);
  if (!up) return Failure{"--up: " + Quoted(request.up) + " is not one of y, z", Cause::InvalidArgument};
  placement.up = *up;
  // Not given is none; "none" as the editors take it.
  const std::optional<ModelMirror> mirror =
      request.mirror.empty() ? ModelMirror::None : ModelMirrorFromText(request.mirror);
  if (!mirror)
    return Failure{"--mirror: " + Quoted(request.mirror) + " is not one of x, y, z", Cause::InvalidArgument};
  placement.mirror = *mirror;
  const std::optional<double> scale = ParseScale(request.scale);
  if (!scale)
    return Failure{"--scale: " + Quoted(request.scale) + " is not m, cm, in or a number from 1e-9 to 1e9",
                   Cause::InvalidArgument};
  placement.scale = *scale;
  return placement;
}

Result<ModelMesh> LoadPlacedModel(const ModelOptions& request, std::size_t* skipped) {
  const Result<ModelPlacement> placement = PlacementFromOptions(request);
  if (!placement) return placement.AsStatus();
  if (!request.model) return Failure{"no --model given", Cause::InvalidArgument};
  Result<LoadedModel> loaded = LoadReferenceModel(ArgumentPath(*request.model));
  if (!loaded) return loaded.AsStatus();
  // Written only once the model has loaded; after a failure the caller's variable keeps its
  // earlier value.
  if (skipped) *skipped = loaded->skippedTriangles;
  return PlaceModel(loaded->mesh, *placement);
}
