// Arbitrary UTF-16 typed, pasted and replaced into the editor's seven fields
// through the fake view, key by key, with the caret anywhere. After every
// change the editor's state must be what the accepted text parses to (the
// old state when the text was refused, with every field showing it again),
// and no stored number may lie strictly between -0.0001 and 0.0001 unless 0.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "editor/editor.h"
#include "editor/fake_view.h"
#include "editor/field_rules.h"
#include "editor/file_places.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/temp_dir.h"
#include "hardpoints/name_rules.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"
#include "iff/iff_image.h"

namespace {

// Mostly characters the filters care about, sometimes any code unit.
constexpr char16_t kPalette[] = {u'-', u'.', u'0', u'1', u'2', u'3', u'4', u'5',   u'6',
                                 u'7', u'8', u'9', u'-', u'.', u'0', u'0', u'_',   u'#',
                                 u'a', u'Z', u' ', u'e', u'+', u',', 0xE9, 0xD800, 0xDC00};

// A mesh with one hardpoint, so that the fields are enabled.
const std::string& MeshPath() {
  static const std::string path = [] {
    IffImage w(1024);
    w.PushForm(MakeIffTag("DETA"));
    w.PushForm(MakeIffTag("HARD"));
    const FileFloats floats = FileFloatsFromTransform(Identity());
    w.BeginChunk(MakeIffTag("HARD"));
    w.AppendData(floats.data(), 48);
    w.AppendData("hp", 3);
    w.LeaveForm();
    w.LeaveForm();
    const std::string p = TempPath("field.iff");
    WriteFileBytes(p, w.Buffer(), std::size_t(w.LevelAt(0).size));
    return p;
  }();
  return path;
}

bool AcceptedNumber(const std::u16string& text) {
  if (text.find_first_not_of(kNumberCharacters) != std::u16string::npos) return false;
  const auto minus = text.rfind(u'-');
  if (minus != std::u16string::npos && minus != 0) return false;
  const auto point = text.find(u'.');
  return point == std::u16string::npos || text.find(u'.', point + 1) == std::u16string::npos;
}

// What the accepted text stores: the C library's reading of the number,
// rounded to float, with magnitudes below 0.0001 taken as 0.
float ExpectedValue(const std::u16string& text) {
  const std::string narrow(text.begin(), text.end());  // ASCII only here
  float x = float(std::strtod(narrow.c_str(), nullptr));
  if (x != 0 && x > -0.0001f && x < 0.0001f) x = 0;
  return x;
}

bool SameValue(float a, float b) {
  return (a == 0 && b == 0) || std::memcmp(&a, &b, sizeof a) == 0;
}

int NumberIndex(int id) {
  for (int k = 0; k < EditorValues::kCount; ++k) {
    if (kNumberFieldIds[k] == id) return k;
  }
  return -1;
}

void CheckShowsState(FakeView& view, const Editor& editor) {
  for (int k = 0; k < EditorValues::kCount; ++k) {
    FUZZ_CHECK(view.Text(kNumberFieldIds[k]) == FormatValue(editor.Values().At(k)));
  }
  FUZZ_CHECK(view.Text(IDC_NAME) == editor.CurrentName());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FakeView view;
  view.onFailure = [](const std::string& what) {
    std::fprintf(stderr, "fake view: %s\n", what.c_str());
    std::abort();
  };
  view.answerSource = [](MessageKind, const std::u16string&) { return Answer::Cancel; };
  view.pickSource = [](MessageKind) { return std::optional<FilePick>(); };
  Editor editor(view);
  view.Attach(&editor);
  editor.Start();
  view.ScriptPick(FilePickOf(ToUtf16(MeshPath())));
  view.Press(IDC_LOAD);
  FUZZ_CHECK(editor.Table().Count() == 1 && view.Enabled(IDC_X));

  for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps) {
    const int id = kFieldIds[input.ConsumeIntegralInRange(0, int(kFieldIds.size()) - 1)];
    const int action = input.ConsumeIntegralInRange(0, 3);
    std::u16string text;
    const int length = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < length; ++i) {
      const std::uint16_t unit = input.ConsumeIntegral<std::uint16_t>();
      text += unit % 4 ? kPalette[(unit >> 2) % std::size(kPalette)] : char16_t(unit);
    }
    const int size16 = int(view.Text(id).size());
    view.PlaceCaret(id, input.ConsumeIntegralInRange(0, size16),
                    input.ConsumeIntegralInRange(0, size16));
    if (action == 1 && !text.empty()) text.resize(1);  // one key
    if (action == 2) view.PlaceCaret(id, 0, size16);   // replace all
    if (action == 3) text.clear();                     // erase the selection

    const EditorValues before = editor.Values();
    const std::u16string nameBefore = editor.CurrentName();
    const FieldSelection selection = view.Selection(id);
    const auto from = std::size_t(std::min(selection.start, selection.end));
    const auto to = std::size_t(std::max(selection.start, selection.end));
    if (from == to && text.empty()) continue;  // no change, no report
    const std::u16string old = view.Text(id);
    const std::u16string proposed = old.substr(0, from) + text + old.substr(to);

    view.Paste(id, text);

    const EditorValues& after = editor.Values();
    const int k = NumberIndex(id);
    const bool accepted = k < 0 ? IsNameText(proposed) : AcceptedNumber(proposed);
    for (int j = 0; j < EditorValues::kCount; ++j) {
      const float expected = (accepted && j == k) ? ExpectedValue(proposed) : before.At(j);
      FUZZ_CHECK(SameValue(after.At(j), expected));
      FUZZ_CHECK(after.At(j) == 0 || std::fabs(after.At(j)) >= 0.0001f);
    }
    FUZZ_CHECK(editor.CurrentName() == (accepted && k < 0 ? proposed : nameBefore));
    if (!accepted) CheckShowsState(view, editor);
    const FieldSelection now = view.Selection(id);
    const int shown = int(view.Text(id).size());
    FUZZ_CHECK(now.start >= 0 && now.start <= shown && now.end >= 0 && now.end <= shown);
    FUZZ_CHECK(editor.HardpointChanged() && view.Enabled(IDC_UPDATE));
  }
  return 0;
}
