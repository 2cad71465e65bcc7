// hardpoints check: what would stop or surprise a user of each file.
#include <cmath>
#include <map>

#include "cli/command_support.h"
#include "cli/table_io.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"

namespace {

constexpr double kOrthonormalTolerance = 1e-4;

struct Problem {
  int index = -1;    // the hardpoint's, or -1 for the file as a whole
  std::string name;  // the hardpoint's, UTF-8
  std::string text;
};

struct FileReport {
  std::string file;
  int count = -1;  // hardpoints, or -1 when the file did not load
  std::vector<Problem> problems;
};

// Rows 0-2 of the orientation should be unit length and at right angles,
// and keep handedness.
Status CheckRotation(const Matrix4& t) {
  double rows[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[r][c] = t.m[r][c];
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a; b < 3; ++b) {
      const double dot =
          rows[a][0] * rows[b][0] + rows[a][1] * rows[b][1] + rows[a][2] * rows[b][2];
      if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > kOrthonormalTolerance)
        return Failure{"the rotation is not orthonormal (within 1e-4)"};
    }
  }
  const double determinant = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                             rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                             rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
  if (determinant < 0) return Failure{"the rotation is a reflection (determinant -1)"};
  return Done{};
}

FileReport Check(const std::string& file, Console console) {
  FileReport report{file, -1, {}};
  MeshFile mesh;
  if (Status loaded = mesh.Load(file, console.in); !loaded) {
    report.problems.push_back({-1, "", loaded.Error()});
    return report;
  }
  const HardpointTable& table = mesh.Table();
  report.count = table.Count();
  if (Status savable = mesh.CanSave(); !savable)
    report.problems.push_back({-1, "", savable.Error()});
  std::map<std::u16string, int> firstWithName;
  for (int i = 0; i < table.Count(); ++i) {
    const std::u16string name = table.NameAt(i);
    const auto add = [&](std::string text) {
      report.problems.push_back({i, ToUtf8(name), std::move(text)});
    };
    if (name.empty()) {
      add("the name is empty");
    } else if (!IsNameText(name)) {
      add("the name has characters the editor cannot type");
    }
    if (auto [at, added] = firstWithName.emplace(name, i); !added)
      add("the name is also hardpoint " + std::to_string(at->second) + "'s");
    const FileFloats floats = table.FileFloatsAt(i);
    std::string nonFinite;
    for (std::size_t k = 0; k < floats.size(); ++k) {
      if (!std::isfinite(floats[k])) nonFinite += " f" + std::to_string(k);
    }
    if (!nonFinite.empty()) {
      add("NaN or infinite floats:" + nonFinite);
    } else if (Status rotation = CheckRotation(table.TransformAt(i)); !rotation) {
      add(rotation.Error());
    }
  }
  return report;
}

void PrintText(const FileReport& report, Console console) {
  console.out << EscapeControls(report.file) << ": ";
  if (report.count >= 0) console.out << report.count << " hardpoints, ";
  if (report.problems.empty()) {
    console.out << "no problems\n";
    return;
  }
  console.out << report.problems.size() << (report.problems.size() == 1 ? " problem" : " problems")
              << '\n';
  for (const Problem& problem : report.problems) {
    console.out << "  ";
    if (problem.index >= 0)
      console.out << "hardpoint " << problem.index << " '" << EscapeControls(problem.name) << "': ";
    console.out << problem.text << '\n';
  }
}

void PrintJson(const FileReport& report, Console console) {
  console.out << "{\"file\": " << JsonText(report.file)
              << ", \"hardpoints\": " << (report.count >= 0 ? std::to_string(report.count) : "null")
              << ", \"problems\": [";
  for (std::size_t p = 0; p < report.problems.size(); ++p) {
    const Problem& problem = report.problems[p];
    console.out << (p > 0 ? ", " : "")
                << "{\"index\": " << (problem.index >= 0 ? std::to_string(problem.index) : "null");
    if (problem.index >= 0) console.out << ", \"name\": " << JsonText(problem.name);
    console.out << ", \"problem\": " << JsonText(problem.text) << '}';
  }
  console.out << "]}\n";
}

}  // namespace

int CheckCommand(const Request& request, Console console) {
  int status = kExitSuccess;
  for (const std::string& file : request.files) {
    const FileReport report = Check(file, console);
    if (request.format == "json") {
      PrintJson(report, console);
    } else {
      PrintText(report, console);
    }
    if (!report.problems.empty()) status = kExitFileError;
  }
  return status;
}
