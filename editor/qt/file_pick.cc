#include "editor/qt/file_pick.h"

#include <QDir>
#include <QFileInfo>

#include "editor/file_places.h"

QStringList QtNameFilters(const std::u16string& filter) {
  QStringList result;
  for (const FilterEntry& entry : FilterEntries(filter)) {
    const QString description = QString::fromStdU16String(entry.name);
    QString patterns = QString::fromStdU16String(entry.patterns);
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
  return FilePickOf(QDir::toNativeSeparators(info.absoluteFilePath()).toStdU16String());
}
