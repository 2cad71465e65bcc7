// hardpoints diff A B: the two hardpoint tables compared by name.
#include <bit>
#include <map>

#include "cli/command_support.h"
#include "cli/table_io.h"
#include "hardpoints/utf.h"

namespace {

// The index is the record's position in its own table: A's for a removed one, B's for an added
// one.
struct Side {
  int index;
  std::string name;  // UTF-8
};

// The pair shares one name, since records are matched by name, so the printers take it from a. The
// values are filled in only once some float is known to differ.
struct Change {
  Side a, b;
  ValueDisplay valuesA, valuesB;
  std::vector<int> floats;  // which of f0..f11 differ, bit for bit
};

// Any() is the test for both the exit status and whether the text report is printed, so a new kind
// of difference has to be added there too.
struct Differences {
  std::vector<Side> removed, added;
  std::vector<Change> changes;
  bool reordered = false;  // the same hardpoints in another order
  bool Any() const { return !removed.empty() || !added.empty() || !changes.empty() || reordered; }
};

// Each name's k-th record in A is matched with its k-th record in B, so
// repeated names pair up by position among themselves.
Differences Compare(const HardpointTable& a, const HardpointTable& b) {
  Differences d;
  // Every list of indices is ascending because j counts up, so entry k is the k-th record of that
  // name in B.
  std::map<std::u16string, std::vector<int>> inB;
  for (int j = 0; j < b.Count(); ++j) inB[b.NameAt(j)].push_back(j);
  std::map<std::u16string, std::size_t> used;
  std::vector<bool> matched(std::size_t(b.Count()), false);
  std::vector<int> order;  // B's indices of A's records, in A's order
  for (int i = 0; i < a.Count(); ++i) {
    const std::u16string name = a.NameAt(i);
    // A reference, so the increment below is remembered for the next record of this name; a name
    // seen for the first time starts at 0. With three "twin" in A and two in B, the third finds k
    // = 2, not below the size 2, and is reported as removed.
    std::size_t& k = used[name];
    auto found = inB.find(name);
    if (found == inB.end() || k >= found->second.size()) {
      d.removed.push_back({i, ToUtf8(name)});
      continue;
    }
    const int j = found->second[k++];
    matched[std::size_t(j)] = true;
    order.push_back(j);
    const FileFloats fa = a.FileFloatsAt(i), fb = b.FileFloatsAt(j);
    Change change{{i, ToUtf8(name)}, {j, ToUtf8(name)}, {}, {}, {}};
    for (std::size_t f = 0; f < fa.size(); ++f) {
      // Bits are compared because == would call 0 and -0 equal, and a NaN different from itself.
      if (std::bit_cast<std::uint32_t>(fa[f]) != std::bit_cast<std::uint32_t>(fb[f]))
        change.floats.push_back(int(f));
    }
    // The pair is already in order and matched by now, so unchanged records still count towards
    // the order check and are not taken for added ones.
    if (change.floats.empty()) continue;
    change.valuesA = DisplayValues(a, i);
    change.valuesB = DisplayValues(b, j);
    d.changes.push_back(std::move(change));
  }
  for (int j = 0; j < b.Count(); ++j) {
    if (!matched[std::size_t(j)]) d.added.push_back({j, ToUtf8(b.NameAt(j))});
  }
  // Only matched records are in order, so adding or removing one is not a reordering. A = p, q, r
  // against B = q, r gives 0, 1, which is sorted; p, q against q, p gives 1, 0, which is not.
  d.reordered = !std::is_sorted(order.begin(), order.end());
  return d;
}

// Pairs text k with option name k, so ValueDisplay has to keep the order of kValueFields.
std::string Values(const ValueDisplay& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k)
    text += (k > 0 ? "  " : "") + std::string(kValueFields[k].option) + ' ' + values[k];
  return text;
}

// The floats line matters when both value lines read the same: a 0 that became -0 may show only
// there.
void PrintText(const DiffRequest& request, const Differences& d, Console console) {
  console.out << "--- " << EscapeControls(request.file) << "\n+++ "
              << EscapeControls(request.second) << '\n';
  for (const Side& s : d.removed)
    console.out << "- [" << s.index << "] " << EscapeControls(s.name) << '\n';
  for (const Side& s : d.added)
    console.out << "+ [" << s.index << "] " << EscapeControls(s.name) << '\n';
  for (const Change& c : d.changes) {
    console.out << "~ [" << c.a.index << " -> " << c.b.index << "] " << EscapeControls(c.a.name)
                << "\n    - " << Values(c.valuesA) << "\n    + " << Values(c.valuesB)
                << "\n    floats:";
    for (int f : c.floats) console.out << " f" << f;
    console.out << '\n';
  }
  if (d.reordered) console.out << "the hardpoints are in another order\n";
}

std::string JsonSides(const std::vector<Side>& sides) {
  std::string out = "[";
  for (std::size_t k = 0; k < sides.size(); ++k)
    out += (k > 0 ? ", " : "") + std::string("{\"index\": ") + std::to_string(sides[k].index) +
           ", \"name\": " + JsonText(sides[k].name) + "}";
  return out + "]";
}

// The texts stay strings, as displayed, and go between the quotes unescaped, so they must not hold
// anything JSON would need escaped.
std::string JsonValues(const ValueDisplay& values) {
  std::string out = "[";
  for (std::size_t k = 0; k < values.size(); ++k) out += (k > 0 ? ", \"" : "\"") + values[k] + '"';
  return out + "]";
}

// Also run when nothing differs: a reader then gets empty arrays and "reordered": false instead of
// no output.
void PrintJson(const DiffRequest& request, const Differences& d, Console console) {
  console.out << "{\"a\": " << JsonText(request.file) << ", \"b\": " << JsonText(request.second)
              << ", \"removed\": " << JsonSides(d.removed) << ", \"added\": " << JsonSides(d.added)
              << ", \"changed\": [";
  for (std::size_t k = 0; k < d.changes.size(); ++k) {
    const Change& c = d.changes[k];
    console.out << (k > 0 ? ", " : "") << "{\"name\": " << JsonText(c.a.name)
                << ", \"index_a\": " << c.a.index << ", \"index_b\": " << c.b.index
                << ", \"a\": " << JsonValues(c.valuesA) << ", \"b\": " << JsonValues(c.valuesB)
                << ", \"floats\": [";
    for (std::size_t f = 0; f < c.floats.size(); ++f)
      console.out << (f > 0 ? ", " : "") << c.floats[f];
    console.out << "]}";
  }
  console.out << "], \"reordered\": " << (d.reordered ? "true" : "false") << "}\n";
}

}  // namespace

// Exit status as diff(1): 0 the same, 1 different, 2 trouble.
int DiffCommand(const DiffRequest& request, Console console) {
  MeshFile a, b;
  // A is loaded before B and the first failure ends the command, so Compare gets two loaded tables
  // or is not reached.
  for (auto [mesh, file] : {std::pair{&a, &request.file}, {&b, &request.second}}) {
    if (Status loaded = mesh->Load(*file, console.in); !loaded) {
      FileError(console, *file, loaded.Error());
      // Not kExitFileError: that is 1, which here means the tables differ.
      return 2;
    }
  }
  const Differences d = Compare(a.Table(), b.Table());
  if (request.format == "json") {
    PrintJson(request, d, console);
  } else if (d.Any()) {
    PrintText(request, d, console);
  }
  // A report that did not arrive is trouble, not a difference.
  if (!console.out.flush()) return 2;
  return d.Any() ? 1 : 0;
}
