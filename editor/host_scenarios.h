// What a user does with the editor's window, written once and run by every
// host's tests through HostDriver: each host drives its real widgets, and
// each scenario asserts what the user sees.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_view.h"
#include "hardpoints/matrix4.h"

enum class Reply { Ok, Yes, No, Cancel };
enum class Key { Up, Down, Home, End, Enter, Escape, Delete, Space, Tab, O, S, Z, Y, D };
enum class MessageIcon { Warning, Error, Question, Other };
enum class MessageButtons { Ok, YesNo, YesNoCancel, Other };

// A message box as the user saw it.
struct HostMessage {
  std::u16string text;
  std::u16string caption;
  MessageIcon icon = MessageIcon::Other;
  MessageButtons buttons = MessageButtons::Other;
  bool ownedByWindow = false;
  Reply byDefault = Reply::Ok;  // the button Enter presses
};

// A file pick as the user saw it.
struct HostPick {
  bool save = false;
  std::vector<std::u16string> filterNames;
  std::filesystem::path folder;  // where it started; empty: the platform's choice
};

// An entry of a menu as the user saw it; separators are left out.
struct HostMenuEntry {
  std::u16string text;  // without the key
  std::u16string key;   // the key it names ("Ctrl+Z"); empty when none
  bool enabled = false;
  bool operator==(const HostMenuEntry&) const = default;
};

// The main window with the editor behind it, as a user works it. Message
// boxes and file picks are answered from queues and recorded.
class HostDriver {
 public:
  virtual ~HostDriver() = default;

  virtual std::filesystem::path Folder() = 0;  // a fresh folder for the scenario's files
  virtual std::u16string ProgramName() = 0;    // message boxes' caption

  virtual void AnswerMessage(Reply reply) = 0;
  virtual void AnswerPick(const std::optional<std::filesystem::path>& path) = 0;  // nullopt: cancel

  virtual void Click(int id) = 0;
  virtual void ClickRow(int row) = 0;
  // The key on the control, which gets the focus first.
  virtual void PressKey(int id, Key key, bool control, bool shift) = 0;
  // Where typing goes on in the field; end -1: to the end of the text.
  virtual void SetCaret(int id, int start, int end) = 0;
  virtual void Type(int id, const std::u16string& keys) = 0;  // key by key
  // Files dropped from a file manager on the control (0: the window itself).
  virtual void Drop(int id, const std::vector<std::filesystem::path>& paths) = 0;
  virtual void CloseBox() = 0;  // the title bar's close button
  // The list's context menu, opened over the current row by a right click
  // or (byKey) by the Menu key, read, then closed with nothing chosen.
  virtual std::vector<HostMenuEntry> ContextMenu(bool byKey) = 0;
  // Whether the list's menu ends in the reference model's submenu (Linux;
  // on Windows the system menu holds those entries).
  virtual bool ListMenuHoldsModel() const { return false; }
  // Opens it the same way and chooses the entry named text.
  virtual void ChooseFromMenu(const std::u16string& text, bool byKey) = 0;
  // Another window takes the activation, then the user comes back.
  virtual void Reactivate() = 0;

  virtual std::u16string Title() = 0;
  virtual std::u16string Text(int id) = 0;
  virtual FieldSelection Caret(int id) = 0;
  virtual bool Enabled(int id) = 0;
  virtual int FocusedControl() = 0;  // 0 when none of the window's controls
  virtual bool IsOpen() = 0;
  virtual std::vector<std::u16string> Rows() = 0;
  virtual std::vector<int> SelectedRows() = 0;
  virtual int FocusedRow() = 0;
  virtual int SelectionMark() = 0;
  virtual bool RowInSight(int row) = 0;
  // Whether the list's own area, while it has no rows, shows anything but
  // its background (read from the pixels it paints).
  virtual bool EmptyListShowsWords() = 0;
  virtual std::vector<HostMessage> Messages() = 0;
  virtual std::vector<HostPick> Picks() = 0;
  virtual const Editor& Logic() = 0;
};

struct HostScenario {
  std::string name;
  std::function<void(HostDriver&)> run;
};

// GoogleTest names a failing case by this.
void PrintTo(const HostScenario& scenario, std::ostream* out);

// Every scenario each host runs.
const std::vector<HostScenario>& HostScenarios();

// Asks about the unapplied edit once when selectSecond selects the second
// hardpoint, then shows it; for the ways of selecting only one host has.
void AsksOnceBeforeSelectingAnother(HostDriver& host, Reply reply,
                                    const std::function<void()>& selectSecond);

// Mesh files as the editor writes them.
struct MeshPoint {
  std::string name;  // UTF-8
  FileFloats floats;
};

// A hardpoint with the identity orientation at (x, y, z).
MeshPoint PointAt(const std::string& name, float x, float y, float z);
// FORM "DETA" { chunk "INFO", FORM "HARD" { one chunk per point } }.
std::string MeshBytes(const std::vector<MeshPoint>& points);

// Whole files, through the test support library.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
