// Hardpoints as glTF 2.0 nodes, for placing them in a 3D package and
// bringing them back: one node per record under a parent named after the
// mesh file, each holding the record's exact name and index in its extras.
// A glTF file is untrusted input: every failure is a message naming the node
// or part concerned, nothing throws out of here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "hardpoints/hardpoint_table.h"
#include "model/model_mesh.h"

// The extras keys this module writes and reads: on a hardpoint's node its
// exact name (UTF-8; also as hex UTF-16 code units when UTF-8 can't hold
// it) and its record's index; on the parent the mesh's name; on the marker
// shapes and the reference hull a tag that says they are no hardpoints.
inline constexpr const char* kExtrasName = "hardpoint_name";
inline constexpr const char* kExtrasNameUtf16 = "hardpoint_name_utf16";
inline constexpr const char* kExtrasIndex = "hardpoint_index";
inline constexpr const char* kExtrasFile = "hardpoint_file";
inline constexpr const char* kExtrasMarker = "hardpoint_marker";
inline constexpr const char* kExtrasHull = "hardpoint_hull";

// How the file's bytes are laid out: one .glb, a .gltf with its buffer in a
// data URI, or a .gltf and a side file holding the buffer.
enum class GltfContainer { Binary, Embedded, SideFile };

struct GltfExportOptions {
  std::string parentName;           // the mesh file's name
  ModelPlacement placement;         // the reference model's axes: glTF is its axes, Y up
  const ModelMesh* hull = nullptr;  // in the model's own axes, or none
  GltfContainer container = GltfContainer::Binary;
  std::string sideFileUri;  // SideFile: the buffer's file name, beside the .gltf
};

struct GltfFiles {
  std::string main;  // the .glb or the .gltf
  std::string side;  // SideFile: the buffer's bytes
  // Records whose stored floats are not all finite, which glTF cannot hold:
  // their nodes carry 0 in place of each NaN and infinity.
  std::vector<int> notFinite;
};

// The table as glTF, in file order. The frame is the model's, turned Y up:
// the mirror and scale of the placement are taken out of every transform
// (with no placement, a node's matrix is the record's floats exactly). Each
// node gets a small arrow along its +Z as a child, tagged as a marker.
Result<GltfFiles> MakeGltf(const HardpointTable& table, const GltfExportOptions& options);

// The size in bytes of a buffer a .gltf names by a relative URI (the side
// file), or why it can't be had.
using SideFileSize = std::function<Result<std::uint64_t>(const std::string& uri)>;

struct GltfImportOptions {
  std::string parentName;    // the mesh file's name, to find the parent by when extras are gone
  ModelPlacement placement;  // as on export
  bool normalize = false;    // remove a node's scale (with a warning) instead of refusing it
  bool keepMissing = false;  // keep records no node stands for
};

// One change an import makes, as the summary lists it.
struct GltfChange {
  enum Kind { Added, Removed, Moved, Renamed };
  Kind kind;
  int index;               // in the new table; Removed: in the old one
  std::u16string name;     // the record's (new) name
  std::u16string oldName;  // Renamed: the name it had
};

struct GltfImport {
  struct Row {
    std::u16string name;
    FileFloats floats;
  };
  std::vector<Row> rows;  // the new table, in order
  std::vector<GltfChange> changes;
  std::vector<std::string> warnings;  // one a node whose scale was removed
};

// A node's transform that matches its record's within this keeps the
// record's stored floats bit for bit: each rotation value within kKeepBits,
// each position value within kKeepBits times the larger of 1 and the
// record's largest position value.
inline constexpr double kKeepBits = 1e-5;
// How far a rotation may be from orthonormal (each value of its product with
// its transpose against the identity) and still be a hardpoint's.
inline constexpr double kScaleTolerance = 1e-4;
// Node trees deeper than this are refused.
inline constexpr int kMaxNodeDepth = 128;

// What the file's nodes make of table: matched to records by extras, else
// by name; new nodes added, records with no node removed (or kept), every
// other record's floats kept where its node did not move.
Result<GltfImport> ImportGltf(std::string_view bytes, const HardpointTable& table,
                              const GltfImportOptions& options, const SideFileSize& sideFileSize);

// Empties the table and appends the import's rows.
void ApplyGltfImport(HardpointTable& table, const GltfImport& import);

// "moved: NAME (index 2)" a line per change, then a count line.
std::string GltfChangeSummary(const GltfImport& import);
