// The editor's commands on lists of 1k, 10k and 100k hardpoints, against a
// view whose list is the list model alone: what the editor and the list
// model cost, whatever the toolkit. Every command rebuilds the whole list,
// so each should cost about ten times more per tenfold list, no more.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/bench_mesh.h"
#include "editor/editor.h"
#include "editor/file_places.h"
#include "editor/list_model.h"
#include "hardpoints/utf.h"

namespace {

// Every operation takes effect at once; questions are answered Yes, and
// Load picks `pick`.
class ModelView : public EditorView {
 public:
  void SetFieldText(int id, const std::u16string& text) override {
    fields[id] = text;
    if (editor) editor->OnFieldChanged(id);
  }
  std::u16string GetFieldText(int id) override { return fields[id]; }
  void EnableControl(int, bool) override {}
  FieldSelection GetFieldSelection(int id) override {
    const int end = static_cast<int>(fields[id].size());
    return {end, end};
  }
  void SetFieldSelection(int, int, int) override {}
  void ScrollFieldCaret(int) override {}
  void FocusControl(int) override {}
  int FocusedControl() override { return IDC_HARDPOINT_LIST; }

  int ListItemCount() override { return list.Count(); }
  void ListDeleteItem(int i) override { list.Delete(i); }
  void ListInsertItem(int i, const std::u16string& text) override { list.Insert(i, text); }
  void ListSelectItem(int i, bool focused) override { list.Select(i, focused); }
  void ListEnsureVisible(int) override {}
  void ListFocusItem(int i) override { list.Focus(i); }
  int ListGetSelectionMark() override { return list.SelectionMark(); }
  void ListSetSelectionMark(int i) override { list.SetSelectionMark(i); }

  void SetTitle(const std::u16string&) override {}
  bool AskYesNo(const std::u16string&) override { return true; }
  Answer AskYesNoCancel(const std::u16string&) override { return Answer::Yes; }
  void ShowError(const std::u16string&) override {}
  void ShowNotice(const std::u16string&) override {}
  std::optional<FilePick> PickOpenFile(const std::u16string&) override { return FilePickOf(pick); }
  std::optional<FilePick> PickSaveFile(const std::u16string&) override { return std::nullopt; }

  Editor* editor = nullptr;
  std::u16string pick;
  std::map<int, std::u16string> fields;
  ListModel list{[this](int item, unsigned newState, unsigned oldState) {
    if (editor) editor->OnListItemChanged(item, newState, oldState);
  }};
};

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
  ModelView view;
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

void BM_EditorDelete(benchmark::State& state) {
  RunCommand(state, [](Session& session, int) {
    session.view.list.UserSelect(session.view.list.Count() / 2);
    session.editor.OnDelete();
  });
}

void BM_EditorAdd(benchmark::State& state) {
  RunCommand(state, [](Session& session, int run) {
    session.view.SetFieldText(IDC_NAME, u"new" + ToUtf16(std::to_string(run)));
    session.editor.OnAdd();
  });
}

void BM_EditorUpdate(benchmark::State& state) {
  RunCommand(state, [](Session& session, int run) {
    session.view.list.UserSelect(session.view.list.Count() / 2);
    session.view.SetFieldText(IDC_X, ToUtf16(std::to_string(run % 100)));
    session.editor.OnUpdate();
  });
}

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
BENCHMARK(BM_EditorSelectNext)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
