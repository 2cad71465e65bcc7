#include "cli/command_support.h"

#include "cli/number_arg.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"

int FileError(Console console, const std::string& path, const std::string& message) {
  console.err << path << ": " << message << '\n';
  return kExitFileError;
}

int Usage(Console console, const std::string& message) {
  console.err << "hardpoints: " << message << '\n';
  return kExitUsage;
}

bool ReadValueOptions(const ValueTexts& texts, GivenValues& values, Console console) {
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (!texts[k]) continue;
    values[k] = ParseNumberArgument(*texts[k]);
    if (!values[k]) {
      Usage(console,
            std::string("--") + kValueFields[k].option + " needs a number, not '" + *texts[k] + "'");
      return false;
    }
  }
  return true;
}

bool CheckNewName(const std::string& name, Console console) {
  if (IsNameText(ToUtf16(name))) return true;
  Usage(console, "name '" + name + "' may hold only letters A-Z and a-z, digits, '_', '-' and '#'");
  return false;
}

int Duplicate(Console console, const std::string& file, const std::string& name) {
  console.err << file << ": " << ToUtf8(AlreadyExistsMessage(ToUtf16(name))) << '\n';
  return kExitUsage;
}

bool CheckPick(const Request& request, Console console) {
  if (request.index && !request.name.empty()) {
    Usage(console, "give NAME or --index, not both");
    return false;
  }
  if (!request.index && request.name.empty()) {
    Usage(console, "give the hardpoint's NAME, or --index N");
    return false;
  }
  return true;
}

int PickOne(const MeshFile& mesh, const Request& request, Console console) {
  const int count = mesh.Table().Count();
  if (request.index) {
    if (*request.index >= 0 && *request.index < count) return *request.index;
    console.err << request.file << ": no hardpoint has index " << *request.index << " (there are "
                << count << ")\n";
    return -1;
  }
  std::vector<int> found = FindNamed(mesh.Table(), ToUtf16(request.name));
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    console.err << request.file << ": no hardpoint is named '" << request.name << "'\n";
  } else {
    console.err << request.file << ": " << found.size() << " hardpoints are named '" << request.name
                << "'; the name must pick one (or give --index)\n";
  }
  return -1;
}

int SaveMesh(MeshFile& mesh, const Request& request, Console console) {
  const std::string& target = request.output ? *request.output : request.file;
  if (!mesh.Save(target, console.out)) return FileError(console, target, mesh.Message());
  return kExitSuccess;
}
