/*
 * Turns the program's arguments into an action with an optional path and model arguments, and
 * builds the usage and help texts. ParseCommandLine settles help and version first, lets
 * TakeModelArguments work on the words, and gives what is left to ParseFile. WithoutQtOptions is a
 * filter to run before that: its result still starts with the program, as ParseCommandLine
 * expects.
 */
#include "editor/qt/command_line.h"

#include <QFileInfo>

namespace {
CommandLine ParseFile(QStringList rest);
}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  using Action = CommandLine::Action;
  QStringList rest = arguments.mid(1);
  // Help counts only as the sole argument. With "--" before it there are two arguments, so
  // "--help" reaches ParseFile as a path.
  if (rest.size() == 1 && (rest.first() == u"--help" || rest.first() == u"-h"))
    return {Action::Help, std::nullopt, {}};
  if (rest.size() == 1 && rest.first() == u"--version") return {Action::Version, std::nullopt, {}};
  std::vector<std::u16string> words;
  for (const QString& a : rest) words.push_back(a.toStdU16String());
  const ModelArguments model = TakeModelArguments(words);
  if (!model.valid) return {Action::Invalid, std::nullopt, {}};
  // What the call left in words becomes the new rest, so ParseFile sees no model options.
  rest.clear();
  for (const std::u16string& w : words) rest << QString::fromStdU16String(w);
  CommandLine line = ParseFile(rest);
  // ParseFile returns an empty model, so it is filled in here, even when the action is Invalid:
  // check the action first.
  line.model = model;
  return line;
}

namespace {
CommandLine ParseFile(QStringList rest) {
  using Action = CommandLine::Action;
  // "--" lets a path start with "-".
  const bool endOfOptions = !rest.isEmpty() && rest.first() == u"--";
  if (endOfOptions) rest.removeFirst();
  if (rest.isEmpty()) return {Action::Open, std::nullopt, {}};
  if (rest.size() > 1 || rest.first().isEmpty()) return {Action::Invalid, std::nullopt, {}};
  if (!endOfOptions && rest.first().startsWith(u'-')) return {Action::Invalid, std::nullopt, {}};
  return {Action::Open, rest.first(), {}};
}
}  // namespace

QStringList WithoutQtOptions(const QStringList& arguments) {
  // Those that take a value, given after it or after '='; then those that
  // take none.
  static const QStringList withValue = {
      "style",         "stylesheet", "platform",        "platformpluginpath",
      "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
      "qwindowtitle",  "session",    "display",         "geometry",
      "qmljsdebugger", "dialogs",    "fontengine"};
  static const QStringList alone = {"widgetcount", "reverse"};
  QStringList rest;
  for (qsizetype k = 0; k < arguments.size(); ++k) {
    const QString& argument = arguments[k];
    // The "--" itself is kept, because ParseFile needs it to accept a path such as "-platform".
    if (k > 0 && argument == u"--") return rest + arguments.mid(k);
    if (k == 0 || !argument.startsWith(u'-')) {
      rest << argument;
      continue;
    }
    // Qt takes "--name" as "-name".
    const QString option = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    // "--platform" and "-platform" both give "platform" here, and "-style=fusion" gives "style".
    const QString name = option.section(u'=', 0, 0);
    // "-reverse=yes" fails this test and the next, so it stays and ParseFile rejects it.
    if (alone.contains(name) && !option.contains(u'=')) continue;
    if (withValue.contains(name)) {
      // If the option is the last argument, k passes the end and the loop stops.
      if (!option.contains(u'=')) ++k;  // the value follows
      continue;
    }
    rest << argument;
  }
  return rest;
}

QString UsageLine(const QString& program) {
  // The two-argument arg() replaces both places in one pass, so a "%2" in the program's name stays
  // as it is.
  return QStringLiteral("usage: %1 [FILE.iff] %2")
      .arg(QFileInfo(program).fileName(), QString::fromUtf8(kModelArgumentsUsage));
}

QString HelpText(const QString& program) {
  return UsageLine(program) +
         QStringLiteral(
             "\n"
             "Edit the hardpoints of a ship-mesh IFF file; FILE opens at start.\n"
             "\n"
             "  --model MODEL  show a reference model (glTF, GLB, OBJ, STL) with it,\n"
             "                 placed by --up y|z, --mirror none|x|y|z and --scale\n"
             "                 (the model's unit: m, cm, in or a number)\n"
             "  --help     show this help and exit\n"
             "  --version  show the version and exit\n"
             "\n"
             "Keys: Ctrl+O load, Ctrl+S save, Ctrl+Shift+S save as, Delete (in the\n"
             "list) delete, Ctrl+Z undo, Ctrl+Y or Ctrl+Shift+Z redo, Ctrl+D\n"
             "duplicate, F2 show or hide the hardpoint view, Ctrl+R a reference\n"
             "model; the list's context menu (right click, Menu key) also mirrors\n"
             "copies and places the model. Ctrl held in a drag snaps onto the model.\n"
             "Settings: ~/.config/Tevlo/hardpoint-editor.conf (whether the view is\n"
             "shown, each mesh's reference model).\n");
}
