/*
 * Passes messages straight on to the wrapped dialogs, and gives a file pick without a folder one
 * to start in. A picked path goes back into folders, which is asked again at the next such pick.
 */
#include "editor/qt/start_folder_dialogs.h"

#include <QDir>

StartFolderDialogs::StartFolderDialogs(UserDialogs& d, std::function<std::u16string()> file)
    : dialogs(d), currentFile(std::move(file)) {}

QMessageBox::StandardButton StartFolderDialogs::Message(QWidget* owner,
                                                        const MessageRequest& request) {
  return dialogs.Message(owner, request);
}

std::optional<QString> StartFolderDialogs::PickFile(QWidget* owner, const FileRequest& request) {
  FileRequest started = request;
  if (started.folder.isEmpty()) {
    const std::filesystem::path folder = folders.StartFolder(currentFile ? currentFile() : u"");
    started.folder = QString::fromStdU16String(folder.u16string());
  }
  std::optional<QString> path = dialogs.PickFile(owner, started);
  // Qt's paths use forward slashes; folders gets the platform's own. A cancelled pick changes
  // nothing.
  if (path) folders.Picked(QDir::toNativeSeparators(*path).toStdU16String());
  return path;
}
