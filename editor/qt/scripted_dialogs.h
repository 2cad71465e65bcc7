// A scripted stand-in for message boxes and file picks: answers come from
// queues, every request is recorded, and an unscripted request fails the test.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "editor/qt/user_dialogs.h"

class ScriptedDialogs : public UserDialogs {
 public:
  QMessageBox::StandardButton Message(QWidget* owner, const MessageRequest& request) override;
  std::optional<QString> PickFile(QWidget* owner, const FileRequest& request) override;

  // Whether every scripted answer was used.
  bool Done() const { return answers.empty() && picks.empty(); }

  std::deque<QMessageBox::StandardButton> answers;
  std::deque<QString> picks;  // an empty path: cancelled
  std::vector<MessageRequest> messages;
  std::vector<FileRequest> files;
  std::vector<QWidget*> owners;      // of the messages, in order
  std::vector<QWidget*> fileOwners;  // of the file picks
  // Runs as each message box shows, to look at the window behind it.
  std::function<void()> onMessage;
};
