// hardpoints mirror: the mirror image of hardpoints across a plane.
#include <map>

#include "cli/command_support.h"
#include "hardpoints/mirror.h"
#include "hardpoints/utf.h"

namespace {

MirrorPlane PlaneOf(const std::string& text) {
  if (text == "xz") return MirrorPlane::XZ;
  if (text == "xy") return MirrorPlane::XY;
  return MirrorPlane::YZ;
}

// name with every occurrence of match replaced.
std::string Replaced(std::string name, const std::string& match, const std::string& replace) {
  for (std::size_t at = name.find(match); at != std::string::npos;
       at = name.find(match, at + replace.size()))
    name.replace(at, match.size(), replace);
  return name;
}

}  // namespace

int MirrorCommand(const Request& request, Console console) {
  // (source index or -1 for NAME/--index, new name)
  if (request.all) {
    if (!request.match || request.match->empty() || !request.replace)
      return Usage(console, "--all needs --match TEXT and --replace TEXT");
    if (!request.name.empty() || request.index || !request.as.empty())
      return Usage(console, "--all takes no NAME, --index or --as");
  } else {
    if (!CheckPick(request, console)) return kExitUsage;
    if (request.as.empty()) return Usage(console, "give the new hardpoint's name with --as NEW");
    if (!CheckNewName(request.as, console)) return kExitUsage;
  }
  MeshFile mesh;
  if (!mesh.LoadForEdit(request.file, console.in))
    return FileError(console, request.file, mesh.Message());
  HardpointTable& table = mesh.Table();
  std::vector<std::pair<int, std::string>> mirrors;
  if (request.all) {
    for (int i = 0; i < table.Count(); ++i) {
      const std::string name = ToUtf8(table.NameAt(i));
      if (name.find(*request.match) == std::string::npos) continue;
      mirrors.emplace_back(i, Replaced(name, *request.match, *request.replace));
    }
    if (mirrors.empty()) {
      console.err << request.file << ": no hardpoint name holds '" << *request.match << "'\n";
      return kExitUsage;
    }
  } else {
    const int index = PickOne(mesh, request, console);
    if (index < 0) return kExitUsage;
    mirrors.emplace_back(index, request.as);
  }
  // Every new name is checked before anything is added.
  std::map<std::string, int> fresh;
  for (const auto& [index, name] : mirrors) {
    if (!CheckNewName(name, console)) return kExitUsage;
    if (table.ContainsName(ToUtf16(name)) || !fresh.emplace(name, index).second)
      return Duplicate(console, request.file, name);
  }
  const MirrorPlane plane = PlaneOf(request.plane);
  for (const auto& [index, name] : mirrors)
    table.AddFromFile(ToUtf16(name), MirrorFloats(table.FileFloatsAt(index), plane));
  return SaveMesh(mesh, request, console);
}
