// A click on a marker in the hardpoint view against a click on the list row:
// the editor ends in the same state and asks the same questions.
#include "editor/editor_fixture.h"

namespace {

struct Outcome {
  int selected = -1;
  std::u16string name, x;
  std::u16string storedName;  // record 0, where the edits go
  int listSelected = -1, listFocused = -1, mark = -1;
  std::vector<LoggedMessage> messages;
};

class ViewPickTest : public EditorFixture {
 protected:
  // Loads the ship into a fresh editor, runs before, then selects item by
  // a click on its row or by a pick in the view.
  Outcome Run(int item, bool fromView, const std::function<void(FakeView&)>& before,
              std::optional<Answer> answer) {
    FakeView v;
    Editor e(v);
    v.Attach(&e);
    e.Start();
    e.LoadPicked(ship);
    before(v);
    if (answer) v.ScriptAnswer(*answer);
    if (fromView) {
      e.OnViewPick(item);
    } else {
      v.ClickItem(item);
    }
    EXPECT_TRUE(v.ScriptUsedUp());
    return {e.SelectedIndex(),
            v.Text(IDC_NAME),
            v.Text(IDC_X),
            e.Table().NameAt(0),
            v.List().SelectedItem(),
            v.List().FocusedItem(),
            v.List().SelectionMark(),
            v.Messages()};
  }

  FilePick ship = WriteMesh("ship.iff", {{u"gun", {1, 2, 3, 0, 0, 0}},
                                         {u"engine", {0, 0, -8, 180, 0, 0}},
                                         {u"wing", {3, 0, 0, 0, 10, 0}}});
};

TEST_F(ViewPickTest, PicksSelectAsAClickOnTheRowDoes) {
  const auto none = [](FakeView&) {};
  const auto rename = [](FakeView& v) { v.Replace(IDC_NAME, u"cannon"); };
  struct Case {
    const char* what;
    int item;
    std::function<void(FakeView&)> before;
    std::optional<Answer> answer;
  } cases[] = {
      {"another one", 2, none, std::nullopt},
      {"the current one", 0, none, std::nullopt},
      {"with an edit, kept", 1, rename, Answer::Yes},
      {"with an edit, dropped", 1, rename, Answer::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome click = Run(c.item, false, c.before, c.answer);
    const Outcome pick = Run(c.item, true, c.before, c.answer);
    EXPECT_EQ(pick.selected, c.item);
    EXPECT_EQ(pick.selected, click.selected);
    EXPECT_EQ(pick.name, click.name);
    EXPECT_EQ(pick.x, click.x);
    EXPECT_EQ(pick.storedName, click.storedName);
    EXPECT_EQ(pick.listSelected, click.listSelected);
    EXPECT_EQ(pick.listFocused, click.listFocused);
    EXPECT_EQ(pick.mark, click.mark);
    EXPECT_EQ(pick.messages, click.messages);
    EXPECT_EQ(pick.messages.size(), c.answer ? 1u : 0u);
  }
}

TEST_F(ViewPickTest, PicksOutsideTheListDoNothing) {
  editor.LoadPicked(ship);
  for (int item : {-1, 3, 1000}) {
    editor.OnViewPick(item);
    EXPECT_EQ(editor.SelectedIndex(), 0);
    EXPECT_EQ(view.List().SelectedItem(), 0);
  }
}

}  // namespace
