#include "cli/command_support.h"

#include "cli/number_arg.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"

namespace {

// "WHO: message" on stderr; the exit status it means.
int Report(Console console, const std::string& who, const std::string& message, int status) {
  console.err << who << ": " << message << '\n';
  return status;
}

}  // namespace

int FileError(Console console, const std::string& path, const std::string& message) {
  return Report(console, path, message, kExitFileError);
}

int Usage(Console console, const std::string& message) {
  return Report(console, "hardpoints", message, kExitUsage);
}

int Refused(Console console, const std::string& file, const std::string& message) {
  return Report(console, file, message, kExitUsage);
}

Result<GivenValues> ReadValueOptions(const ValueTexts& texts) {
  GivenValues values;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (!texts[k]) continue;
    values[k] = ParseNumberArgument(*texts[k]);
    if (!values[k])
      return Failure{std::string("--") + kValueFields[k].option + " needs a number, not '" +
                     *texts[k] + "'"};
  }
  return values;
}

Status CheckNewName(const std::string& name) {
  if (IsNameText(ToUtf16(name))) return Done{};
  return Failure{"name '" + name + "' may hold only letters A-Z and a-z, digits, '_', '-' and '#'"};
}

int Duplicate(Console console, const std::string& file, const std::string& name) {
  return Refused(console, file, ToUtf8(AlreadyExistsMessage(ToUtf16(name))));
}

Status CheckPick(const Request& request) {
  if (request.index && !request.name.empty()) return Failure{"give NAME or --index, not both"};
  if (!request.index && request.name.empty())
    return Failure{"give the hardpoint's NAME, or --index N"};
  return Done{};
}

Result<int> PickOne(const MeshFile& mesh, const Request& request) {
  const int count = mesh.Table().Count();
  if (request.index) {
    if (*request.index >= 0 && *request.index < count) return *request.index;
    return Failure{"no hardpoint has index " + std::to_string(*request.index) + " (there are " +
                   std::to_string(count) + ")"};
  }
  std::vector<int> found = FindNamed(mesh.Table(), ToUtf16(request.name));
  if (found.size() == 1) return found[0];
  if (found.empty()) return Failure{"no hardpoint is named '" + request.name + "'"};
  return Failure{std::to_string(found.size()) + " hardpoints are named '" + request.name +
                 "'; the name must pick one (or give --index)"};
}

int SaveMesh(MeshFile& mesh, const Request& request, Console console) {
  const std::string& target = request.output ? *request.output : request.file;
  if (Status saved = mesh.Save(target, console.out); !saved)
    return FileError(console, target, saved.Error());
  return kExitSuccess;
}
