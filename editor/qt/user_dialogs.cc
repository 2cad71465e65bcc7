#include "editor/qt/user_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// By the name's suffix alone; never by content.
QMimeType TypeByName(const QFileInfo& info) {
  return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  const QIcon file = icon(File);
  if (!info.isFile()) return file;
  return QIcon::fromTheme(TypeByName(info).iconName(), file);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QObject::tr("Drive");
  if (info.isDir()) return QObject::tr("Folder");
  if (!info.isFile()) return QObject::tr("Unknown");
  const QMimeType mime = TypeByName(info);
  return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

QMessageBox::StandardButton DefaultButtonOf(const MessageRequest& request) {
  for (auto button : {request.defaultButton, QMessageBox::Yes, QMessageBox::Ok}) {
    if (button != QMessageBox::NoButton && request.buttons.testFlag(button)) return button;
  }
  return QMessageBox::NoButton;
}

QMessageBox::StandardButton QtUserDialogs::Message(QWidget* owner, const MessageRequest& request) {
  QMessageBox box(request.icon, request.caption, request.text, request.buttons, owner);
  // Names in messages come from files: never let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  if (const auto button = DefaultButtonOf(request); button != QMessageBox::NoButton)
    box.setDefaultButton(button);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> QtUserDialogs::PickFile(QWidget* owner, const FileRequest& request) {
  const bool save = request.mode == FileRequest::Save;
  // Declared first: the dialog's background file lookups use it until the
  // dialog is gone.
  NameOnlyIconProvider icons;
  QFileDialog dialog(owner, save ? QObject::tr("Save As") : QObject::tr("Open"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setIconProvider(&icons);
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
