// export --format gltf and import of a .glb or .gltf: the table as nodes
// for a 3D package, and back.
#pragma once

#include <string_view>

#include "cli/commands.h"
#include "cli/mesh_file.h"

// Whether a table file is glTF, by its name, else by its first bytes.
bool IsGltfTable(const std::string& path, std::string_view bytes);

int ExportGltf(const ExportRequest& request, Console console);
// Replaces the loaded mesh's table from the glTF file's bytes and saves it.
int ImportGltfTable(const ImportRequest& request, MeshFile& mesh, std::string_view bytes,
                    Console console);
