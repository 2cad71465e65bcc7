/*
 * Gives the commands one way to check arguments, pick a hardpoint, write a result and tell a
 * failure. The checks print nothing and return a Status or Result, so the command decides whether
 * a failure concerns a file; FileError, Usage, Refused and NameRefused then print it and return
 * the exit status to end with. PickOne needs a mesh already loaded, while the other checks need
 * only the arguments. WriteOutput and SaveMesh come last and report their own errors.
 */
#include "cli/command_support.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/message_text.h"
#include "cli/number_arg.h"
#include "cli/table_io.h"
#include "cli/text_file.h"
#include "hardpoints/document_messages.h"
#include "hardpoints/name_rules.h"
#include "hardpoints/utf.h"

namespace {

// "hardpoints: [FILE: ]message" on stderr; the exit status it means.
int Report(Console console, std::string_view file, const std::string& message, int status) {
  Say(console.err, file, message);
  return status;
}

// An --index as given: an optional minus and digits, nothing else.
bool IsWholeNumber(std::string_view text) {
  // Takes off one minus only, so "-3" passes while "", "-", "--3" and "+3" do not. The range is
  // left to PickOne.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void Say(std::ostream& err, std::string_view file, std::string_view message) {
  std::string line = "hardpoints: ";
  if (!file.empty()) line.append(file).append(": ");
  line.append(message);
  // The newline goes on after the escaping, which would otherwise cover it too.
  err << EscapeControls(line) << '\n';
}

int FileError(Console console, const std::string& path, const std::string& message) {
  return Report(console, path, message, kExitFileError);
}

int Usage(Console console, const std::string& message) {
  return Report(console, {}, message, kExitUsage);
}

int Refused(Console console, const std::string& file, const std::string& message) {
  return Report(console, file, message, kExitUsage);
}

Result<GivenValues> ReadValueOptions(const ValueTexts& texts) {
  GivenValues values;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // An option not given leaves its slot empty, which is not the same as a given 0: AddCommand
    // fills such a slot with 0, SetCommand passes it on empty.
    if (!texts[k]) continue;
    values[k] = ParseNumberArgument(*texts[k]);
    if (values[k]) continue;
    const std::string option = std::string("--") + kValueFields[k].option;
    // Parsing has failed either way; text that is still a decimal number is told the range instead
    // of being called no number.
    if (IsDecimalNumber(*texts[k]))
      return Failure{option + " must be " + kFloatRange + ", not " + Quoted(*texts[k])};
    return Failure{option + " needs a number, not " + Quoted(*texts[k])};
  }
  return values;
}

namespace {

// The editor's words, with the name cut as every quoted input is.
std::string RefusedNameText(const Status& why, const std::string& name) {
  return RefusedNameMessage(why, Excerpt(name), Quoted(name));
}

}  // namespace

Status CheckNewName(const std::string& name) {
  const Status fit = NewNameStatus(ToUtf16(name), false);
  if (fit) return Done{};
  return Failure{RefusedNameText(fit, name)};
}

int NameRefused(Console console, const std::string& file, const std::string& name,
                const Status& why) {
  // A name that may never be written is a usage error, whatever the file.
  if (why.Why() == Cause::BadName) return Usage(console, RefusedNameText(why, name));
  return Refused(console, file, RefusedNameText(why, name));
}

// An empty name counts as not given. A negative index gets through here and is refused by PickOne,
// which knows the table's count.
Status CheckPick(const HardpointPick& request, const char* nameWord) {
  if (request.index && !request.name.empty())
    return Failure{std::string("give ") + nameWord + " or --index, not both"};
  if (!request.index && request.name.empty())
    return Failure{"give the hardpoint's NAME, or --index N"};
  if (request.index && !IsWholeNumber(*request.index))
    return Failure{"--index needs a whole number, not " + Quoted(*request.index)};
  return Done{};
}

Status CheckOneStandardInput(const std::vector<std::string_view>& inputs) {
  if (std::count(inputs.begin(), inputs.end(), kStandardStream) > 1)
    return Failure{"'-' (standard input) can be read only once"};
  return Done{};
}

Result<int> PickOne(const MeshFile& mesh, const HardpointPick& request) {
  const int count = mesh.Table().Count();
  if (request.index) {
    const std::string& text = *request.index;
    if (!IsWholeNumber(text)) return Failure{"--index needs a whole number, not " + Quoted(text)};
    // Tested ahead of the range, whose message would otherwise read "between 0 and -1".
    if (count == 0) return Failure{"--index picks nothing: there are no hardpoints"};
    // Starts out of range, and from_chars leaves it so on overflow. With 3 records "2" gives 2,
    // while "3" and "-1" parse but fall through to the range message.
    long long index = -1;
    // Too many digits for any type is as far out of range as any other.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error == std::errc() && end == text.data() + text.size() && index >= 0 && index < count)
      return int(index);
    return Failure{"--index must be between 0 and " + std::to_string(count - 1)};
  }
  std::vector<int> found = FindNamed(mesh.Table(), ToUtf16(request.name));
  if (found.size() == 1) return found[0];
  if (found.empty()) return Failure{"no hardpoint is named " + Quoted(request.name)};
  return Failure{std::to_string(found.size()) + " hardpoints are named " + Quoted(request.name) +
                 "; the name must pick one (or give --index)"};
}

int WriteOutput(const OutputOption& request, Console console,
                const std::function<void(std::ostream&)>& write) {
  if (!request.output || *request.output == kStandardStream) {
    write(console.out);
    return kExitSuccess;
  }
  TextFileOutput output;
  if (Status opened = output.Open(*request.output); !opened)
    return FileError(console, *request.output, opened.Error());
  write(output.Stream());
  if (Status committed = output.Commit(); !committed)
    return FileError(console, *request.output, committed.Error());
  return kExitSuccess;
}

int SaveMesh(MeshFile& mesh, const SavedMesh& request, Console console) {
  // Without -o the target is the file the mesh was loaded from, so a mesh read from '-' goes to
  // standard output.
  const std::string& target = request.output ? *request.output : request.file;
  const Status saved = mesh.Save(target, console.out);
  if (saved) return kExitSuccess;
  // Standard output's failure is told once, with its cause, as the tool ends.
  if (target == kStandardStream && console.out.bad()) return kExitFileError;
  // A copy that cannot be made (a damaged mesh, one too large) is FILE's
  // fault, not the target's.
  const bool meshRefused = !AnotherPathMayHelp(saved);
  return FileError(console, meshRefused ? request.file : target, saved.Error());
}

bool EndsWith(std::string text, std::string_view suffix) {
  // Lowers a copy, as text is passed by value. The unsigned char parameter matters: tolower is
  // undefined for a negative char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The length test must come first, as the subtraction would wrap for a shorter text. "T.CSV"
  // with ".csv" compares from position 1.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
