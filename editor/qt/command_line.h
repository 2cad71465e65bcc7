// The command line: no argument, the path of a mesh file to open at start,
// or --help / --version alone.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "editor/reference_model.h"

struct CommandLine {
  enum class Action { Open, Help, Version, Invalid };
  Action action = Action::Open;
  std::optional<QString> path;  // Open: the file to open at start, if any
  ModelArguments model;         // Open: a reference model with it
};

// arguments as QCoreApplication::arguments() gives them (Qt's own options
// already taken out), the program first.
CommandLine ParseCommandLine(const QStringList& arguments);
// arguments without the options Qt's application object takes for itself,
// as Qt documents them (-platform NAME, -style=NAME, -reverse...), up to a
// "--": the command line judged before Qt, which needs a display, starts.
QStringList WithoutQtOptions(const QStringList& arguments);
QString UsageLine(const QString& program);
// What --help prints: the usage, the options, the keys and where the
// settings live.
QString HelpText(const QString& program);
