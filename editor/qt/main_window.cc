/*
 * Builds a fixed-size dialog from a layout table and ties its widgets to an event sink. Clicks,
 * typing, list changes and activation go out through events, while the EditorView calls come in to
 * read or change the same widgets. Controls are found by id in one map that Build fills, and the
 * field and control calls ignore an id it lacks. The list's busy object is shared state: commands
 * and activation reports open a scope on it, and message boxes and file picks pause it. Until
 * SetEvents is called nothing is reported, and closing asks no one.
 */
#include "editor/qt/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "editor/qt/file_pick.h"
#include "editor/qt/list_widget.h"
#include "editor/qt/user_dialogs.h"
#include "editor/qt/window_events.h"

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The dialog font's base units, measured the way the Windows dialog manager
// measures them: the average width of the 52 letters, and the line height.
DialogUnits MeasureUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Dividing by 26 gives twice the average width, and adding 1 before halving rounds to the
  // nearest pixel. A total of 338 gives 13, then 14 / 2 = 7 for an average of 6.5; 312 gives 12,
  // then 13 / 2 = 6.
  return DialogUnits{(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace

MainWindow::MainWindow(UserDialogs& d) : QDialog(nullptr), dialogs(d) {
  // CustomizeWindowHint drops the default title bar buttons, so only the hints listed here count;
  // minimise and maximise stay away because they are not named.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(QStringLiteral(":/hardpoint-editor.xpm")));
  Build();
}

MainWindow::~MainWindow() = default;

QString MainWindow::AppName() {
  // completeBaseName cuts at the last dot only, so a file called a.b.exe gives a.b.
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Runs once, from the constructor. The units must be measured before anything is placed, since the
// window and each control are converted with them. Later code uses list without a null check, so
// the layout has to hold a List entry.
void MainWindow::Build() {
  const DialogLayout& layout = MainDialogLayout();
  setWindowTitle(QString::fromUtf8(layout.caption));
  units = MeasureUnits(font());
  setFixedSize(units.X(layout.width), units.Y(layout.height));

  QWidget* previous = nullptr;
  for (const ControlLayout& c : layout.controls) {
    QWidget* widget = nullptr;
    const QString text = c.text ? QString::fromUtf8(c.text) : QString();
    switch (c.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        const int id = c.id;
        // Quit goes through accept, and so through CanClose, instead of being reported as a
        // command.
        if (id == IDC_QUIT) {
          connect(button, &QPushButton::clicked, this, &MainWindow::accept);
        } else {
          connect(button, &QPushButton::clicked, this, [this, id] { RunCommand(id); });
        }
        widget = button;
        break;
      }
      case ControlKind::List:
        list = new ListWidget(this);
        list->SetNotify([this](int item, unsigned newState, unsigned oldState) {
          // events is read when the change happens, so a sink attached after construction still
          // gets the report.
          if (events) events->ListItemChanged(item, newState, oldState);
        });
        widget = list;
        break;
      case ControlKind::Edit: {
        auto* edit = new QLineEdit(this);
        const int id = c.id;
        connect(edit, &QLineEdit::textChanged, this, [this, edit, id] {
          // A field being written by SetFieldText is skipped here, because the write reports by
          // itself. The test is for this one edit, so another field changing during a write still
          // reports.
          if (edit != writing) ReportField(id);
        });
        edit->installEventFilter(this);
        widget = edit;
        break;
      }
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
      }
    }
    // Right and bottom edges are converted, not the size, so neighbouring
    // controls keep their gaps whatever the rounding.
    widget->setGeometry(units.X(c.x), units.Y(c.y), units.X(c.x + c.width) - units.X(c.x),
                        units.Y(c.y + c.height) - units.Y(c.y));
    // Labels stay out of the Tab chain. Each other control is linked behind the one before it, so
    // Tab follows the order of the layout's entries.
    if (c.kind != ControlKind::Label) {
      widget->setFocusPolicy(Qt::StrongFocus);
      if (previous) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
    // The name ends in the control's id, as in control1004. Ids have to be unique, or a later
    // widget would take the earlier one's place in the map.
    widget->setObjectName(QStringLiteral("control%1").arg(c.id));
    controls[c.id] = widget;
  }
}

void MainWindow::SetEvents(WindowEvents* e) { events = e; }

QWidget* MainWindow::Control(int id) const {
  auto it = controls.find(id);
  return it == controls.end() ? nullptr : it->second;
}

// Gives nullptr for an unknown id and also for a control that is not a line edit, so callers need
// one check for both.
QLineEdit* MainWindow::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

void MainWindow::FocusFirstControl() {
  for (const ControlLayout& c : MainDialogLayout().controls) {
    QWidget* widget = Control(c.id);
    if (c.kind != ControlKind::Label && widget->isEnabled()) {
      // The Tab reason makes a line edit select its whole text; FocusControl uses another reason,
      // which leaves the selection alone.
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void MainWindow::RunCommand(int id) {
  // The scope lasts until Command returns, so it covers the command's list changes and boxes.
  // ReportActivation asks the same busy object whether a handler is running.
  BusyCursor::Scope handler(list->Busy());
  if (events) events->Command(id);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window watches its edit fields only.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    // Qt offers a key to the focused widget as ShortcutOverride first and sends KeyPress if no
    // shortcut took it. Both have to be kept from the line edit, or it would claim Undo and Redo
    // for its own history.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      return FilterEditKey(*static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu:
      ShowEditMenu(*edit, static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    default:
      return false;
  }
}

bool MainWindow::FilterEditKey(QKeyEvent& key) {
  // Zero means neither key, and the event then goes on to the line edit untouched.
  const int command = key.matches(QKeySequence::Undo)   ? IDM_UNDO
                      : key.matches(QKeySequence::Redo) ? IDM_REDO
                                                        : 0;
  if (!command) return false;
  // Not taken as the line edit's own: the window's shortcut runs it, and a
  // key that is no shortcut of the window arrives as a press and runs here.
  if (key.type() == QEvent::KeyPress) RunCommand(command);
  return true;
}

void MainWindow::ShowEditMenu(QLineEdit& edit, const QPoint& globalAt) {
  // The line edit's own menu less Undo and Redo, whose entries its standard
  // menu gives no way to pick out: the rest, named as Qt names them.
  auto* menu = new QMenu(&edit);
  // popup returns at once, so the menu lives on the heap and deletes itself when closed. Being a
  // child of the edit, it cannot outlive the reference its entries hold.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool editable = !edit.isReadOnly();
  const bool selected = edit.hasSelectedText();
  const auto add = [menu](const char* text, QKeySequence::StandardKey key, bool on, auto run) {
    const QString keyText = QKeySequence(key).toString(QKeySequence::NativeText);
    QString label = QCoreApplication::translate("QLineEdit", text);
    // Text behind a tab shows in the shortcut column without binding the key. UnknownKey has no
    // text, so Delete gets no tab.
    if (!keyText.isEmpty()) label += QLatin1Char('\t') + keyText;
    QAction* action = menu->addAction(label);
    action->setEnabled(on);
    QObject::connect(action, &QAction::triggered, menu, run);
  };
  // What is enabled is settled once, as the menu opens. A read-only field still offers Copy and
  // Select All.
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  add("Cu&t", QKeySequence::Cut, editable && selected, [&edit] { edit.cut(); });
  add("&Copy", QKeySequence::Copy, selected, [&edit] { edit.copy(); });
  add("&Paste", QKeySequence::Paste, editable && clip && clip->hasText(),
      [&edit] { edit.paste(); });
  add("Delete", QKeySequence::UnknownKey, editable && selected, [&edit] { edit.del(); });
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, !edit.text().isEmpty(), [&edit] { edit.selectAll(); });
  menu->popup(globalAt);
}

void MainWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (!isActiveWindow()) {
    // Some platforms hand the activation to a menu as well as to a box.
    const QWidget* modal = QApplication::activeModalWidget();
    // Where the activation went can only be seen now, not when it comes back, so it is noted for
    // the return.
    leftForOwnWindow = QApplication::activePopupWidget() || (modal && modal != this) ||
                       OwnsWindow(QApplication::activeWindow());
    return;
  }
  // Back from a box, pick or menu of its own: the user never left.
  if (std::exchange(leftForOwnWindow, false) || activationQueued) return;
  activationQueued = true;
  QMetaObject::invokeMethod(
      this, [this] { ReportActivation(); }, Qt::QueuedConnection);
}

// Climbs from window through its parents. The window itself does not count as its own, and a null
// window, as when another program is active, gives false.
bool MainWindow::OwnsWindow(const QWidget* window) const {
  for (const QWidget* w = window; w; w = w->parentWidget()) {
    if (w == this) return w != window;
  }
  return false;
}

void MainWindow::ReportActivation() {
  // Cleared before the checks, so a report dropped here does not block the next one. The state is
  // looked at again because a box may have opened since the call was queued.
  activationQueued = false;
  const QWidget* modal = QApplication::activeModalWidget();
  if (!isActiveWindow() || list->Busy().InHandler() || (modal && modal != this) ||
      QApplication::activePopupWidget()) {
    return;
  }
  BusyCursor::Scope handler(list->Busy());
  if (events) events->Activated();
}

void MainWindow::ReportField(int id) {
  if (events) events->FieldChanged(id);
}

void MainWindow::SetFieldText(int id, const std::u16string& text) {
  QLineEdit* edit = Edit(id);
  if (!edit) return;
  // Keeping the previous mark lets one write nest in another. It is put back before ReportField,
  // so the sink may write fields from inside the report.
  QLineEdit* const outer = writing;
  writing = edit;
  edit->setText(Q(text));
  // A replaced text starts at its beginning, so a long name shows its start.
  edit->setCursorPosition(0);
  writing = outer;
  // Qt stays silent when the text is unchanged; the editor expects one
  // report per write either way.
  ReportField(id);
}

std::u16string MainWindow::GetFieldText(int id) {
  QLineEdit* edit = Edit(id);
  return edit ? edit->text().toStdU16String() : std::u16string();
}

void MainWindow::EnableControl(int id, bool on) {
  if (QWidget* widget = Control(id)) widget->setEnabled(on);
}

FieldSelection MainWindow::GetFieldSelection(int id) {
  QLineEdit* edit = Edit(id);
  if (!edit) return {};
  // Qt gives -1 as the start when nothing is selected, so the caret then serves as both ends. A
  // selection made backwards still reads with the smaller position first.
  if (edit->hasSelectedText()) return {edit->selectionStart(), edit->selectionEnd()};
  return {edit->cursorPosition(), edit->cursorPosition()};
}

void MainWindow::SetFieldSelection(int id, int start, int end) {
  QLineEdit* edit = Edit(id);
  if (!edit) return;
  const int length = static_cast<int>(edit->text().size());
  // In a text of five letters, 0 and 65535 become 0 and 5, and 9 and 9 put the caret at 5. A
  // backward range such as 3 to 1 becomes setSelection(3, -2), with the caret at 1.
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  // The caret goes to end, as with the platform's edit control.
  if (start == end) {
    edit->setCursorPosition(end);
  } else {
    edit->setSelection(start, end - start);
  }
}

// A line edit keeps its caret in view by itself whenever the caret moves.
void MainWindow::ScrollFieldCaret(int id) {
  if (QLineEdit* edit = Edit(id)) edit->update();
}

void MainWindow::FocusControl(int id) {
  if (QWidget* widget = Control(id)) widget->setFocus(Qt::OtherFocusReason);
}

int MainWindow::FocusedControl() {
  // The window remembers its focus widget while another window is active, so this also answers
  // behind an open box.
  const QWidget* focused = focusWidget();
  for (const auto& [id, widget] : controls) {
    if (widget == focused) return id;
  }
  return 0;
}

int MainWindow::ListItemCount() { return list->Count(); }
void MainWindow::ListDeleteItem(int i) { list->DeleteItem(i); }
void MainWindow::ListInsertItem(int i, const std::u16string& text) { list->InsertItem(i, text); }
void MainWindow::ListSelectItem(int i, bool focused) { list->SelectItem(i, focused); }
void MainWindow::ListEnsureVisible(int i) { list->EnsureVisible(i); }
void MainWindow::ListFocusItem(int i) { list->FocusItem(i); }
int MainWindow::ListGetSelectionMark() { return list->SelectionMark(); }
void MainWindow::ListSetSelectionMark(int i) { list->SetSelectionMark(i); }

void MainWindow::SetTitle(const std::u16string& text) { setWindowTitle(Q(text)); }
void MainWindow::ShowListHint(bool on) { list->SetEmptyHint(on ? Q(kListHint) : QString()); }

QMessageBox::StandardButton MainWindow::Message(const std::u16string& text, BoxIcon icon,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton byDefault) {
  list->Busy().Pause();
  QMessageBox::Icon qtIcon = QMessageBox::Question;
  if (icon == BoxIcon::Error) qtIcon = QMessageBox::Critical;
  if (icon == BoxIcon::Warning) qtIcon = QMessageBox::Warning;
  return dialogs.Message(this, {AppName(), Q(text), qtIcon, buttons, byDefault});
}

bool MainWindow::AskYesNo(const std::u16string& text) {
  return Message(text, kQuestionIcon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MainWindow::AskYesNoDefaultNo(const std::u16string& text) {
  // Passing No as the default makes Enter answer No. Here and in AskYesNo, an answer other than
  // Yes counts as no.
  return Message(text, kQuestionIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

Answer MainWindow::AskYesNoCancel(const std::u16string& text) {
  switch (Message(text, kQuestionIcon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void MainWindow::ShowError(const std::u16string& text) {
  Message(text, kErrorIcon, QMessageBox::Ok);
}

void MainWindow::ShowNotice(const std::u16string& text) {
  Message(text, kNoticeIcon, QMessageBox::Ok);
}

std::optional<FilePick> MainWindow::Pick(PickMode mode, const std::u16string& filter) {
  list->Busy().Pause();
  FileRequest request;
  request.mode = mode;
  request.nameFilters = QtNameFilters(filter);
  const auto path = dialogs.PickFile(this, request);
  // No value and an empty path are both taken as a cancelled pick.
  if (!path || path->isEmpty()) return std::nullopt;
  return FilePickFor(*path);
}

std::optional<FilePick> MainWindow::PickOpenFile(const std::u16string& filter) {
  return Pick(PickMode::Open, filter);
}

std::optional<FilePick> MainWindow::PickSaveFile(const std::u16string& filter) {
  return Pick(PickMode::Save, filter);
}

// Quit, Enter (Quit is the default button), Esc and the close box all end
// here: none closes over unsaved work without asking.
void MainWindow::accept() {
  if (!events || events->CanClose()) QDialog::accept();
}

void MainWindow::reject() {
  // If CanClose refuses, the base class is not called and the window stays open.
  if (!events || events->CanClose()) QDialog::reject();
}
