#include "editor/qt/command_line.h"

#include <QFileInfo>

CommandLine ParseCommandLine(const QStringList& arguments) {
  QStringList rest = arguments.mid(1);
  // "--" lets a path start with "-".
  const bool endOfOptions = !rest.isEmpty() && rest.first() == u"--";
  if (endOfOptions) rest.removeFirst();
  if (rest.isEmpty()) return {true, std::nullopt};
  if (rest.size() > 1 || rest.first().isEmpty()) return {false, std::nullopt};
  if (!endOfOptions && rest.first().startsWith(u'-')) return {false, std::nullopt};
  return {true, rest.first()};
}

QString UsageLine(const QString& program) {
  return QStringLiteral("usage: %1 [FILE.iff]").arg(QFileInfo(program).fileName());
}
