// hardpoints mirror: the mirror image of hardpoints across a plane.
#include <cstdint>
#include <functional>
#include <string_view>

#include "cli/command_support.h"
#include "cli/message_text.h"
#include "hardpoints/mirror.h"
#include "hardpoints/utf.h"
#include "iff/large_allocator.h"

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
// and, when their hashes agree, the name, where a set of nodes allocates and
// chases a pointer per name. The names' text must outlive it.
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
    const std::size_t hash = std::hash<std::string_view>{}(name);
    const std::size_t at = Find(name, hash);
    if (slots[at] != 0) return false;
    names.push_back(name);
    slots[at] = Slot(hash, names.size());
    return true;
  }

  // Starts fetching the slot where name goes, for its Insert a few names
  // later: a whole table's index is larger than the cache, and a slot
  // fetched early costs that Insert no wait.
  void Prefetch(std::string_view name) const {
    __builtin_prefetch(&slots[std::hash<std::string_view>{}(name) & (slots.size() - 1)]);
  }

 private:
  // A slot: the hash's high half above 1 + the name's index; 0 when empty.
  static std::uint64_t Slot(std::size_t hash, std::size_t position) {
    return std::uint64_t(hash) >> 32 << 32 | std::uint64_t(position);
  }

  // The slot holding name, or the empty one where it would go.
  std::size_t Find(std::string_view name, std::size_t hash) const {
    const std::size_t mask = slots.size() - 1;
    const std::uint64_t tag = std::uint64_t(hash) >> 32;
    std::size_t at = hash & mask;
    for (; slots[at] != 0; at = (at + 1) & mask) {
      if (slots[at] >> 32 == tag && names[(slots[at] & 0xFFFFFFFF) - 1] == name) break;
    }
    return at;
  }

  void Grow() {
    slots.assign(slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t n = 0; n < names.size(); ++n) {
      const std::size_t hash = std::hash<std::string_view>{}(names[n]);
      std::size_t at = hash & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = Slot(hash, n + 1);
    }
  }

  LargeVector<std::uint64_t> slots;
  LargeVector<std::string_view> names;
};

}  // namespace

int MirrorCommand(const MirrorRequest& request, Console console) {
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
  const MirrorPlane plane = PlaneOf(request.plane);
  if (!request.all) {
    const Result<int> picked = PickOne(mesh, request);
    if (!picked) return Refused(console, request.file, picked.Error());
    if (Result<int> added = MirrorHardpoint(table, *picked, ToUtf16(request.as), plane); !added)
      return NameRefused(console, request.file, request.as, added.AsStatus());
    return SaveMesh(mesh, request, console);
  }
  LargeVector<std::pair<int, std::string>> mirrors;
  {
    // The table's names as UTF-8, indexed once: each new name is then
    // checked in constant time, and --all over a whole table costs time
    // linear in it, where MirrorHardpoint would search the table for each.
    // Gone before the table grows.
    LargeVector<std::string> names;
    names.reserve(std::size_t(table.Count()));
    mirrors.reserve(std::size_t(table.Count()));
    for (int i = 0; i < table.Count(); ++i) {
      const std::string& name = names.emplace_back(ToUtf8(table.NameAt(i)));
      if (name.find(*request.match) != std::string::npos)
        mirrors.emplace_back(i, Replaced(name, *request.match, *request.replace));
    }
    if (mirrors.empty())
      return Refused(console, request.file, "no hardpoint name holds " + Quoted(*request.match));
    // One index of the names taken so far: the table's, then each new name
    // as it passes. Every new name is checked before anything is added, in
    // table order, so the first clash reported is the first one met.
    constexpr std::size_t kAhead = 8;
    NameIndex taken(names.size() + mirrors.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i + kAhead < names.size()) taken.Prefetch(names[i + kAhead]);
      taken.Insert(names[i]);
    }
    for (std::size_t k = 0; k < mirrors.size(); ++k) {
      if (k + kAhead < mirrors.size()) taken.Prefetch(mirrors[k + kAhead].second);
      // The name rules decide, with "taken" read from the index.
      const std::string& name = mirrors[k].second;
      if (Status fit = NewNameStatus(ToUtf16(name), !taken.Insert(name)); !fit)
        return NameRefused(console, request.file, name, fit);
    }
  }
  table.Reserve(int(mirrors.size()));
  for (const auto& [index, name] : mirrors) AddMirrorImage(table, index, ToUtf16(name), plane);
  return SaveMesh(mesh, request, console);
}
