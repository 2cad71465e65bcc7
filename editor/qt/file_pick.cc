#include "editor/qt/file_pick.h"

#include <QDir>
#include <QFileInfo>

QStringList QtNameFilters(const std::u16string& filter) {
  const QStringList parts = QString::fromStdU16String(filter).split(u'|');
  QStringList result;
  // An empty description ends the list, as "||" does.
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
    const QString& description = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // Qt reads the patterns from the text's last parentheses: keep a
    // description that already shows them as it is.
    if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
      result << description;
    } else {
      result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
  }
  return result;
}

FilePick FilePickFor(const QString& path) {
  const QFileInfo info(path);
  return FilePick{QDir::toNativeSeparators(info.absoluteFilePath()).toStdU16String(),
                  info.fileName().toStdU16String()};
}
