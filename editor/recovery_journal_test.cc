// The recovery journal: an editor killed after any command, or during its
// journal's append, gives back at the next load the table after the last
// command whose step was written, bit for bit; a journal that is damaged, of
// another file, or older than the file is refused with a notice.
#include "editor/recovery_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/editor_fixture.h"
#include "editor/fake_view.h"
#include "editor/kill_session.h"
#include "testing/scratch_dir.h"

namespace {

const std::u16string kRestore = u"Unsaved changes from an earlier session were found. Restore them?";

// The journal's files of one editor, which the test can kill as a process
// dies: the locks go, the files stay as they are, and whatever the dead
// editor would still do to them (its destructor's removal) never happens.
// An append can also be cut short after some of its bytes.
struct Process {
  bool dead = false;
  std::vector<JournalFile*> files;
  // Given the next append's size, how many of its bytes are written before
  // the process dies.
  std::function<std::size_t(std::size_t)> dieInAppend;

  void Kill() {
    dead = true;
    for (JournalFile* f : files) f->Close();
  }
};

class KillableFile : public JournalFile {
 public:
  explicit KillableFile(std::shared_ptr<Process> owner)
      : process(std::move(owner)), inner(SystemJournalFiles()()) {
    process->files.push_back(inner.get());
  }
  ~KillableFile() override { std::erase(process->files, inner.get()); }
  Status Open(const std::filesystem::path& path, bool create) override {
    return process->dead ? Status(Cause::Failed) : inner->Open(path, create);
  }
  Result<std::vector<std::uint8_t>> ReadAll() override { return inner->ReadAll(); }
  Status Append(const std::vector<std::uint8_t>& bytes) override {
    if (process->dead) return Done{};
    if (process->dieInAppend) {
      const std::size_t part = process->dieInAppend(bytes.size());
      (void)inner->Append({bytes.begin(), bytes.begin() + std::ptrdiff_t(part)});
      process->Kill();
      return Done{};
    }
    return inner->Append(bytes);
  }
  Status Resize(std::uint64_t size) override {
    return process->dead ? Status(Done{}) : inner->Resize(size);
  }
  Status Remove() override { return process->dead ? Status(Done{}) : inner->Remove(); }
  void Close() override { inner->Close(); }

