// The theme icons as the build renders them: every size there, each the
// size its folder names, and the large ones drawn from the vectors rather
// than scaled up from the small picture (which would leave blocks of one
// colour and no soft edges).
#include <QImage>
#include <QSet>
#include <cstdio>
#include <cstdlib>

namespace {

int failures = 0;

void Check(bool ok, const char* what, int size) {
  if (ok) return;
  std::fprintf(stderr, "FAIL at %dx%d: %s\n", size, size, what);
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QImage image(QStringLiteral("%1/%2x%2/apps/hardpoint-editor.png").arg(folder).arg(size));
    Check(!image.isNull(), "no PNG", size);
    if (image.isNull()) continue;
    Check(image.width() == size && image.height() == size, "another size", size);
    if (size < 128) continue;
    // Edges drawn at this size are soft: many levels of coverage.
    QSet<int> alphas;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) alphas.insert(qAlpha(image.pixel(x, y)));
    Check(alphas.size() > 16, "hard edges only, as a scaled-up picture has", size);
    // A 32-pixel picture scaled up is made of uniform blocks.
    const int block = size / 32;
    int mixed = 0;
    for (int by = 0; by < 32; ++by)
      for (int bx = 0; bx < 32; ++bx) {
        const QRgb first = image.pixel(bx * block, by * block);
        bool uniform = true;
        for (int y = 0; y < block && uniform; ++y)
          for (int x = 0; x < block && uniform; ++x)
            uniform = image.pixel(bx * block + x, by * block + y) == first;
        mixed += uniform ? 0 : 1;
      }
    Check(mixed > 32, "blocks of one colour, as a scaled-up picture has", size);
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
