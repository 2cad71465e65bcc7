// The reference model, as both editors offer it: the entries of its menu
// (opened from the list's menu and the Windows system menu), what each
// does, the file and placement remembered per mesh file and brought back on
// opening it, and the words the user reads. Hosts pick the file, keep the
// remembered text where they keep their settings and show the notices; the
// view control draws and snaps.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "editor/control_ids.h"
#include "editor/hardpoint_view_control.h"
#include "model/model_loader.h"
#include "model/model_mesh.h"
#include "model/placement_text.h"

// An entry of the model's menu; a separator where id is 0. group says
// which entries are one choice (radio items); 0: an action, -1: a toggle.
struct ModelMenuEntry {
  int id;
  const char* text;
  int group;
};

inline constexpr ModelMenuEntry kModelMenu[] = {
    {IDM_REFERENCE_MODEL, "Reference model...", 0},
    {IDM_NO_REFERENCE_MODEL, "No reference model", 0},
    {0, nullptr, 0},
    {IDM_MODEL_Y_UP, "Model Y up", 1},
    {IDM_MODEL_Z_UP, "Model Z up", 1},
    {0, nullptr, 0},
    {IDM_MODEL_MIRROR_NONE, "Model not mirrored", 2},
    {IDM_MODEL_MIRROR_X, "Model mirrored in X", 2},
    {IDM_MODEL_MIRROR_Y, "Model mirrored in Y", 2},
    {IDM_MODEL_MIRROR_Z, "Model mirrored in Z", 2},
    {0, nullptr, 0},
    {IDM_MODEL_METRES, "Model in metres", 3},
    {IDM_MODEL_CENTIMETRES, "Model in centimetres", 3},
    {IDM_MODEL_INCHES, "Model in inches", 3},
    {0, nullptr, 0},
    {IDM_SNAP_TO_MODEL, "Snap to model (or hold Ctrl)", -1},
    {IDM_ALIGN_TO_SURFACE, "Align to surface", -1},
    {0, nullptr, 0},
    {IDM_FORWARD_PLUS_Z, "Forward is +Z", 4},
    {IDM_FORWARD_MINUS_Z, "Forward is -Z", 4},
    {IDM_FORWARD_PLUS_X, "Forward is +X", 4},
    {IDM_FORWARD_MINUS_X, "Forward is -X", 4},
    {IDM_FORWARD_PLUS_Y, "Forward is +Y", 4},
    {IDM_FORWARD_MINUS_Y, "Forward is -Y", 4},
};
// The submenu's own name in the list's menu (its first entry's key is in
// kCommandShortcuts).
inline constexpr const char* kModelMenuText = "Reference model";

bool IsModelCommand(int id);

// Each entry's id is its own: no control's (a button's click arrives as its
// id), no other menu's.
constexpr bool ModelMenuIdsApart() {
  for (const ModelMenuEntry& entry : kModelMenu) {
    if (entry.id == 0) continue;
    if (entry.id >= IDC_QUIT && entry.id <= IDC_SAVE_AS) return false;
    if (entry.id >= IDM_HARDPOINT_VIEW && entry.id <= IDM_MIRROR_XY) return false;
    if ((entry.id & 0xF) != 0 || entry.id >= 0xF000) return false;  // a system-menu command's form
  }
  return true;
}
static_assert(ModelMenuIdsApart());

// A model file and how it is placed: what is remembered per mesh file.
struct ModelChoice {
  std::filesystem::path path;  // empty: no model
  ModelPlacement placement;
  bool operator==(const ModelChoice&) const = default;
};

// As one line of text for the hosts' settings, "up=z mirror=x scale=0.01
// path=/ships/hull.glb" (the path UTF-8, last); nullopt for a text that
// is none, so a damaged setting is no model rather than a wrong one.
std::string ModelChoiceText(const ModelChoice& choice);
std::optional<ModelChoice> ModelChoiceFromText(std::string_view text);
// The name a mesh file's choice is kept under: the path's UTF-8 in hex,
// which every settings store takes as a key.
std::string ModelSettingKey(const std::u16string& meshPath);

// The editors' command-line options for a model, "--model MODEL" with
// "--up y|z", "--mirror none|x|y|z" and "--scale S" (m, cm, in or a
// number), taken out of arguments (the program's name not among them)
// before a "--"; valid is false for an option without its value, a value
// that is none of these, or placement options without --model.
struct ModelArguments {
  std::optional<std::u16string> model;
  ModelPlacement placement;
  bool valid = true;
};
ModelArguments TakeModelArguments(std::vector<std::u16string>& arguments);
inline constexpr const char* kModelArgumentsUsage =
    "[--model MODEL [--up y|z] [--mirror none|x|y|z] [--scale m|cm|in|S]]";

using ModelLoad = std::function<Result<LoadedModel>(const std::filesystem::path& path)>;
// Where a host keeps what is remembered: read gives the text kept under a
// key (nullopt: none), write keeps one, an empty text forgets it.
struct ModelStore {
  std::function<std::optional<std::string>(const std::string& key)> read;
  std::function<void(const std::string& key, const std::string& text)> write;
};

class ReferenceModel {
 public:
  // control draws and snaps onto what is opened; load reads model files.
  ReferenceModel(HardpointViewControl& control, ModelLoad load, ModelStore store);

  // The editor's file now: when another mesh than before (or none), its
  // remembered model opens in place of the one shown. A notice to show
  // when it could not (moved, gone, damaged); empty when all is well.
  // A model opened while no mesh was open stays for the first one opened
  // that has none of its own, and is remembered for it.
  std::string Follow(const std::u16string& meshPath);
  // How the next model opened is placed, and the one shown is placed anew.
  void SetPlacement(const ModelPlacement& placement);
  // Opens a model for the mesh shown as placed now, and remembers it: the
  // failure's or the skipped triangles' notice, else empty. A failure
  // leaves the model shown before.
  std::string Open(const std::filesystem::path& path);
  // An entry of kModelMenu but Reference model... (the host picks a file
  // for that and calls Open): what it says to show.
  std::string Run(int id);
  // The editor's entries as they apply: disabled, and checked.
  bool Enabled(int id) const;
  bool Checked(int id) const;

  bool Shown() const { return placed != nullptr; }
  const ModelChoice& Choice() const { return choice; }
  // "hull.glb, Z up, ×0.01": the view's line about the model.
  std::string Words() const;

 private:
  std::string Load(const ModelChoice& wanted, bool remember);
  void Place();
  void Remember();

  HardpointViewControl& control;
  ModelLoad load;
  ModelStore store;
  std::u16string meshPath;
  bool following = false;
  ModelChoice choice;  // what is shown, or the placement the next one takes
  std::shared_ptr<const ModelMesh> loaded;  // in the model's own axes
  std::shared_ptr<const ModelMesh> placed;
};