 private:
  std::shared_ptr<Process> process;
  std::unique_ptr<JournalFile> inner;
};

// One run of the editor, with its window and its journal's files.
struct Session {
  explicit Session(const std::filesystem::path& folder) {
    view.Attach(&editor);
    editor.UseRecoveryFolder(folder);
    editor.UseJournalFiles([p = process] { return std::make_unique<KillableFile>(p); });
    editor.Start();
  }
  void Load(const FilePick& pick) {
    view.ScriptPick(pick);
    view.Press(IDC_LOAD);
  }
  FakeView view;
  Editor editor{view};
  std::shared_ptr<Process> process = std::make_shared<Process>();
};

struct Command {
  const char* name;
  std::function<void(Session&)> run;
};

void RunMenu(Session& s, int id) {
  s.view.FocusControl(IDC_HARDPOINT_LIST);
  RunEditorCommand(s.editor, id);
}

// Every kind of command, undo and redo, a drag applied, a save between and
// an undo back past it.
const std::vector<Command> kSession = {
    {"UpdateWithAValueNoDecimalHolds",
     [](Session& s) {
       s.view.ClickItem(1);
       s.view.Replace(IDC_X, u"0.1");
       s.view.Replace(IDC_YAW, u"33.3");
       s.view.Press(IDC_UPDATE);
     }},
    {"Add",
     [](Session& s) {
       s.view.Replace(IDC_NAME, u"new_1");
       s.view.Replace(IDC_PITCH, u"-90");
       s.view.Press(IDC_ADD);
     }},
    {"Duplicate", [](Session& s) { RunMenu(s, IDM_DUPLICATE); }},
    {"MirrorCopy", [](Session& s) { RunMenu(s, IDM_MIRROR_XZ); }},
    {"Delete",
     [](Session& s) {
       s.view.ClickItem(0);
       s.view.ScriptAnswer(Answer::Yes);
       s.view.Press(IDC_DELETE);
     }},
    {"Undo", [](Session& s) { RunMenu(s, IDM_UNDO); }},
    {"UndoAgain", [](Session& s) { RunMenu(s, IDM_UNDO); }},
    {"Redo", [](Session& s) { RunMenu(s, IDM_REDO); }},
    {"DragApplied",
     [](Session& s) {
       s.view.ClickItem(2);
       ViewMove move;
       move.position[0] = 1.25f;
       move.position[1] = -7.5f;
       move.position[2] = 3e-3f;
       s.editor.OnViewMove(move);
       move.step = ViewMove::Step::Done;
       s.editor.OnViewMove(move);
       s.view.Press(IDC_UPDATE);
     }},
    {"UndoTheDrag", [](Session& s) { RunMenu(s, IDM_UNDO); }},
    {"UpdateDropsTheRedo",
     [](Session& s) {
       s.view.Replace(IDC_ROLL, u"12.5");
       s.view.Press(IDC_UPDATE);
     }},
    {"Save", [](Session& s) { s.view.Press(IDC_SAVE); }},
    {"UndoPastTheSave", [](Session& s) { RunMenu(s, IDM_UNDO); }},
    {"UndoFurtherBack", [](Session& s) { RunMenu(s, IDM_UNDO); }},
    {"RedoAfterTheSave", [](Session& s) { RunMenu(s, IDM_REDO); }},
    {"DeleteAfterTheSave",
     [](Session& s) {
       s.view.ScriptAnswer(Answer::Yes);
       s.view.Press(IDC_DELETE);
     }},
};

class RecoveryTest : public ::testing::Test {
 public:
  RecoveryTest() { WriteMesh(); }
  void WriteMesh() {
    test_support::WriteFile(dir / "ship.iff", MeshBytes({{u"a", {1, 10, 100, 0, 0, 0}},
                                                          {u"b", {2, 20, 200, 45, 0, 0}},
                                                          {u"c", {3, 30, 300, 0, 0, 0}}}));
  }
  FilePick Mesh() const { return FilePickOf((dir / "ship.iff").u16string()); }
  std::filesystem::path JournalOfMesh() const { return JournalPath(folder, Mesh().fullPath); }
  // A session of the first count commands on the mesh as first written,
  // killed after them; the table it had.
  std::string RunAndKill(std::size_t count) {
    WriteMesh();
    Session s(folder);
    s.Load(Mesh());
    for (std::size_t k = 0; k < count; ++k) {
      kSession[k].run(s);
      EXPECT_FALSE(s.editor.HardpointChanged()) << kSession[k].name;
    }
    for (const LoggedMessage& m : s.view.Messages()) {
      EXPECT_NE(m.kind, MessageKind::Error) << ToUtf8(m.text);
      EXPECT_NE(m.kind, MessageKind::Notice) << ToUtf8(m.text);
    }
    s.process->Kill();
    return TableBits(s.editor.Table());
  }
  // The next start: loads the mesh, answering the question (if asked) with
  // reply; the table it then has and the messages it showed.
  struct Restart {
    std::string table;
    std::vector<LoggedMessage> messages;
    bool unsaved = false;
    bool journalKept = false;  // before the restart closes
  };
  Restart LoadAgain(Answer reply = Answer::Yes) {
    Session s(folder);
    s.view.answerSource = [reply](MessageKind, const std::u16string&) { return reply; };
    s.Load(Mesh());
    Restart r{TableBits(s.editor.Table()), s.view.Messages(), s.editor.HasUnsavedWork(),
              std::filesystem::exists(JournalOfMesh())};
    return r;
  }
  static std::vector<LoggedMessage> Asked() {
    return {{MessageKind::OpenPick, u"Iff file (*.iff)|*.iff||"}, {MessageKind::YesNo, kRestore}};
  }
  static std::vector<LoggedMessage> NotAsked() {
    return {{MessageKind::OpenPick, u"Iff file (*.iff)|*.iff||"}};
  }

