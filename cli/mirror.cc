// hardpoints mirror: the mirror image of hardpoints across a plane.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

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

// A set of names in one open-addressed table: a lookup touches a slot or two
// and the name, where a set of nodes allocates and chases a pointer per name.
// The names' text must outlive it.
class NameIndex {
 public:
  explicit NameIndex(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size *= 2;  // at most half full
    slots.assign(size, 0);
    names.reserve(expected);
  }

  // Adds name; false when it is there already.
  bool Insert(std::string_view name) {
    if (2 * (names.size() + 1) > slots.size()) Grow();
    const std::size_t at = Find(name);
    if (slots[at] != 0) return false;
    names.push_back(name);
    slots[at] = std::uint32_t(names.size());
    return true;
  }

  bool Contains(std::string_view name) const { return slots[Find(name)] != 0; }

 private:
  // The slot holding name, or the empty one where it would go.
  std::size_t Find(std::string_view name) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = std::hash<std::string_view>{}(name)&mask;
    while (slots[at] != 0 && names[slots[at] - 1] != name) at = (at + 1) & mask;
    return at;
  }

  void Grow() {
    slots.assign(slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t n = 0; n < names.size(); ++n) {
      std::size_t at = std::hash<std::string_view>{}(names[n]) & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = std::uint32_t(n + 1);
    }
  }

  std::vector<std::uint32_t> slots;  // 0: empty, else 1 + an index into names
  std::vector<std::string_view> names;
};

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
  // The table's names as UTF-8, indexed once: each new name is then checked
  // in constant time, and --all over a whole table costs time linear in it.
  std::vector<std::string> names;
  if (request.all) {
    names.reserve(std::size_t(table.Count()));
    for (int i = 0; i < table.Count(); ++i) {
      std::string& name = names.emplace_back(ToUtf8(table.NameAt(i)));
      if (name.find(*request.match) != std::string::npos)
        mirrors.emplace_back(i, Replaced(name, *request.match, *request.replace));
    }
    if (mirrors.empty())
      return Refused(console, request.file, "no hardpoint name holds '" + *request.match + "'");
  } else {
    const Result<int> picked = PickOne(mesh, request);
    if (!picked) return Refused(console, request.file, picked.Error());
    mirrors.emplace_back(*picked, request.as);
  }
  NameIndex taken(names.size());
  for (const std::string& name : names) taken.Insert(name);
  // Every new name is checked before anything is added, in table order, so
  // the first clash reported is the first one met.
  NameIndex fresh(mirrors.size());
  for (const auto& [index, name] : mirrors) {
    if (Status fit = CheckNewName(name); !fit) return Usage(console, fit.Error());
    const bool exists = request.all ? taken.Contains(name) : table.ContainsName(ToUtf16(name));
    if (exists || !fresh.Insert(name)) return Duplicate(console, request.file, name);
  }
  table.Reserve(int(mirrors.size()));
  const MirrorPlane plane = PlaneOf(request.plane);
  for (const auto& [index, name] : mirrors)
    table.AddFromFile(ToUtf16(name), MirrorFloats(table.FileFloatsAt(index), plane));
  return SaveMesh(mesh, request, console);
}
