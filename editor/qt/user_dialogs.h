// Message boxes and file picks, behind one seam so that tests can answer
// them from a script while everything else runs on the real widgets.
#pragma once

#include <QAbstractFileIconProvider>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

#include "editor/file_places.h"

class QWidget;

struct MessageRequest {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  // What Enter presses; NoButton: the first of Yes and Ok, as with the
  // platform's message box.
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// The button Enter presses in the box request asks for.
QMessageBox::StandardButton DefaultButtonOf(const MessageRequest& request);

struct FileRequest {
  using enum PickMode;
  PickMode mode = Open;
  QStringList nameFilters;
  QString folder;  // where the pick starts; empty: the working folder
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // Modal to owner; returns the button that closed the box.
  virtual QMessageBox::StandardButton Message(QWidget* owner, const MessageRequest& request) = 0;
  // Modal to owner; the chosen path, or nullopt when cancelled.
  virtual std::optional<QString> PickFile(QWidget* owner, const FileRequest& request) = 0;
};

// Icons and type names for the file picks, from a file's kind and name only.
// Qt's own provider guesses a type from a file's first bytes, and reading
// some files blocks for good (/proc/kmsg as root, a FIFO): the pick, and the
// unsaved work behind it, would hang.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  using QAbstractFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// The real ones: QMessageBox and QFileDialog.
class QtUserDialogs : public UserDialogs {
 public:
  QMessageBox::StandardButton Message(QWidget* owner, const MessageRequest& request) override;
  std::optional<QString> PickFile(QWidget* owner, const FileRequest& request) override;
};
