// hardpoints mirror: the mirror image of hardpoints across a plane.
#include <string_view>
#include <unordered_set>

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
    if (Status pick = CheckPick(request); !pick) return Usage(console, pick.Error());
    if (request.as.empty()) return Usage(console, "give the new hardpoint's name with --as NEW");
    if (Status fit = CheckNewName(request.as); !fit) return Usage(console, fit.Error());
  }
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  HardpointTable& table = mesh.Table();
  std::vector<std::pair<int, std::string>> mirrors;
  // The table's names, as UTF-8, each looked up once per new name: --all
  // over a whole table then costs time linear in it, not quadratic.
  std::unordered_set<std::string> taken;
  if (request.all) {
    taken.reserve(std::size_t(table.Count()));
    for (int i = 0; i < table.Count(); ++i) {
      std::string name = ToUtf8(table.NameAt(i));
      if (name.find(*request.match) != std::string::npos)
        mirrors.emplace_back(i, Replaced(name, *request.match, *request.replace));
      taken.insert(std::move(name));
    }
    if (mirrors.empty())
      return Refused(console, request.file, "no hardpoint name holds '" + *request.match + "'");
  } else {
    const Result<int> picked = PickOne(mesh, request);
    if (!picked) return Refused(console, request.file, picked.Error());
    mirrors.emplace_back(*picked, request.as);
  }
  // Every new name is checked before anything is added, in table order, so
  // the first clash reported is the first one met.
  std::unordered_set<std::string_view> fresh;
  fresh.reserve(mirrors.size());
  for (const auto& [index, name] : mirrors) {
    if (Status fit = CheckNewName(name); !fit) return Usage(console, fit.Error());
    const bool exists = request.all ? taken.count(name) > 0 : table.ContainsName(ToUtf16(name));
    if (exists || !fresh.insert(name).second) return Duplicate(console, request.file, name);
  }
  const MirrorPlane plane = PlaneOf(request.plane);
  for (const auto& [index, name] : mirrors)
    table.AddFromFile(ToUtf16(name), MirrorFloats(table.FileFloatsAt(index), plane));
  return SaveMesh(mesh, request, console);
}