  test_support::ScratchDir scratch;
  const std::filesystem::path dir = scratch / "meshes";
  const std::filesystem::path folder = scratch / "state";
  bool made = std::filesystem::create_directories(dir);
};

TEST_F(RecoveryTest, AKillAfterAnyCommandGivesBackTheTableAfterIt) {
  const std::string asLoaded = RunAndKill(0);
  for (std::size_t count = 1; count <= kSession.size(); ++count) {
    SCOPED_TRACE(kSession[count - 1].name);
    std::filesystem::remove_all(folder);
    const std::string live = RunAndKill(count);
    // A save leaves nothing to restore: the file is the table.
    const bool saved = std::string(kSession[count - 1].name) == "Save";
    const Restart again = LoadAgain();
    EXPECT_EQ(again.table, live);
    EXPECT_EQ(again.messages, saved ? NotAsked() : Asked());
    EXPECT_EQ(again.unsaved, !saved);
    EXPECT_EQ(again.journalKept, !saved) << "a restored journal goes on; after a save there is none";
    EXPECT_FALSE(std::filesystem::exists(JournalOfMesh())) << "the restart closed cleanly";
  }
  EXPECT_NE(RunAndKill(1), asLoaded) << "the session changes the table";
}

TEST_F(RecoveryTest, TheRestoredSessionGoesOnJournalingAndUndoesAsTheLiveOne) {
  const std::size_t beforeSave = 11;  // through UpdateDropsTheRedo
  std::string live;
  {
    Session s(folder);
    s.Load(Mesh());
    for (std::size_t k = 0; k < beforeSave; ++k) kSession[k].run(s);
    RunMenu(s, IDM_UNDO);
    RunMenu(s, IDM_UNDO);
    live = TableBits(s.editor.Table());
  }
  {
    Session s(folder);
    s.Load(Mesh());
    for (std::size_t k = 0; k < beforeSave; ++k) kSession[k].run(s);
    s.process->Kill();
  }
  // Restored, then the same two undos as the live session, then killed.
  {
    Session s(folder);
    s.view.ScriptAnswer(Answer::Yes);
    s.Load(Mesh());
    ASSERT_TRUE(s.editor.CanUndo());
    RunMenu(s, IDM_UNDO);
    RunMenu(s, IDM_UNDO);
    EXPECT_EQ(TableBits(s.editor.Table()), live);
    s.process->Kill();
  }
  EXPECT_EQ(LoadAgain().table, live);
}

// Every length the journal can have when a kill cuts its last append short,
// and each whole record's end with the rest of the length in zeros (a power
// cut after the size grew): the command in progress is lost, nothing before
// it.
TEST_F(RecoveryTest, ATornLastRecordIsTheCommandInProgressAndIsDropped) {
  const std::size_t count = 11;  // through UpdateDropsTheRedo, one journal
  std::vector<std::string> tables;     // after each command
  std::vector<std::uintmax_t> ends;    // the journal's size after each command
  {
    Session s(folder);
    s.Load(Mesh());
    tables.push_back(TableBits(s.editor.Table()));
    for (std::size_t k = 0; k < count; ++k) {
      kSession[k].run(s);
      tables.push_back(TableBits(s.editor.Table()));
      ends.push_back(std::filesystem::file_size(JournalOfMesh()));
    }
    s.process->Kill();
  }
  const std::string whole = test_support::ReadFile(JournalOfMesh());
  ASSERT_EQ(whole.size(), ends.back());
  for (const bool zeros : {false, true}) {
    for (std::size_t length = 0; length <= whole.size(); ++length) {
      const bool boundary = length == 0 || std::find(ends.begin(), ends.end(), length) != ends.end();
      if (zeros && !boundary) continue;
      SCOPED_TRACE(testing::Message() << "length " << length << (zeros ? " zero-filled" : ""));
      std::string torn = whole.substr(0, length);
      if (zeros) torn.resize(whole.size(), '\0');
      ASSERT_TRUE(test_support::WriteFile(JournalOfMesh(), torn));
      std::size_t done = 0;
      while (done < ends.size() && ends[done] <= length) ++done;
      const Restart again = LoadAgain();
      ASSERT_EQ(again.table, tables[done]);
      ASSERT_EQ(again.messages, done > 0 ? Asked() : NotAsked());
    }
  }
}

// The same cut made by the editor's own append, at each byte of a step's
// record, for each kind of command.
TEST_F(RecoveryTest, AKillDuringTheAppendLosesOnlyThatCommand) {
  struct Cut {
    const char* name;
    std::function<std::size_t(std::size_t)> written;
  };
  const Cut cuts[] = {
      {"Nothing", [](std::size_t) { return 0; }},
      {"OneByte", [](std::size_t) { return 1; }},
      {"InsideTheFrame", [](std::size_t) { return 15; }},
      {"TheFrameOnly", [](std::size_t) { return 16; }},
      {"Half", [](std::size_t size) { return size / 2; }},
      {"AllButTheLastByte", [](std::size_t size) { return size - 1; }},
  };
  for (std::size_t k = 0; k < 11; ++k) {
    for (const Cut& cut : cuts) {
      SCOPED_TRACE(testing::Message() << kSession[k].name << " cut: " << cut.name);
      std::filesystem::remove_all(folder);
      std::string before;
      {
        Session s(folder);
        s.Load(Mesh());
        for (std::size_t j = 0; j < k; ++j) kSession[j].run(s);
        before = TableBits(s.editor.Table());
        s.process->dieInAppend = cut.written;
        kSession[k].run(s);
      }
      const Restart again = LoadAgain();
      EXPECT_EQ(again.table, before);
    }
  }
}

// A journal with any one byte changed is refused whole, with a notice; so is
// one of another mesh, and one begun on other bytes of the file.
TEST_F(RecoveryTest, ADamagedJournalIsRefusedWholeWithANotice) {
  const std::string asLoaded = RunAndKill(0);
  RunAndKill(5);
  const std::string whole = test_support::ReadFile(JournalOfMesh());
  ASSERT_GT(whole.size(), 100u);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "byte " << at);
    std::string damaged = whole;
    damaged[at] = char(damaged[at] ^ 0x24);
    ASSERT_TRUE(test_support::WriteFile(JournalOfMesh(), damaged));
    const Restart again = LoadAgain();
    ASSERT_EQ(again.table, asLoaded);
    ASSERT_EQ(again.messages.size(), 2u);
    EXPECT_EQ(again.messages[1].kind, MessageKind::Notice);
    EXPECT_NE(again.messages[1].text.find(u"damaged"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(JournalOfMesh())) << "refused journals go";
  }
}

