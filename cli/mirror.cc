// hardpoints mirror: the mirror image of hardpoints across a plane.
#include <map>

#include "cli/command_support.h"
#include "cli/message_text.h"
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
    if (Status pick = CheckPick(request); !pick) return Usage(console, pick.Error());
    if (request.as.empty()) return Usage(console, "give the new hardpoint's name with --as NEW");
    if (Status fit = CheckNewName(request.as); !fit) return Usage(console, fit.Error());
  }
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  HardpointTable& table = mesh.Table();
  std::vector<std::pair<int, std::string>> mirrors;
  if (request.all) {
    for (int i = 0; i < table.Count(); ++i) {
      const std::string name = ToUtf8(table.NameAt(i));
      if (name.find(*request.match) == std::string::npos) continue;
      mirrors.emplace_back(i, Replaced(name, *request.match, *request.replace));
    }
    if (mirrors.empty())
      return Refused(console, request.file, "no hardpoint name holds " + Quoted(*request.match));
  } else {
    const Result<int> picked = PickOne(mesh, request);
    if (!picked) return Refused(console, request.file, picked.Error());
    mirrors.emplace_back(*picked, request.as);
  }
  // Every new name is checked before anything is added.
  std::map<std::string, int> fresh;
  for (const auto& [index, name] : mirrors) {
    if (Status fit = CheckNewName(name); !fit) return Usage(console, fit.Error());
    if (table.ContainsName(ToUtf16(name)) || !fresh.emplace(name, index).second)
      return Duplicate(console, request.file, name);
  }
  const MirrorPlane plane = PlaneOf(request.plane);
  for (const auto& [index, name] : mirrors)
    table.AddFromFile(ToUtf16(name), MirrorFloats(table.FileFloatsAt(index), plane));
  return SaveMesh(mesh, request, console);
}
