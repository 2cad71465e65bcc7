// The command table against what else lists the commands: the manual page's
// COMMANDS, the bash completion and the README's command-line section name
// the same commands in the table's order, each with the options it takes;
// the manual page's examples parse and its OPTIONS are options the tool has.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace {

struct OptionSurface {
  std::vector<std::string> names;  // "-o" before "--output"
  bool takesValue = false;
  std::vector<std::string> choices;  // those a check allows, if it lists them
};

struct CommandSurface {
  std::string name;
  std::vector<OptionSurface> options;  // in the table's order; --help left out
};

std::vector<std::string> Words(const std::string& text, char separator = ' ') {
  std::vector<std::string> words;
  std::string word;
  std::istringstream in(text);
  while (std::getline(in, word, separator)) {
    word.erase(0, word.find_first_not_of(" \t\n"));
    word.erase(word.find_last_not_of(" \t\n") + 1);
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The commands as the tool's command line has them, "help" last.
std::vector<CommandSurface> TableCommands() {
  CommandLine commandLine;
  std::vector<CommandSurface> commands;
  for (CLI::App* command : commandLine.App().get_subcommands([](CLI::App*) { return true; })) {
    CommandSurface surface{command->get_name(), {}};
    for (const CLI::Option* option : command->get_options()) {
      if (!option->nonpositional() || option == command->get_help_ptr()) continue;
      OptionSurface o;
      for (const std::string& name : option->get_snames()) o.names.push_back("-" + name);
      for (const std::string& name : option->get_lnames()) o.names.push_back("--" + name);
      o.takesValue = option->get_items_expected_max() != 0;  // 0: a flag
      // A check's choices as the help shows them: "TEXT:{a,b,c}".
      const std::string type = option->get_type_name();
      const std::size_t open = type.find('{'), close = type.find('}');
      if (open != std::string::npos && close != std::string::npos)
        o.choices = Words(type.substr(open + 1, close - open - 1), ',');
      surface.options.push_back(o);
    }
    commands.push_back(surface);
  }
  return commands;
}

std::vector<std::string> Names(const std::vector<CommandSurface>& commands) {
  std::vector<std::string> names;
  for (const CommandSurface& command : commands) names.push_back(command.name);
  return names;
}

// Whether text holds the option as a word of its own ("--as", not "--ask"
// or "'--as'", a quoted example of an unknown one).
bool Mentions(const std::string& text, const std::string& option) {
  return std::regex_search(text, std::regex("(^|[^\\w'-])" + option + "(?![\\w-])"));
}

// Every long option text mentions is one of the command's.
void ExpectOnlyItsOptions(const CommandSurface& command, const std::string& text,
                          const std::string& where) {
  const std::regex longOption("(^|[^\\w'-])(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), longOption);
       it != std::sregex_iterator(); ++it) {
    const std::string word = (*it)[2];
    const bool known = std::any_of(command.options.begin(), command.options.end(), [&](auto& o) {
      return std::find(o.names.begin(), o.names.end(), word) != o.names.end();
    });
    EXPECT_TRUE(known) << where << " gives " << command.name << " " << word
                       << ", which it does not take";
  }
}

// Every option of the command is mentioned, by one of its names, and every
// long option mentioned is one of the command's.
void ExpectOptions(const CommandSurface& command, const std::string& text,
                   const std::string& where) {
  for (const OptionSurface& option : command.options) {
    const bool named = std::any_of(option.names.begin(), option.names.end(),
                                   [&](const std::string& name) { return Mentions(text, name); });
    EXPECT_TRUE(named) << where << " leaves out " << command.name << " " << Joined(option.names)
                       << (text.size() < 400 ? ": " + text : "");
  }
  ExpectOnlyItsOptions(command, text, where);
}

// Any command's options, with those every command takes.
CommandSurface AnyCommand(const std::vector<CommandSurface>& table) {
  CommandSurface all{"(any command)", {}};
  for (const char* option : {"--help", "--version"}) all.options.push_back({{option}, false, {}});
  for (const CommandSurface& command : table)
    all.options.insert(all.options.end(), command.options.begin(), command.options.end());
  return all;
}

// A section of the manual page, from its .SH line to the next, with roff's
// escaped minus signs made plain.
std::string ManSection(const std::string& heading) {
  const std::string page = test_support::ReadFile(HARDPOINTS_SOURCE "/docs/man/hardpoints.1.in");
  const std::size_t start = page.find("\n.SH " + heading + "\n");
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("\n.SH ", start + 1);
  std::string section =
      page.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (std::size_t at; (at = section.find("\\-")) != std::string::npos;) section.erase(at, 1);
  return section;
}

// The manual page's COMMANDS: each subsection heading with its words
// unescaped, one entry a command (a command with several headings, as
// mirror has, gets them all).
std::vector<std::pair<std::string, std::string>> ManCommands() {
  const std::string page = test_support::ReadFile(HARDPOINTS_SOURCE "/docs/man/hardpoints.1.in");
  std::vector<std::pair<std::string, std::string>> commands;
  bool inCommands = false;
  for (std::string line : Words(page, '\n')) {
    if (line.rfind(".SH", 0) == 0) inCommands = line == ".SH COMMANDS";
    if (!inCommands || line.rfind(".SS \"", 0) != 0) continue;
    line = line.substr(5, line.size() - 6);
    for (const char* font : {"\\fI", "\\fP", "\\fB", "\\fR"}) {
      for (std::size_t at; (at = line.find(font)) != std::string::npos;) line.erase(at, 3);
    }
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
    const std::string name = line.substr(0, line.find(' '));
    if (commands.empty() || commands.back().first != name)
      commands.emplace_back(name, line);
    else
      commands.back().second += "\n" + line;
  }
  return commands;
}

TEST(CommandListsTest, ManualPageHasEveryCommandInTableOrderWithItsOptions) {
  const std::vector<CommandSurface> table = TableCommands();
  const auto man = ManCommands();
  std::vector<std::string> manNames;
  for (const auto& command : man) manNames.push_back(command.first);
  ASSERT_EQ(Joined(manNames), Joined(Names(table)));
  for (std::size_t k = 0; k < table.size(); ++k) {
    std::string heading = man[k].second;
    // [VALUES] stands for the six value options.
    if (heading.find("VALUES") != std::string::npos) {
      for (const ValueField& field : kValueFields) heading += std::string(" --") + field.option;
    }
    ExpectOptions(table[k], heading, "the manual page");
    for (const OptionSurface& option : table[k].options) {
      if (option.choices.empty()) continue;
      // "--format table|json|csv", the choices in the command's order.
      std::string choices;
      for (const std::string& choice : option.choices)
        choices += (choices.empty() ? "" : "|") + choice;
      EXPECT_TRUE(Mentions(heading, option.names.back() + " " + choices))
          << table[k].name << " " << option.names.back() << " takes " << choices << ": " << heading;
    }
  }
}

// What a line of bash prints with the completion loaded.
std::string Completion(const std::string& command) {
  const std::string shell =
      "bash -c 'source \"$0\"; " + command + "' '" HARDPOINTS_SOURCE "/cli/completion/hardpoints'";
  FILE* pipe = popen(shell.c_str(), "r");
  if (!pipe) return "(bash did not start)";
  std::string out;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
  EXPECT_EQ(pclose(pipe), 0) << shell;
  return out;
}

TEST(CommandListsTest, CompletionHasEveryCommandInTableOrderWithItsOptions) {
  const std::vector<CommandSurface> table = TableCommands();
  ASSERT_EQ(Joined(Words(Completion("echo $_hardpoints_commands"))), Joined(Names(table)));
  std::set<std::string> valued;
  for (const CommandSurface& command : table) {
    std::vector<std::string> options, formats;
    for (const OptionSurface& option : command.options) {
      options.insert(options.end(), option.names.begin(), option.names.end());
      if (option.takesValue) valued.insert(option.names.begin(), option.names.end());
      if (option.names.back() == "--format") formats = option.choices;
    }
    // "help" completes a command name instead.
    if (command.name == "help") continue;
    options.push_back("--help");
    EXPECT_EQ(Joined(Words(Completion("_hardpoints_options " + command.name))), Joined(options))
        << command.name;
    EXPECT_EQ(Joined(Words(Completion("_hardpoints_formats " + command.name))), Joined(formats))
        << command.name;
  }
  // The options whose value is the next word, whatever the command.
  const std::vector<std::string> completed = Words(Completion("echo $_hardpoints_valued"));
  const std::set<std::string> completedSet(completed.begin(), completed.end());
  EXPECT_EQ(Joined({completedSet.begin(), completedSet.end()}),
            Joined({valued.begin(), valued.end()}));
}

// The README's section on the tool, up to the next heading.
std::string ReadmeSection() {
  const std::string readme = test_support::ReadFile(HARDPOINTS_SOURCE "/README.md");
  const std::size_t start = readme.find("## Command line: `hardpoints`");
  if (start == std::string::npos) return {};
  const std::size_t end = readme.find("\n#", start + 1);  // the next heading
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(CommandListsTest, ReadmeShowsEveryCommandInTableOrderAndEveryOption) {
  const std::vector<CommandSurface> table = TableCommands();
  const std::string section = ReadmeSection();
  ASSERT_FALSE(section.empty());
  // The examples' commands in the order they first appear.
  std::vector<std::string> shown;
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    hardpoints ", 0) != 0) continue;
    const std::vector<std::string> words = Words(line);
    if (std::find(shown.begin(), shown.end(), words[1]) == shown.end()) shown.push_back(words[1]);
  }
  EXPECT_EQ(Joined(shown), Joined(Names(table)));
  // Every option is told of somewhere in the section, and no option is told
  // of that no command takes.
  ExpectOptions(AnyCommand(table), section, "the README");
}

// What the manual page shows must be what the tool takes: each example is a
// command line the tool parses (its usage errors would show below), and
// every option OPTIONS tells of is one some command takes.
TEST(CommandListsTest, ManualPageExamplesParseAndItsOptionsExist) {
  const std::string examples = ManSection("EXAMPLES");
  ASSERT_FALSE(examples.empty());
  bool any = false;
  for (const std::string& line : Words(examples, '\n')) {
    const std::size_t at = line.find("hardpoints ");
    if (at == std::string::npos) continue;
    const std::vector<std::string> arguments = Words(line.substr(at));
    any = true;
    CommandLine commandLine;
    EXPECT_TRUE(commandLine.Parse(arguments).run) << "the example does not parse: " << line;
  }
  EXPECT_TRUE(any) << "no example found in: " << examples;

  const std::string options = ManSection("OPTIONS");
  ASSERT_FALSE(options.empty());
  ExpectOnlyItsOptions(AnyCommand(TableCommands()), options, "the manual page's OPTIONS");
}

}  // namespace
