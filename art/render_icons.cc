// Renders the application's scalable icon at the desktop theme's sizes, as
// the hicolor theme lays them out:
//   render_icons ICON.svg OUT NAME  ->  OUT/SIZExSIZE/apps/NAME.png and
//                                       OUT/scalable/apps/NAME.svg
// Drawn from the vectors at each size, so the large sizes are sharp. The
// PNGs carry no time, so a build is reproducible.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icons ICON.svg OUT NAME\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  QSvgRenderer renderer(source);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icons: %s is not a drawable SVG\n", argv[1]);
    return 1;
  }
  for (const int size : kSizes) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(folder) ||
        !image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG")) {
      std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  const QString scalable = out + QStringLiteral("/scalable/apps");
  const QString copy = scalable + QLatin1Char('/') + name + QStringLiteral(".svg");
  QFile::remove(copy);
  if (!QDir().mkpath(scalable) || !QFile::copy(source, copy)) {
    std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(copy));
    return 1;
  }
  return 0;
}
