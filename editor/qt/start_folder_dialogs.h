// File picks that start in the folder of the file being edited, else in the
// last folder picked in this run: a stand-in in front of the real dialogs.
#pragma once

#include <functional>
#include <string>

#include "editor/file_places.h"
#include "editor/qt/user_dialogs.h"

class StartFolderDialogs : public UserDialogs {
 public:
  StartFolderDialogs(UserDialogs& dialogs, std::function<std::u16string()> currentFile);

  QMessageBox::StandardButton Message(QWidget* owner, const MessageRequest& request) override;
  std::optional<QString> PickFile(QWidget* owner, const FileRequest& request) override;

 private:
  UserDialogs& dialogs;
  std::function<std::u16string()> currentFile;
  PickFolders folders;
};
