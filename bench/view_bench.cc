// The hardpoint view on the largest table a saveable file holds: what one
// keystroke costs the Qt host (a build and a paint) and what a click costs.
#include <benchmark/benchmark.h>

#include <random>

#include "view/view_model.h"

namespace {

constexpr int kHardpoints = 172000;

const HardpointTable& BigTable() {
  static const HardpointTable table = [] {
    HardpointTable t;
    std::mt19937 random(16);
    std::uniform_real_distribution<float> position(-40, 40), angle(-180, 180);
    for (int i = 0; i < kHardpoints; ++i) {
      t.AddFromValues(u"hp_" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)),
                      {position(random), position(random) / 4, position(random), angle(random),
                       angle(random) / 2, angle(random)});
    }
    return t;
  }();
  return table;
}

// Counts what would be drawn, as cheaply as a canvas can.
class CountingCanvas : public ViewCanvas {
 public:
  void BeginPane(Pane, const ViewRect&) override {}
  void EndPane() override {}
  void Line(ViewPoint, ViewPoint, Ink, bool) override { ++lines; }
  void Marker(ViewPoint, int, MarkerKind) override { ++markers; }
  void Label(ViewPoint, const std::u16string&, bool) override { ++labels; }
  void Caption(ViewPoint, const std::string&) override {}
  long lines = 0, markers = 0, labels = 0;
};

void BM_Build(benchmark::State& state) {
  const HardpointTable& table = BigTable();
  HardpointView view;
  view.Layout(540, 308);
  const Matrix4 ghost = TransformFromValues({1, 2, 3, 4, 5, 6});
  for (auto _ : state) {
    view.Build(table, 1000, ghost);
    benchmark::DoNotOptimize(view.Scale());
  }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// At the editor's size and at the command line's picture size; every marker
// is the picture's --every-marker.
void BM_Paint(benchmark::State& state) {
  HardpointView view;
  view.Layout(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
  view.Build(BigTable(), 1000, TransformFromValues({1, 2, 3, 4, 5, 6}));
  const bool thin = state.range(2) == 0;
  CountingCanvas canvas;
  for (auto _ : state) view.Paint(canvas, thin);
  const double paints = static_cast<double>(state.iterations());
  state.counters["markers"] = canvas.markers / paints;
  state.counters["labels"] = canvas.labels / paints;
}
BENCHMARK(BM_Paint)
    ->Args({540, 308, 0})
    ->Args({960, 720, 0})
    ->Args({960, 720, 1})
    ->ArgNames({"width", "height", "every"})
    ->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
  HardpointView view;
  view.Layout(540, 308);
  view.Build(BigTable(), -1, std::nullopt);
  const ViewRect top = view.Area(Pane::Top);
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.HitTest({top.x + top.width / 2, top.y + top.height / 2}));
  }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
