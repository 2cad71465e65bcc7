#include "editor/qt/user_dialogs.h"

#include <QFileDialog>

QMessageBox::StandardButton QtUserDialogs::Message(QWidget* owner, const MessageRequest& request) {
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, owner);
  // Names in messages come from files: never let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  // The first button is the default one, as with the platform's message box.
  for (auto button : {QMessageBox::Yes, QMessageBox::Ok}) {
    if (request.buttons.testFlag(button)) {
      box.setDefaultButton(button);
      break;
    }
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> QtUserDialogs::PickFile(QWidget* owner, const FileRequest& request) {
  const bool save = request.mode == FileRequest::Save;
  QFileDialog dialog(owner, save ? QObject::tr("Save As") : QObject::tr("Open"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(request.nameFilters);
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  // No default suffix and no initial name; the save pick asks before it
  // overwrites (Qt's default, left on).
  dialog.setDefaultSuffix(QString());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}
