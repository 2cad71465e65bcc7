#include "hardpoints/hardpoint_edits.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool InRange(const HardpointTable& table, int index) { return index >= 0 && index < table.Count(); }

// A new name checked against the whole table.
Status CheckNewName(const HardpointTable& table, const std::u16string& name, NameSource source) {
  return NewNameStatus(name, table.ContainsName(name), source);
}

// The number n >= 2 when name is base + "_" + n written plainly (no sign, no
// leading zero), else 0; numbers past `limit` count as 0, as no free number
// below it can be theirs.
std::size_t SuffixNumber(const std::u16string& name, const std::u16string& base,
                         std::size_t limit) {
  if (name.size() < base.size() + 2 || name.compare(0, base.size(), base) != 0 ||
      name[base.size()] != u'_' || name[base.size() + 1] == u'0')
    return 0;
  std::size_t number = 0;
  for (std::size_t at = base.size() + 1; at < name.size(); ++at) {
    if (name[at] < u'0' || name[at] > u'9') return 0;
    number = number * 10 + std::size_t(name[at] - u'0');
    if (number > limit) return 0;
  }
  return number;
}

std::u16string NumberText(std::size_t number) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), char16_t(u'0' + number % 10));
    number /= 10;
  } while (number > 0);
  return digits;
}

// base + "_" + n for the first n >= 2 that no record's name has. One pass
// over the names: of base_2 .. base_(count + 2) at least one is free.
std::u16string FirstFreeSuffixed(const HardpointTable& table, const std::u16string& base) {
  const std::size_t limit = std::size_t(table.Count()) + 2;
  std::vector<bool> taken(limit + 1, false);
  for (int i = 0; i < table.Count(); ++i) taken[SuffixNumber(table.NameAt(i), base, limit)] = true;
  std::size_t number = 2;
  while (taken[number]) ++number;
  return base + u'_' + NumberText(number);
}

// The sides a name may say, each with its other side.
constexpr std::pair<std::u16string_view, std::u16string_view> kSideWords[] = {
    {u"Left", u"Right"}, {u"Right", u"Left"}, {u"LEFT", u"RIGHT"},
    {u"RIGHT", u"LEFT"}, {u"left", u"right"}, {u"right", u"left"},
};

bool StandsAlone(const std::u16string& name, std::size_t at) {
  return (at == 0 || name[at - 1] == u'_') && (at + 1 == name.size() || name[at + 1] == u'_');
}

// name with every side word swapped, in one pass from the left.
std::u16string SwapSides(const std::u16string& name) {
  std::u16string swapped;
  swapped.reserve(name.size() + 8);
  for (std::size_t at = 0; at < name.size();) {
    const std::u16string_view rest = std::u16string_view(name).substr(at);
    bool matched = false;
    for (const auto& [word, other] : kSideWords) {
      if (rest.starts_with(word)) {
        swapped += other;
        at += word.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if ((name[at] == u'L' || name[at] == u'R') && StandsAlone(name, at)) {
      swapped += name[at] == u'L' ? u'R' : u'L';
    } else {
      swapped += name[at];
    }
    ++at;
  }
  return swapped;
}

}  // namespace

GivenValues AllGiven(const EditorValues& values) {
  GivenValues given;
  for (int k = 0; k < EditorValues::kCount; ++k) given[std::size_t(k)] = values.At(k);
  return given;
}

Result<int> AddHardpoint(HardpointTable& table, const std::u16string& name,
                         const EditorValues& values, NameSource source) {
  if (Status fit = CheckNewName(table, name, source); !fit) return fit;
  return table.AddFromValues(name, values);
}

Status UpdateHardpoint(HardpointTable& table, int index, const HardpointUpdate& update,
                       NameSource source) {
  if (!InRange(table, index)) return Status(Cause::InvalidArgument);
  if (update.name && *update.name != table.NameAt(index)) {
    if (Status fit = CheckNewName(table, *update.name, source); !fit) return fit;
    table.SetNameAt(index, *update.name);
  }
  // Values not given keep what the stored transform reads back as, and the
  // transform is rebuilt from all of them; with none given there is nothing
  // to rebuild, and the stored floats stay as they are.
  const GivenValues& given = update.values;
  if (std::none_of(given.begin(), given.end(), [](const auto& v) { return v.has_value(); }))
    return Done{};
  EditorValues values = table.GetValues(index);
  for (std::size_t k = 0; k < given.size(); ++k) {
    if (given[k]) values.At(int(k)) = *given[k];
  }
  table.UpdateFromValues(index, values);
  return Done{};
}

int AddMirrorImage(HardpointTable& table, int index, const std::u16string& name,
                   MirrorPlane plane) {
  return table.AddFromFile(name, MirrorFloats(table.FileFloatsAt(index), plane));
}

Result<int> MirrorHardpoint(HardpointTable& table, int index, const std::u16string& name,
                            MirrorPlane plane, NameSource source) {
  if (!InRange(table, index)) return Cause::InvalidArgument;
  if (Status fit = CheckNewName(table, name, source); !fit) return fit;
  return AddMirrorImage(table, index, name, plane);
}

Result<int> DuplicateHardpoint(HardpointTable& table, int index) {
  if (!InRange(table, index)) return Cause::InvalidArgument;
  const std::u16string name = FirstFreeSuffixed(table, table.NameAt(index));
  const int at = index + 1;
  // A copy, as the insert may move the record it is read from.
  const Matrix4 transform = table.TransformAt(index);
  table.InsertRecord(at, name, transform);
  return at;
}

std::u16string MirrorCopyName(const HardpointTable& table, int index) {
  const std::u16string name = table.NameAt(index);
  std::u16string mirrored = SwapSides(name);
  if (mirrored == name) mirrored += u"_mirror";
  return table.ContainsName(mirrored) ? FirstFreeSuffixed(table, mirrored) : mirrored;
}

Result<int> MirrorCopyHardpoint(HardpointTable& table, int index, MirrorPlane plane) {
  if (!InRange(table, index)) return Cause::InvalidArgument;
  const std::u16string name = MirrorCopyName(table, index);
  const Matrix4 transform = TransformFromFileFloats(MirrorFloats(table.FileFloatsAt(index), plane));
  const int at = index + 1;
  table.InsertRecord(at, name, transform);
  return at;
}