TEST_F(RecoveryTest, AForeignOrStaleJournalIsRefusedWithANotice) {
  const std::string asLoaded = RunAndKill(0);
  struct Case {
    const char* name;
    std::function<void(RecoveryTest&)> prepare;
    bool asked;
    const char16_t* says;
  };
  const Case cases[] = {
      {"OfAnotherMesh",
       [](RecoveryTest& t) {
         const std::filesystem::path other = t.dir / "other.iff";
         std::filesystem::copy_file(t.dir / "ship.iff", other);
         {
           Session s(t.folder);
           s.Load(FilePickOf(other.u16string()));
           kSession[0].run(s);
           s.process->Kill();
         }
         std::filesystem::rename(JournalPath(t.folder, other.u16string()), t.JournalOfMesh());
       },
       false, u"belongs to another file"},
      {"TheFileChangedSince",
       [](RecoveryTest& t) {
         t.RunAndKill(3);
         test_support::WriteFile(t.dir / "ship.iff",
                                 MeshBytes({{u"a", {9, 10, 100, 0, 0, 0}},
                                            {u"b", {2, 20, 200, 45, 0, 0}},
                                            {u"c", {3, 30, 300, 0, 0, 0}}}));
       },
       true, u"has changed since"},
      {"NotAJournal",
       [](RecoveryTest& t) {
         std::filesystem::create_directories(t.folder);
         test_support::WriteFile(t.JournalOfMesh(), "FORM\0\0\0\4DETA");
       },
       false, u"damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    WriteMesh();
    c.prepare(*this);
    Session s(folder);
    s.view.answerSource = [](MessageKind, const std::u16string&) { return Answer::Yes; };
    s.Load(Mesh());
    const std::vector<LoggedMessage>& shown = s.view.Messages();
    ASSERT_EQ(shown.size(), c.asked ? 3u : 2u);
    if (c.asked) {
      EXPECT_EQ(shown[1], (LoggedMessage{MessageKind::YesNo, kRestore}));
    }
    EXPECT_EQ(shown.back().kind, MessageKind::Notice);
    EXPECT_NE(shown.back().text.find(c.says), std::u16string::npos) << ToUtf8(shown.back().text);
    EXPECT_FALSE(s.editor.HasUnsavedWork());
    EXPECT_FALSE(std::filesystem::exists(JournalOfMesh()));
    if (std::string(c.name) != "TheFileChangedSince") {
      EXPECT_EQ(TableBits(s.editor.Table()), asLoaded);
    }
  }
}

TEST_F(RecoveryTest, NoRemovesTheJournalAndACleanCloseOrASaveLeavesNone) {
  const std::string asLoaded = RunAndKill(0);
  RunAndKill(4);
  const Restart declined = LoadAgain(Answer::No);
  EXPECT_EQ(declined.messages, Asked());
  EXPECT_EQ(declined.table, asLoaded);
  EXPECT_FALSE(std::filesystem::exists(JournalOfMesh()));

  struct Case {
    const char* name;
    std::function<void(Session&)> end;
  };
  const Case cases[] = {
      {"CloseDiscarding",
       [](Session& s) {
         s.view.ScriptAnswer(Answer::Yes);
         EXPECT_TRUE(s.view.Close());
       }},
      {"SaveThenClose", [](Session& s) { s.view.Press(IDC_SAVE); }},
      {"SaveAsThenClose",
       [](Session& s) {
         s.view.ScriptPick(FilePickOf((s.editor.FilePath() + u".copy.iff")));
         s.view.Press(IDC_SAVE_AS);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Session s(folder);
      s.Load(Mesh());
      kSession[0].run(s);
      kSession[1].run(s);
      ASSERT_TRUE(std::filesystem::exists(JournalOfMesh()));
      c.end(s);
      if (std::string(c.name) != "CloseDiscarding") {
        EXPECT_FALSE(std::filesystem::exists(JournalOfMesh())) << "a save removes it";
      }
    }
    EXPECT_EQ(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator())
        << "a clean close leaves no journal";
  }
}

// While one editor works on a mesh, another that opens it is not offered the
// first one's journal and leaves it alone; its first change says that it
// cannot be recovered.
TEST_F(RecoveryTest, ALiveSessionsJournalIsLeftToIt) {
  Session first(folder);
  first.Load(Mesh());
  kSession[0].run(first);
  const std::string live = TableBits(first.editor.Table());
  {
    Session second(folder);
    second.Load(Mesh());
    EXPECT_EQ(second.view.Messages(), NotAsked());
    kSession[1].run(second);
    kSession[2].run(second);
    ASSERT_EQ(second.view.Messages().size(), 2u) << "said once";
    EXPECT_EQ(second.view.Messages()[1].kind, MessageKind::Notice);
    EXPECT_NE(second.view.Messages()[1].text.find(u"Another editor"), std::u16string::npos);
  }
  ASSERT_TRUE(std::filesystem::exists(JournalOfMesh())) << "the second editor's close kept it";
  first.process->Kill();
  EXPECT_EQ(LoadAgain().table, live);
}

// A failing disk: said once, then the editor goes on without a journal.
TEST_F(RecoveryTest, AJournalThatCannotBeWrittenIsSaidOnce) {
  std::filesystem::create_directories(folder);
  // A folder where the journal's file should be: it cannot be opened.
  std::filesystem::create_directories(JournalOfMesh());
  Session s(folder);
  s.Load(Mesh());
  s.view.ClearMessages();
  kSession[0].run(s);
  kSession[1].run(s);
  kSession[2].run(s);
  ASSERT_EQ(s.view.Messages().size(), 1u);
  EXPECT_EQ(s.view.Messages()[0].kind, MessageKind::Notice);
  EXPECT_NE(s.view.Messages()[0].text.find(u"cannot be recorded"), std::u16string::npos);
  EXPECT_EQ(s.editor.Table().Count(), 5);
}

TEST(RecoveryFolderTest, TheUsersStateFolderWithTheApplicationsOwn) {
  struct Case {
    const char* stateHome;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/xdg/state", "/home/u", "/xdg/state/tevlo-hardpoint-editor"},
      {nullptr, "/home/u", "/home/u/.local/state/tevlo-hardpoint-editor"},
      {"", "/home/u", "/home/u/.local/state/tevlo-hardpoint-editor"},
      {"relative/state", "/home/u", "/home/u/.local/state/tevlo-hardpoint-editor"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecoveryFolderLinux(c.stateHome, c.home), std::filesystem::path(c.folder))
        << (c.stateHome ? c.stateHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  EXPECT_EQ(RecoveryFolderWindows(nullptr), std::filesystem::path());
  EXPECT_EQ(RecoveryFolderWindows(L""), std::filesystem::path());
  EXPECT_EQ(RecoveryFolderWindows(L"C:\\Users\\u\\AppData\\Local"),
            std::filesystem::path(L"C:\\Users\\u\\AppData\\Local") / L"Tevlo Hardpoint Editor" /
                L"Recovery");
}

TEST(JournalPathTest, OneNameForEachMeshPath) {
  const std::filesystem::path a = JournalPath("/s", u"/m/ship.iff");
  EXPECT_EQ(a, JournalPath("/s", u"/m/ship.iff"));
  EXPECT_NE(a, JournalPath("/s", u"/m/Ship.iff"));
  EXPECT_NE(a, JournalPath("/s", u"/n/ship.iff"));
  EXPECT_EQ(a.parent_path(), std::filesystem::path("/s"));
  EXPECT_EQ(a.extension(), ".journal");
}

}  // namespace
