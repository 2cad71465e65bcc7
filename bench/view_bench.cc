// The hardpoint view on the largest table a saveable file holds: what one
// keystroke costs the Qt host (a build and a paint), what a click costs,
// and a step of a drag that moves a hardpoint, against a paint.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/model_view.h"
#include "editor/hardpoint_view_control.h"
#include "hardpoints/utf.h"
#include "model/model_query.h"
#include "model/test_models.h"
#include "testing/iff_bytes.h"
#include "testing/scratch_dir.h"
#include "view/view_model.h"

namespace {

constexpr int kHardpoints = 172000;

// Scattered over a ship's size, turned every way; named prefix + a letter.
HardpointTable ScatteredTable(const std::u16string& prefix) {
  HardpointTable t;
  std::mt19937 random(16);
  std::uniform_real_distribution<float> position(-40, 40), angle(-180, 180);
  for (int i = 0; i < kHardpoints; ++i) {
    t.AddFromValues(prefix + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)),
                    {position(random), position(random) / 4, position(random), angle(random),
                     angle(random) / 2, angle(random)});
  }
  return t;
}

const HardpointTable& BigTable() {
  static const HardpointTable table = ScatteredTable(u"hp_");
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

// A build after the table changed (changed:1: every other build is of a
// copy with one hardpoint moved), which takes the whole table, and one of
// the same table (a keystroke, a new selection), which should take nothing
// like it.
void BM_Build(benchmark::State& state) {
  const HardpointTable& table = BigTable();
  HardpointTable moved = table;
  moved.UpdateFromValues(1, {1, 1, 1, 0, 0, 0});
  const bool changed = state.range(0) != 0;
  HardpointView view;
  view.Layout(540, 308);
  const Matrix4 ghost = TransformFromValues({1, 2, 3, 4, 5, 6});
  int build = 0;
  for (auto _ : state) {
    view.Build(changed && ++build % 2 ? moved : table, 1000, ghost);
    benchmark::DoNotOptimize(view.Scale());
  }
}
BENCHMARK(BM_Build)->Arg(1)->Arg(0)->ArgName("changed")->Unit(benchmark::kMillisecond);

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

// What the view adds to a command that changes the table: the build of the
// changed table and the first paint after it, at the editor's size.
void BM_PaintChanged(benchmark::State& state) {
  const HardpointTable& table = BigTable();
  HardpointTable moved = table;
  moved.UpdateFromValues(1, {1, 1, 1, 0, 0, 0});
  HardpointView view;
  view.Layout(540, 308);
  CountingCanvas canvas;
  int build = 0;
  for (auto _ : state) {
    view.Build(++build % 2 ? moved : table, 1000, std::nullopt);
    view.Paint(canvas);
  }
}
BENCHMARK(BM_PaintChanged)->Unit(benchmark::kMillisecond);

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

// A hull of a million triangles round the scattered hardpoints (a sphere
// of radius 40, flattened to a ship's height).
std::shared_ptr<const ModelMesh> MillionTriangleHull() {
  static const std::shared_ptr<const ModelMesh> hull = [] {
    ModelMesh sphere = test_models::Sphere(40, 500, 1000);
    for (std::size_t v = 1; v < sphere.positions.size(); v += 3) sphere.positions[v] /= 4;
    return std::make_shared<const ModelMesh>(std::move(sphere));
  }();
  return hull;
}

// A paint at the editor's size with the hull shown: kept (fresh:0), as
// every paint after the first is while the fit and the camera stay, and
// drawn afresh in every pane (fresh:1), as after opening it, a new layout
// or a fit the table moved. Against BM_Paint at 540 x 308.
void BM_PaintWithModel(benchmark::State& state) {
  HardpointView view;
  view.Layout(540, 308);
  view.Build(BigTable(), 1000, TransformFromValues({1, 2, 3, 4, 5, 6}));
  view.SetModel(MillionTriangleHull(), "hull.glb, Y up");
  const bool fresh = state.range(0) != 0;
  CountingCanvas canvas;
  int paint = 0;
  for (auto _ : state) {
    if (fresh) view.Layout(540, 308 + (++paint % 2));
    view.Paint(canvas);
  }
  state.counters["triangles"] = static_cast<double>(MillionTriangleHull()->TriangleCount());
}
BENCHMARK(BM_PaintWithModel)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);

