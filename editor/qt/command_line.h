// The command line: no argument, or the path of a mesh file to open at start.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct CommandLine {
  bool valid = true;
  std::optional<QString> path;
};

// arguments as QCoreApplication::arguments() gives them (Qt's own options
// already taken out), the program first.
CommandLine ParseCommandLine(const QStringList& arguments);
QString UsageLine(const QString& program);
