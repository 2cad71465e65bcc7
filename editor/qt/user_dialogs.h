// Message boxes and file picks, behind one seam so that tests can answer
// them from a script while everything else runs on the real widgets.
#pragma once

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
};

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

// The real ones: QMessageBox and QFileDialog.
class QtUserDialogs : public UserDialogs {
 public:
  QMessageBox::StandardButton Message(QWidget* owner, const MessageRequest& request) override;
  std::optional<QString> PickFile(QWidget* owner, const FileRequest& request) override;
};
