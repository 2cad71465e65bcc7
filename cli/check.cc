// hardpoints check: what would stop or surprise a user of each file. What
// stops a user (or loses data) is an error; what only surprises one is a
// warning, which fails the check only with --strict.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "cli/command_support.h"
#include "cli/message_text.h"
#include "cli/number_arg.h"
#include "cli/table_io.h"
#include "hardpoints/forward_axis.h"
#include "hardpoints/name_rules.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"
#include "model/model_query.h"

namespace {

constexpr double kOrthonormalTolerance = 1e-4;

enum class Severity { Error, Warning };

struct Problem {
  Severity severity = Severity::Error;
  int index = -1;    // the hardpoint's, or -1 for the file as a whole
  std::string name;  // the hardpoint's, UTF-8
  std::string text;
};

struct FileReport {
  std::string file;
  int count = -1;  // hardpoints, or -1 when the file did not load
  std::vector<Problem> problems;

  int Count(Severity severity) const {
    return int(std::count_if(problems.begin(), problems.end(),
                             [&](const Problem& p) { return p.severity == severity; }));
  }
};

// "1 error", "2 warnings".
std::string Counted(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

const char* SeverityName(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

// Rows 0-2 of the orientation should be unit length and at right angles
// (an error otherwise), and keep handedness (a warning: a mirror image is
// still a rotation the editor shows).
std::optional<Problem> CheckRotation(const Matrix4& t) {
  double rows[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[r][c] = t.m[r][c];
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a; b < 3; ++b) {
      const double dot =
          rows[a][0] * rows[b][0] + rows[a][1] * rows[b][1] + rows[a][2] * rows[b][2];
      if (std::fabs(dot - (a == b ? 1.0 : 0.0)) > kOrthonormalTolerance)
        return Problem{Severity::Error, -1, {}, "the rotation is not orthonormal (within 1e-4)"};
    }
  }
  const double determinant = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                             rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                             rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
  if (determinant < 0)
    return Problem{Severity::Warning, -1, {}, "the rotation is a reflection (determinant -1)"};
  return std::nullopt;
}

// The hull to hold each hardpoint against, when a model was given.
struct Hull {
  const ModelQuery& query;
  double distance;
  std::size_t skipped;  // the model's triangles left out for a vertex that is not finite
};

std::string DistanceText(double d) { return ToUtf8(FormatValue(float(d))); }

// Where the hardpoint sits against the hull's surface, and which way it
// points there: off it by more than the distance, or pointing into it.
// Outward is the way from the nearest surface point to the hardpoint
// (turned round when it lies inside), which is the face's normal in front of
// a face and stays one answer beyond an edge or a corner, where several
// faces are as near; on the surface itself it is that face's normal.
void CheckAgainstHull(const Hull& hull, const Matrix4& t, const std::function<void(std::string)>& warn) {
  const double p[3] = {t.m[3][0], t.m[3][1], t.m[3][2]};
  const std::optional<SurfaceHit> near = hull.query.Nearest(p);
  if (!near) return;
  const bool inside = near->distance > 0 && hull.query.Inside(p);
  if (near->distance > hull.distance)
    warn(DistanceText(near->distance) + (inside ? " inside the hull, under its surface" : " off the hull's surface") +
         " (more than " + DistanceText(hull.distance) + ")");
  double outward[3];
  for (int k = 0; k < 3; ++k)
    outward[k] = near->distance > 0 ? (inside ? -1 : 1) * (p[k] - near->point[k]) / near->distance : near->normal[k];
  double forward[3];
  ForwardOf(t, ForwardAxis::PlusZ, forward);
  const double length = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
  const double along = forward[0] * outward[0] + forward[1] * outward[1] + forward[2] * outward[2];
  // Along the surface is not into it: a float's rounding of a right angle
  // must not count.
  if (along < -1e-6 * length) warn("its forward axis (+Z) points into the hull");
}

FileReport Check(const std::string& file, Console console, const Hull* hull) {
  FileReport report{file, -1, {}};
  MeshFile mesh;
  if (Status loaded = mesh.Load(file, console.in); !loaded) {
    report.problems.push_back({Severity::Error, -1, "", loaded.Error()});
    return report;
  }
  const HardpointTable& table = mesh.Table();
  report.count = table.Count();
  if (Status savable = mesh.CanSave(); !savable)
    report.problems.push_back({Severity::Error, -1, "", savable.Error()});
  if (hull && hull->skipped > 0)
    report.problems.push_back({Severity::Warning, -1, "",
                               "the model's " + std::to_string(hull->skipped) +
                                   " triangles with a vertex that is not finite were left out"});
  std::map<std::u16string, int> firstWithName;
  for (int i = 0; i < table.Count(); ++i) {
    const std::u16string name = table.NameAt(i);
    const auto add = [&](Severity severity, std::string text) {
      report.problems.push_back({severity, i, ToUtf8(name), std::move(text)});
    };
    // Names the editor cannot type still load, list and save.
    if (name.empty()) {
      add(Severity::Warning, "the name is empty");
    } else if (!IsNameText(name)) {
      add(Severity::Warning, "the name has characters the editor cannot type");
    }
    if (auto [at, added] = firstWithName.emplace(name, i); !added)
      add(Severity::Error, "the name is also hardpoint " + std::to_string(at->second) + "'s");
    const FileFloats floats = table.FileFloatsAt(i);
    std::string nonFinite;
    for (std::size_t k = 0; k < floats.size(); ++k) {
      if (!std::isfinite(floats[k])) nonFinite += " f" + std::to_string(k);
    }
    if (!nonFinite.empty()) {
      add(Severity::Error, "NaN or infinite floats:" + nonFinite);
    } else {
      if (std::optional<Problem> rotation = CheckRotation(table.TransformAt(i)))
        add(rotation->severity, rotation->text);
      if (hull) CheckAgainstHull(*hull, table.TransformAt(i), [&](std::string text) { add(Severity::Warning, std::move(text)); });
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
  const int errors = report.Count(Severity::Error), warnings = report.Count(Severity::Warning);
  if (errors > 0) console.out << Counted(errors, "error") << (warnings > 0 ? ", " : "");
  if (warnings > 0) console.out << Counted(warnings, "warning");
  console.out << '\n';
  for (const Problem& problem : report.problems) {
    console.out << "  " << SeverityName(problem.severity) << ": ";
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
    console.out << (p > 0 ? ", " : "") << "{\"severity\": \"" << SeverityName(problem.severity)
                << "\", \"index\": "
                << (problem.index >= 0 ? std::to_string(problem.index) : "null");
    if (problem.index >= 0) console.out << ", \"name\": " << JsonText(problem.name);
    console.out << ", \"problem\": " << JsonText(problem.text) << '}';
  }
  console.out << "]}\n";
}

}  // namespace

int CheckCommand(const CheckRequest& request, Console console) {
  // The model first: its options are checked, and it is read, once for
  // every file.
  double distance = kDefaultSurfaceDistance;
  if (request.distance) {
    const std::optional<float> given = ParseNumberArgument(*request.distance);
    if (!given || *given < 0)
      return Usage(console, "--distance: " + Quoted(*request.distance) + " is not a number of 0 or more");
    distance = *given;
  }
  std::optional<ModelMesh> model;
  std::size_t skipped = 0;
  if (request.model) {
    if (const Result<ModelPlacement> placement = PlacementFromOptions(request); !placement)
      return Usage(console, placement.Error());
    Result<ModelMesh> loaded = LoadPlacedModel(request, &skipped);
    if (!loaded) return FileError(console, {}, loaded.Error());
    model = std::move(*loaded);
  } else if (request.distance) {
    return Usage(console, "--distance needs --model");
  }
  const std::optional<ModelQuery> query = model ? std::optional<ModelQuery>(std::in_place, *model) : std::nullopt;
  const std::optional<Hull> hull = query ? std::optional<Hull>(Hull{*query, distance, skipped}) : std::nullopt;

  int status = kExitSuccess;
  for (const std::string& file : request.files) {
    const FileReport report = Check(file, console, hull ? &*hull : nullptr);
    if (request.format == "json") {
      PrintJson(report, console);
    } else {
      PrintText(report, console);
    }
    const bool fails = report.Count(Severity::Error) > 0 ||
                       (request.strict && report.Count(Severity::Warning) > 0);
    if (fails) status = kExitFileError;
  }
  return status;
}
