/*
 * Answers dialogs from queues filled by the test: a call records its request and owner before it
 * looks for an answer, so the record holds even the request that found its queue empty.
 */
#include "editor/qt/scripted_dialogs.h"

#include <gtest/gtest.h>

QMessageBox::StandardButton ScriptedDialogs::Message(QWidget* owner,
                                                     const MessageRequest& request) {
  messages.push_back(request);
  owners.push_back(owner);
  // Runs before the queue is looked at, so the callback can still push the answer.
  if (onMessage) onMessage();
  if (answers.empty()) {
    ADD_FAILURE() << "unscripted message box: " << request.text.toStdString();
    // ADD_FAILURE does not end the test, so some button still has to be returned.
    return request.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
  }
  const QMessageBox::StandardButton answer = answers.front();
  answers.pop_front();
  EXPECT_TRUE(request.buttons.testFlag(answer)) << "scripted answer is not on the box";
  return answer;
}

std::optional<QString> ScriptedDialogs::PickFile(QWidget* owner, const FileRequest& request) {
  files.push_back(request);
  fileOwners.push_back(owner);
  if (picks.empty()) {
    ADD_FAILURE() << "unscripted file pick";
    return std::nullopt;
  }
  const QString pick = picks.front();
  picks.pop_front();
  if (pick.isEmpty()) return std::nullopt;
  return pick;
}
