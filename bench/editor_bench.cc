// The editor's commands on lists of 1k, 10k and 100k hardpoints, against a
// view whose list is the list model alone: what the editor and the list
// model cost, whatever the toolkit. Every command rebuilds the whole list,
// so each should cost about ten times more per tenfold list, no more; so
// does the undo or redo of Delete, Add and Update, which should cost no
// more than the command itself.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/bench_mesh.h"
#include "bench/model_view.h"
#include "bench/table_snapshot.h"
#include "editor/editor.h"
#include "editor/list_model.h"
#include "hardpoints/utf.h"

namespace {

const bench::ScratchMesh& MeshOf(int hardpoints) {
  static std::map<int, std::unique_ptr<bench::ScratchMesh>> meshes;
  auto& mesh = meshes[hardpoints];
  if (!mesh) mesh = std::make_unique<bench::ScratchMesh>(hardpoints);
  return *mesh;
}

// An editor with a mesh of state.range(0) hardpoints loaded.
struct Session {
  explicit Session(benchmark::State& state) {
    view.editor = &editor;
    editor.Start();
    view.pick = ToUtf16(MeshOf(int(state.range(0))).path);
    editor.OnLoad();
    if (view.list.Count() != state.range(0)) state.SkipWithError("the mesh did not load");
  }
  // Outside the timing: the file loaded afresh once Delete or Add has moved
  // the list a tenth away from its size.
  void KeepSize(benchmark::State& state) {
    const auto drift = view.list.Count() - state.range(0);
    if (drift * 10 < state.range(0) && -drift * 10 < state.range(0)) return;
    state.PauseTiming();
    editor.OnLoad();
    state.ResumeTiming();
  }
  bench::ModelView view;
  Editor editor{view};
};

// What every command does to the list: empty it from the front, refill it,
// select the first item.
void BM_ListModelRebuild(benchmark::State& state) {
  const int n = int(state.range(0));
  ListModel list([](int, unsigned, unsigned) {});
  for (int i = 0; i < n; ++i) list.Insert(i, u"hp");
  for (auto _ : state) {
    while (list.Count() > 0) list.Delete(0);
    for (int i = 0; i < n; ++i) list.Insert(i, u"hp");
    list.Select(0, true);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Runs command (given the run's count, from 1) on a loaded session; each
// rebuilds the whole list, so the items processed are the list's length.
void RunCommand(benchmark::State& state, void (*command)(Session&, int)) {
  Session session(state);
  int run = 0;
  for (auto _ : state) {
    command(session, ++run);
    session.KeepSize(state);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Load over a loaded file: the list is emptied, the file read, the list filled.
void BM_EditorLoad(benchmark::State& state) {
  RunCommand(state, [](Session& session, int) { session.editor.OnLoad(); });
}

// The commands as a user gives them: Delete and Update on the item halfway
// down the list, Add of a name not yet taken. What the user does first
// (select, type) is apart from the command, as an undo comes back to it.
struct UserCommand {
  void (*prepare)(Session& session, int run);
  void (Editor::*run)();
};

void SelectMiddle(Session& session) { session.view.list.UserSelect(session.view.list.Count() / 2); }

constexpr UserCommand kDelete{[](Session& session, int) { SelectMiddle(session); },
                              &Editor::OnDelete};
constexpr UserCommand kAdd{[](Session& session, int run) {
                             session.view.SetFieldText(IDC_NAME,
                                                       u"new" + ToUtf16(std::to_string(run)));
                           },
                           &Editor::OnAdd};
constexpr UserCommand kUpdate{[](Session& session, int run) {
                                SelectMiddle(session);
                                session.view.SetFieldText(IDC_X,
                                                          ToUtf16(std::to_string(run % 100)));
                              },
                              &Editor::OnUpdate};

void Give(const UserCommand& command, Session& session, int run) {
  command.prepare(session, run);
  (session.editor.*command.run)();
}

void BM_EditorDelete(benchmark::State& state) {
  RunCommand(state, [](Session& session, int run) { Give(kDelete, session, run); });
}
void BM_EditorAdd(benchmark::State& state) {
  RunCommand(state, [](Session& session, int run) { Give(kAdd, session, run); });
}
void BM_EditorUpdate(benchmark::State& state) {
  RunCommand(state, [](Session& session, int run) { Give(kUpdate, session, run); });
}

// Which of a command's steps a benchmark times.
enum class Step { Do, Undo, Redo };

// Times command (Do), its undo or its redo in the same round: the command
// given, taken back, done again and taken back once more, only the one step
// timed, so the three figures compare like with like and the list keeps its
// size. The table and the current record must come back exactly as the
// command found or left them and the list be as long as the table, checked
// outside the timing.
void RunStep(benchmark::State& state, const UserCommand& command, Step timed) {
  Session session(state);
  int run = 0;
  // Runs step, timed when it is the one timed.
  const auto take = [&](Step step, void (Editor::*act)()) {
    if (step == timed) state.ResumeTiming();
    (session.editor.*act)();
    if (step == timed) state.PauseTiming();
  };
  const auto same = [&session](const bench::TableSnapshot& expected) {
    return bench::TableSnapshot::Of(session.editor) == expected &&
           session.view.list.Count() == session.editor.Table().Count();
  };
  for (auto _ : state) {
    state.PauseTiming();
    command.prepare(session, ++run);
    const auto before = bench::TableSnapshot::Of(session.editor);
    take(Step::Do, command.run);
    const auto after = bench::TableSnapshot::Of(session.editor);
    if (after == before) {
      state.SkipWithError("the command did not change the table");
      break;
    }
    take(Step::Undo, &Editor::OnUndo);
    if (!same(before)) {
      state.SkipWithError("the undo did not bring back the table before the command");
      break;
    }
    take(Step::Redo, &Editor::OnRedo);
    if (!same(after)) {
      state.SkipWithError("the redo did not make the command's table again");
      break;
    }
    session.editor.OnUndo();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EditorDoDelete(benchmark::State& state) { RunStep(state, kDelete, Step::Do); }
void BM_EditorUndoDelete(benchmark::State& state) { RunStep(state, kDelete, Step::Undo); }
void BM_EditorRedoDelete(benchmark::State& state) { RunStep(state, kDelete, Step::Redo); }
void BM_EditorDoAdd(benchmark::State& state) { RunStep(state, kAdd, Step::Do); }
void BM_EditorUndoAdd(benchmark::State& state) { RunStep(state, kAdd, Step::Undo); }
void BM_EditorRedoAdd(benchmark::State& state) { RunStep(state, kAdd, Step::Redo); }
void BM_EditorDoUpdate(benchmark::State& state) { RunStep(state, kUpdate, Step::Do); }
void BM_EditorUndoUpdate(benchmark::State& state) { RunStep(state, kUpdate, Step::Undo); }
void BM_EditorRedoUpdate(benchmark::State& state) { RunStep(state, kUpdate, Step::Redo); }

// An arrow key: the next item selected, its values shown.
void BM_EditorSelectNext(benchmark::State& state) {
  Session session(state);
  int item = 0;
  for (auto _ : state) session.view.list.UserSelect(++item % session.view.list.Count());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(100'000)->ArgName("items")->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ListModelRebuild)->Apply(Sizes);
BENCHMARK(BM_EditorLoad)->Apply(Sizes);
BENCHMARK(BM_EditorDelete)->Apply(Sizes);
BENCHMARK(BM_EditorAdd)->Apply(Sizes);
BENCHMARK(BM_EditorUpdate)->Apply(Sizes);
BENCHMARK(BM_EditorDoDelete)->Apply(Sizes);
BENCHMARK(BM_EditorUndoDelete)->Apply(Sizes);
BENCHMARK(BM_EditorRedoDelete)->Apply(Sizes);
BENCHMARK(BM_EditorDoAdd)->Apply(Sizes);
BENCHMARK(BM_EditorUndoAdd)->Apply(Sizes);
BENCHMARK(BM_EditorRedoAdd)->Apply(Sizes);
BENCHMARK(BM_EditorDoUpdate)->Apply(Sizes);
BENCHMARK(BM_EditorUndoUpdate)->Apply(Sizes);
BENCHMARK(BM_EditorRedoUpdate)->Apply(Sizes);
BENCHMARK(BM_EditorSelectNext)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