// The same hardpoints in a file the editor loads: one-letter names, 58
// bytes a hardpoint, so it stays within what a file holds.
struct DragSession {
  DragSession() {
    const HardpointTable table = ScatteredTable(u"");
    std::string hard;
    for (int i = 0; i < table.Count(); ++i)
      hard += test_support::HardpointChunk(table.FileFloatsAt(i), ToUtf8(table.NameAt(i)));
    const std::string path = folder.File("scattered.iff");
    test_support::WriteFile(path, test_support::Form("DETA", test_support::Form("HARD", hard)));
    view.editor = &editor;
    view.pick = ToUtf16(path);
    editor.Start();
    editor.OnLoad();
    // The hardpoint halfway down the table, picked in the view as a user would.
    control.Follow(&editor);
    control.Layout(540, 308);
    editor.OnViewPick(kHardpoints / 2);
  }
  test_support::ScratchDir folder;
  bench::ModelView view;
  Editor editor{view};
  HardpointViewControl control;
};

// What the Qt host does for each step of a drag of the current marker in the
// top pane: the control's Drag, the editor's move of the fields, the paint.
// A paint alone (step 0) is the yardstick: a drag step (1) should cost no
// more, as it changes only the ghost.
void BM_DragStep(benchmark::State& state) {
  DragSession session;
  if (session.editor.Table().Count() != kHardpoints) return state.SkipWithError("no mesh");
  const bool drag = state.range(0) != 0;
  const std::optional<ViewAxes> current =
      session.control.Model().AxesOf(Pane::Top, session.editor.SelectedIndex());
  if (!current) return state.SkipWithError("the current marker is not drawn");
  const ViewPoint at = current->origin;
  CountingCanvas canvas;
  if (drag) {
    const ViewResponse press = session.control.Press(at);
    if (press.picked != session.editor.SelectedIndex()) return state.SkipWithError("no pick");
  }
  int step = 0;
  for (auto _ : state) {
    if (drag) {
      // Back and forth by a few steps of the scale bar, so the ghost stays
      // among the others.
      const double dx = (++step % 2 ? 20 : 40), dy = (step % 3) * 10;
      const ViewResponse r = session.control.Drag({at.x + dx, at.y + dy});
      if (!r.move) return state.SkipWithError("the drag moved nothing");
      session.editor.OnViewMove(*r.move);
    }
    session.control.Paint(canvas);
  }
  if (drag && !session.editor.HardpointChanged()) state.SkipWithError("the fields did not change");
  state.counters["markers"] = static_cast<double>(canvas.markers) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->ArgName("drag")->Unit(benchmark::kMillisecond);

// A step of a drag snapped onto the million-triangle hull, turned onto it
// (align:1) or not: the ray's first hit, the fields, the paint. Against a
// paint with the hull shown (BM_PaintWithModel, fresh:0).
void BM_SnapStep(benchmark::State& state) {
  DragSession session;
  if (session.editor.Table().Count() != kHardpoints) return state.SkipWithError("no mesh");
  const std::shared_ptr<const ModelMesh> hull = MillionTriangleHull();
  session.control.SetModel(hull, std::make_shared<const ModelQuery>(*hull), "hull.glb, Y up");
  session.control.SetSnap({true, state.range(0) != 0, ForwardAxis::PlusZ});
  const std::optional<ViewAxes> current =
      session.control.Model().AxesOf(Pane::Top, session.editor.SelectedIndex());
  if (!current) return state.SkipWithError("the current marker is not drawn");
  const ViewPoint at = current->origin;
  CountingCanvas canvas;
  if (session.control.Press(at).picked != session.editor.SelectedIndex())
    return state.SkipWithError("no pick");
  int step = 0;
  for (auto _ : state) {
    const double dx = (++step % 2 ? 20 : 40), dy = (step % 3) * 10;
    const ViewResponse r = session.control.Drag({at.x + dx, at.y + dy});
    if (!r.move) return state.SkipWithError("the drag moved nothing");
    session.editor.OnViewMove(*r.move);
    session.control.Paint(canvas);
  }
}
BENCHMARK(BM_SnapStep)->Arg(0)->Arg(1)->ArgName("align")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
