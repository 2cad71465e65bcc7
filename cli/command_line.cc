/*
 * Turns the tool's arguments into either a function that runs one command or an exit status. The
 * constructor walks a table of commands, adds each to the CLI11 parser and keeps its runner beside
 * the parser's entry. Parsing writes values straight into a request object that the runner shares,
 * so a runner is of use only after the parse. Words are checked before and after CLI11 sees them,
 * to word the errors in the tool's own way. Once called, the runner applies the checks common to
 * the commands and then hands the request to the command's function.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>

#include "cli/command_support.h"
#include "cli/message_text.h"
#include "cli/model_options.h"
#include "cli/view_command.h"

namespace {

constexpr const char* kDashNote =
    "A NAME starting with '-' goes after '--': hardpoints remove ship.iff -- -odd";

void AddFile(CLI::App& command, MeshArgument& request) {
  command.add_option("FILE", request.file, "Mesh file ('-': standard input)")->required();
}

// NAME is not marked as required, because --index can stand in for it; the parser accepts both or
// neither. This also sets the command's footer, and a later call to footer replaces it, so a
// command with its own text sets it after this call and adds the note again.
void AddPick(CLI::App& command, HardpointPick& request) {
  command.add_option("NAME", request.name, "The hardpoint's exact name");
  // Checked against the table once it is read, so a range is stated as the
  // table has it.
  command.add_option("--index", request.index, "Pick the hardpoint by its index in 'list' instead")
      ->option_text("N");
  command.footer(kDashNote);
}

// The table of fields and request.values run in parallel: entry k of one describes entry k of the
// other, so values needs at least as many entries as the table. The options keep references to
// these elements.
void AddValueOptions(CLI::App& command, ValueOptions& request) {
  for (std::size_t k = 0; k < std::size(kValueFields); ++k) {
    const ValueField& field = kValueFields[k];
    command.add_option(std::string("--") + field.option, request.values[k], field.description)
        ->option_text("NUMBER");
  }
}

// The output stays unset when the option is absent, which RunRequest tells apart from an empty
// name.
void AddOutputOption(CLI::App& command, OutputOption& request) {
  command
      .add_option("-o,--output", request.output,
                  "Save here instead of in FILE ('-': standard output)")
      ->option_text("OUT");
}

// One of choices, or a message that quotes the value as every message does
// (CLI11's own would repeat an argument of any length).
CLI::Validator OneOf(std::vector<std::string> choices) {
  std::string shown;  // in the help, as CLI11 shows a set
  for (const std::string& choice : choices) shown += (shown.empty() ? "{" : ",") + choice;
  // The choices are captured by copy because the validator is called during the parse, long after
  // this function has returned.
  return CLI::Validator(
      [choices](std::string& value) -> std::string {
        std::string list;
        for (const std::string& choice : choices) {
          // An empty string is how a CLI11 validator says that the value is accepted.
          if (value == choice) return {};
          list += (list.empty() ? "" : ", ") + choice;
        }
        return Quoted(value) + " is not one of " + list;
      },
      shown + "}");
}

// Leaving --format out skips the check and keeps whatever request.format started with. The help
// text is written by hand at each call and has to name the same formats as the list.
void AddFormat(CLI::App& command, FormatOption& request, std::vector<std::string> formats,
               const std::string& help) {
  command.add_option("--format", request.format, help)->check(OneOf(std::move(formats)));
}

// Runs a command on its parsed request with the checks every command shares.
template <class Request>
int RunRequest(Request request, int (*run)(const Request&, Console), Console console) {
  if constexpr (std::is_base_of_v<OutputOption, Request>) {
    // An unset variable in a script (-o "$OUT") must not mean "in place".
    if (request.output && request.output->empty()) return Usage(console, "-o needs a file name");
  }
  // Both checks on the request as typed come before the default output is set, so they see only
  // what the user gave.
  if (Status once = CheckOneStandardInput(request); !once) return Usage(console, once.Error());
  if constexpr (std::is_base_of_v<MeshArgument, Request> &&
                std::is_base_of_v<OutputOption, Request>) {
    // A mesh read from standard input goes back to standard output.
    if (request.file == kStandardStream && !request.output) request.output = kStandardStream;
  }
  // The core says so where memory runs out (a load, a copy); what is left
  // (a listing's text, a JSON tree) ends the command with a message, never an
  // abort.
  try {
    return run(request, console);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return FileError(console, {}, "not enough memory to finish the command");
}

// One row a command: its name, what it does, and how it is attached to the
// command line: its arguments go into a request of the command's own type,
// and what runs the command on that request comes back.
struct CommandRow {
  const char* name;
  const char* summary;
  // The outer function is called once, while the command line is being built; the one it returns
  // must wait until the parse has filled the request.
  std::function<std::function<int(Console)>(CLI::App&)> attach;
};

// Request is spelled out at each call because a lambda turns into a function pointer only once the
// parameter types are known. Those lambdas must therefore capture nothing.
template <class Request>
CommandRow Row(const char* name, const char* summary, void (*arguments)(CLI::App&, Request&),
               int (*run)(const Request&, Console)) {
  return {name, summary, [arguments, run](CLI::App& command) -> std::function<int(Console)> {
            // CLI11 keeps references to the request's fields, so the object needs a fixed address
            // that outlives this call. The returned runner shares ownership and keeps it alive.
            auto request = std::make_shared<Request>();
            arguments(command, *request);
            // Passes a copy, so the output that RunRequest may fill in does not reach the shared
            // request.
            return [request, run](Console console) { return RunRequest(*request, run, console); };
          }};
}

// Adding a command takes one row here: the constructor, the lookup of names and the help all read
// this table. Names must be unique, since CLI11 refuses a second subcommand of the same name.
const CommandRow kCommands[] = {
    Row<ListRequest>(
        "list", "Show the hardpoints of each FILE in file order",
        [](CLI::App& c, ListRequest& r) {
          c.add_option("FILE", r.files, "Mesh files ('-': standard input)")->required();
          AddFormat(c, r, {"table", "json", "csv"},
                    "table (the default), json (one line a file) or csv (a 'file' column first "
                    "when there are several)");
        },
        ListCommand),
    Row<CheckRequest>(
        "check",
        "Report what would stop (errors, exit 1) or surprise (warnings) a user of each FILE",
        [](CLI::App& c, CheckRequest& r) {
          c.add_option("FILE", r.files, "Mesh files ('-': standard input)")->required();
          AddFormat(c, r, {"table", "json"}, "table (the default) or json (one line a file)");
          c.add_flag("--strict", r.strict, "Exit 1 on warnings too");
          AddModelOptions(c, r, "Also hold each hardpoint against this hull (glTF, GLB, OBJ or STL)");
          // The parser does not tie this option to --model, so giving it alone is not a parse
          // error.
          c.add_option("--distance", r.distance,
                       "How far off the model's surface a hardpoint may sit (default 0.05 mesh units)")
              ->option_text("D");
          c.footer(
              "Errors (exit 1): a file that cannot be loaded or saved, NaN or infinite floats,\n"
              "rotations that are not orthonormal within 1e-4, duplicate names.\n"
              "Warnings (exit 0 unless --strict): empty or untypeable names, reflections; with\n"
              "--model, a hardpoint more than D off the hull's surface, or whose forward axis\n"
              "(+Z) points into the hull.\n"
              "Example: hardpoints check ships/*.iff\n"
              "Example: hardpoints check ship.iff --model hull.glb --up z --scale cm");
        },
        CheckCommand),
    Row<DiffRequest>(
        "diff", "Compare the hardpoint tables of A and B; exit 0 same, 1 different, 2 trouble",
        [](CLI::App& c, DiffRequest& r) {
          // A goes into the same field as FILE elsewhere. Both sides may be '-' as far as the
          // parser is concerned, and RunRequest's check for a single standard input comes before
          // the comparison.
          c.add_option("A", r.file, "Mesh file ('-': standard input)")->required();
          c.add_option("B", r.second, "Mesh file ('-': standard input)")->required();
          AddFormat(c, r, {"table", "json"}, "table (the default) or json");
          c.footer(
              "Hardpoints are matched by name (repeated names by their order); a change shows\n"
              "both sides' values and which of the 12 stored floats differ.\n"
              "Example: hardpoints diff ship.iff ship-new.iff");
        },
        DiffCommand),
    Row<SetRequest>(
        "set", "Edit one hardpoint as the editor's Update does",
        [](CLI::App& c, SetRequest& r) {
          AddFile(c, r);
          AddPick(c, r);
          // Replaces the footer that AddPick has just set, which is why the note about '--' is
          // appended again. The std::string is needed because two character pointers cannot be
          // added.
          c.footer(
              std::string(
                  "Values not given keep the values read back from the stored transform, and\n"
                  "the transform is rebuilt from all six. With no value given (--rename alone)\n"
                  "the 12 stored floats stay exactly as they are.\n"
                  "Example: hardpoints set ship.iff GunLeft --x -2.75 --yaw -5\n") +
              kDashNote);
          AddValueOptions(c, r);
          c.add_option("--rename", r.rename, "New name; refused when another hardpoint has it")
              ->option_text("NEW");
          AddOutputOption(c, r);
        },
        SetCommand),
    Row<AddRequest>(
        "add", "Append a hardpoint; values not given are 0",
        [](CLI::App& c, AddRequest& r) {
          AddFile(c, r);
          // Unlike the NAME of AddPick this one is required: there is no existing hardpoint to
          // pick, so no index can replace it.
          c.add_option("NAME", r.name, "Letters, digits, '_', '-', '#'; must be new")->required();
          AddValueOptions(c, r);
          AddOutputOption(c, r);
        },
        AddCommand),
    Row<RemoveRequest>(
        "remove", "Remove one hardpoint",
        [](CLI::App& c, RemoveRequest& r) {
          AddFile(c, r);
          AddPick(c, r);
          AddOutputOption(c, r);
        },
        RemoveCommand),
    Row<MirrorRequest>(
        "mirror",
        "Add the mirror image of a hardpoint across a plane through the origin, exact to the bit",
        [](CLI::App& c, MirrorRequest& r) {
          AddFile(c, r);
          AddPick(c, r);
          c.add_option("--as", r.as, "The new hardpoint's name")->option_text("NEW");
          c.add_option("--plane", r.plane, "yz (the default: X changes sign), xz or xy")
              ->check(OneOf({"yz", "xz", "xy"}));
          // Which of --all, --match, --replace, --as and NAME go together is not declared to the
          // parser, so their combinations parse without complaint.
          c.add_flag("--all", r.all, "Mirror every hardpoint whose name holds --match");
          c.add_option("--match", r.match, "With --all: the text to look for in names")
              ->option_text("TEXT");
          c.add_option("--replace", r.replace, "With --all: what it becomes in the new names")
              ->option_text("TEXT");
          AddOutputOption(c, r);
          c.footer(
              std::string(
                  "Examples: hardpoints mirror ship.iff GunLeft --as GunRight\n"
                  "          hardpoints mirror ship.iff --all --match Left --replace Right\n") +
              kDashNote);
        },
        MirrorCommand),
    Row<ExportRequest>(
        "export",
        "Write the table as JSON (with the raw floats), CSV or glTF nodes; to stdout without -o",
        [](CLI::App& c, ExportRequest& r) {
          AddFile(c, r);
          // Declared by hand instead of through AddOutputOption, whose help promises to save in
          // FILE by default; an export without -o goes to standard output.
          c.add_option("-o,--output", r.output,
                       "OUT.json, OUT.csv, OUT.glb or OUT.gltf ('-': standard output)")
              ->option_text("OUT");
          AddFormat(c, r, {"json", "csv", "gltf"},
                    "json, csv or gltf (default: from OUT, else json)");
          AddModelOptions(c, r, "glTF: put this reference hull (.glb, .gltf, .obj, .stl) in too");
          c.add_flag("--buffer-file", r.bufferFile,
                     "glTF: write the buffer to OUT.bin beside OUT.gltf, not inside it");
          c.footer(
              "glTF: a node per hardpoint under one named after FILE, for a 3D package.\n"
              "Example: hardpoints export ship.iff -o ship.glb");
        },
        ExportCommand),
    Row<ImportRequest>(
        "import",
        "Replace the whole table from JSON, CSV or glTF; JSON floats are taken bit for bit",
        [](CLI::App& c, ImportRequest& r) {
          AddFile(c, r);
          // CLI11 fills positional arguments in the order they were added, so the first word is
          // the mesh and the second the table. Swapping this with AddFile would swap their roles.
          c.add_option("TABLE", r.table,
                       "TABLE.json, TABLE.csv, TABLE.glb or TABLE.gltf ('-': standard input)")
              ->required();
          AddOutputOption(c, r);
          AddPlacementOptions(c, r);
          c.add_flag("--dry-run", r.dryRun, "glTF: print what would change, write nothing");
          c.add_flag("--normalize", r.normalize,
                     "glTF: remove a node's scale (with a warning) instead of refusing it");
          c.add_flag("--keep-missing", r.keepMissing,
                     "glTF: keep the hardpoints no node stands for instead of removing them");
          c.footer(
              "glTF: nodes are matched to hardpoints by their extras, else by name; a node\n"
              "within 1e-5 of its hardpoint keeps the stored floats bit for bit.\n"
              "Example: hardpoints import ship.iff ship.glb --dry-run");
        },
        ImportCommand),
    Row<CopyRequest>(
        "copy", "Give each DST exactly SRC's hardpoints, everything else in DST kept",
        [](CLI::App& c, CopyRequest& r) {
          c.add_option("SRC", r.file, "Mesh file to copy from ('-': standard input)")->required();
          // A vector takes the remaining words, so SRC has to be added first to get the first one.
          c.add_option("DST", r.targets, "Mesh files to update in place")->required();
        },
        CopyCommand),
    Row<RewriteRequest>(
        "rewrite", "Load and save with no edit",
        [](CLI::App& c, RewriteRequest& r) {
          AddFile(c, r);
          AddOutputOption(c, r);
        },
        RewriteCommand),
    Row<ViewRequest>(
        "view", "Draw the hardpoints from the top, front, side and in perspective as SVG",
        [](CLI::App& c, ViewRequest& r) {
          AddFile(c, r);
          c.add_option("-o,--output", r.output, "OUT.svg ('-' or none: standard output)")
              ->option_text("OUT");
          // The hardpoint is named by an option here, not by a second positional argument as in
          // AddPick, because a drawing needs no pick.
          c.add_option("--select", r.name, "Show this hardpoint as the current one")
              ->option_text("NAME");
          c.add_option("--index", r.index, "Show the hardpoint with this index in 'list' instead")
              ->option_text("N");
          c.add_flag("--every-marker", r.everyMarker,
                     "Draw every hardpoint's marker; by default a crowded table gets one per few "
                     "pixels, as in the editor");
          AddModelOptions(c, r, "Draw this reference model behind the hardpoints (glTF, GLB, OBJ or STL)");
          c.footer("Example: hardpoints view ship.iff -o view.svg --select Turret\n"
                   "         hardpoints view ship.iff --model hull.glb --up z --scale cm -o view.svg");
        },
        ViewCommand),
};

// Returns a pointer into the static table, or null for an unknown name. "help" is not in the
// table, so a caller that accepts it has to test for it separately.
const CommandRow* FindCommand(const std::string& name) {
  for (const CommandRow& row : kCommands) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// An empty runner with a status tells the caller that there is nothing left to run.
ParsedCommand ExitWith(int status) { return {{}, status}; }

ParsedCommand UsageError(const std::string& message) {
  Say(std::cerr, {}, message);
  return ExitWith(kExitUsage);
}

// What CLI11 cannot say in the tool's words: an unknown command is named, not
// reported as a missing one, and --version stands alone.
Status CheckLeadingWords(const std::vector<std::string>& arguments) {
  const std::size_t count = arguments.size();
  // An empty first word is reported as an unknown command too: indexing an empty std::string at 0
  // gives a null character, which is not '-'.
  if (count > 1 && arguments[1][0] != '-' && !FindCommand(arguments[1]) && arguments[1] != "help")
    return Failure{Quoted(arguments[1]) + " is not a command; 'hardpoints help' lists them"};
  // Anything with --version is a mistake, not a success.
  for (std::size_t i = 1; i < count && arguments[i][0] == '-' && count > 2; ++i) {
    if (arguments[i] != "--version") continue;
    // Names a word other than --version itself: "--version list" blames 'list', and "--help
    // --version" blames '--help'.
    const std::size_t other = i == 1 ? 2 : 1;
    return Failure{"unexpected argument " + Quoted(arguments[other]) + " with --version"};
  }
  return Done{};
}

// Words nothing took: an option no command has, or an argument too many.
// A command keeps the "--" that ended its options among them (CLI11 keeps it
// for programs that pass their extra words on); that one was taken. A word
// after the first "--" is an argument, however it looks.
Status CheckNothingLeft(CLI::App& app, const std::vector<std::string>& arguments) {
  // Equals end() when there is no "--", and then every word counts as standing before it.
  const auto mark = std::find(arguments.begin(), arguments.end(), "--");
  for (CLI::App* level :
       {&app, app.get_subcommands().empty() ? nullptr : app.get_subcommands()[0]}) {
    if (!level) continue;
    std::vector<std::string> left = level->remaining();
    if (level != &app) {
      // Removes just one "--", so a second one is still reported as an unexpected argument.
      if (const auto taken = std::find(left.begin(), left.end(), "--"); taken != left.end())
        left.erase(taken);
    }
    if (left.empty()) continue;
    const std::string word = left.front();
    const std::string where = level == &app ? "" : " for '" + level->get_name() + "'";
    // A lone '-' stands for a standard stream and so counts as an argument. In "list a.iff
    // --bogus" the last word is an unknown option for 'list'; the same word after "--" is not
    // found before the mark and would be an unexpected argument.
    const bool option = word.size() > 1 && word[0] == '-' && word != "--" &&
                        std::find(arguments.begin(), mark, word) != mark;
    if (option) return Failure{"unknown option " + Quoted(word) + where};
    return Failure{"unexpected argument " + Quoted(word) + where};
  }
  return Done{};
}

}  // namespace

CommandLine::CommandLine()
    : app("Lists, checks and edits the hardpoints of mesh files (FORM DETA / FORM HARD).\n"
          "Saves FILE in place unless -o is given; '-' reads standard input or writes\n"
          "standard output (a FILE read from standard input is saved to standard output).\n"
          "Exit status: 0 success, 1 a file can't be read or written or isn't a mesh (diff:\n"
          "the files differ), 2 a usage error (also a NAME that matches no hardpoint or\n"
          "several, or a name that already exists).",
          "hardpoints") {
  // The version macro has to be a string literal, since it is joined to the text before it at
  // compile time.
  app.set_version_flag("--version", "hardpoints " HARDPOINTS_VERSION);
  // The same options everywhere: on Windows "/path" stays a file, not "/option".
  app.allow_windows_style_options(false);
  // At most one command; none, and words no command takes, are reported
  // in the tool's own words.
  app.require_subcommand(0, 1);
  // Without this CLI11 would throw on words it does not know, and CheckNothingLeft would have
  // nothing to report on.
  app.allow_extras();
  app.footer("'hardpoints help COMMAND' shows what a command takes.");
  for (const CommandRow& row : kCommands) {
    CLI::App* command = app.add_subcommand(row.name, row.summary);
    // The parser owns the subcommand and the list holds a plain pointer to it, so the pointers are
    // valid only as long as app is.
    commands.emplace_back(command, row.attach(*command));
    command->allow_extras();
  }
  // Added outside the table, so it has no runner and Parse handles it separately. The option
  // refers to the member helpTopic, which ties the parser to this object's address.
  help = app.add_subcommand("help", "Show the help of the tool or of one COMMAND");
  help->add_option("COMMAND", helpTopic, "A command");
  help->allow_extras();
}

// Gives back a runner or an exit status; the command itself does not run here. Usage errors have
// been printed by the time this returns.
ParsedCommand CommandLine::Parse(const std::vector<std::string>& arguments) {
  if (Status words = CheckLeadingWords(arguments); !words) return UsageError(words.Error());
  std::vector<const char*> argv;
  // The pointers refer into the caller's strings, which stay unchanged until the parse is over.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    // On success the values given are in the request objects that the runners share.
    app.parse(int(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& e) {
    return ExitWith(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return ExitWith(app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    return ExitWith(app.exit(e));
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }
  // Comes before the test for a missing command, so that "hardpoints --bogus" is told of the
  // unknown option and not to give a command.
  if (Status left = CheckNothingLeft(app, arguments); !left) return UsageError(left.Error());
  if (app.get_subcommands().empty())
    return UsageError("give a command; 'hardpoints help' lists them");
  // Has to come before the loop, because help is not among the commands searched there.
  if (help->parsed()) return ShowHelp();
  for (const auto& [command, run] : commands) {
    // The runner is copied, but the copy shares the request filled by the parse, so it carries the
    // values with it.
    if (command->parsed()) return {run};
  }
  return ExitWith(kExitUsage);
}

// Help that was asked for goes to standard output with status 0, while an unknown topic goes to
// standard error as a usage error.
ParsedCommand CommandLine::ShowHelp() {
  if (helpTopic.empty()) {
    // Not app.help(): that shows the help of the command parsed, "help".
    std::cout << app.get_formatter()->make_help(&app, "hardpoints", CLI::AppFormatMode::Normal);
    return ExitWith(kExitSuccess);
  }
  // Searches the built subcommands and not the table, because the help text comes from the options
  // attached to them.
  for (const auto& command : commands) {
    if (helpTopic == command.first->get_name()) {
      std::cout << command.first->help("hardpoints");
      return ExitWith(kExitSuccess);
    }
  }
  return UsageError(Quoted(helpTopic) + " is not a command; 'hardpoints help' lists them");
}
