#include "editor/qt/command_line.h"

#include <QFileInfo>

CommandLine ParseCommandLine(const QStringList& arguments) {
  using Action = CommandLine::Action;
  QStringList rest = arguments.mid(1);
  if (rest.size() == 1 && (rest.first() == u"--help" || rest.first() == u"-h"))
    return {Action::Help, std::nullopt};
  if (rest.size() == 1 && rest.first() == u"--version") return {Action::Version, std::nullopt};
  // "--" lets a path start with "-".
  const bool endOfOptions = !rest.isEmpty() && rest.first() == u"--";
  if (endOfOptions) rest.removeFirst();
  if (rest.isEmpty()) return {Action::Open, std::nullopt};
  if (rest.size() > 1 || rest.first().isEmpty()) return {Action::Invalid, std::nullopt};
  if (!endOfOptions && rest.first().startsWith(u'-')) return {Action::Invalid, std::nullopt};
  return {Action::Open, rest.first()};
}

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
    if (k > 0 && argument == u"--") return rest + arguments.mid(k);
    if (k == 0 || !argument.startsWith(u'-')) {
      rest << argument;
      continue;
    }
    // Qt takes "--name" as "-name".
    const QString option = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    const QString name = option.section(u'=', 0, 0);
    if (alone.contains(name) && !option.contains(u'=')) continue;
    if (withValue.contains(name)) {
      if (!option.contains(u'=')) ++k;  // the value follows
      continue;
    }
    rest << argument;
  }
  return rest;
}

QString UsageLine(const QString& program) {
  return QStringLiteral("usage: %1 [FILE.iff]").arg(QFileInfo(program).fileName());
}

QString HelpText(const QString& program) {
  return UsageLine(program) +
         QStringLiteral(
             "\n"
             "Edit the hardpoints of a ship-mesh IFF file; FILE opens at start.\n"
             "\n"
             "  --help     show this help and exit\n"
             "  --version  show the version and exit\n"
             "\n"
             "Keys: Ctrl+O load, Ctrl+S save, Ctrl+Shift+S save as, Delete (in the\n"
             "list) delete, Ctrl+Z undo, Ctrl+Y or Ctrl+Shift+Z redo, Ctrl+D\n"
             "duplicate, F2 show or hide the hardpoint view; the list's context menu\n"
             "(right click, Menu key) also mirrors copies.\n"
             "Settings: ~/.config/Tevlo/hardpoint-editor.conf (whether the view is\n"
             "shown).\n");
}
