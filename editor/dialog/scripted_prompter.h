// Test stand-in for message boxes and file picks: answers from a script,
// records what was asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialog/prompter.h"

struct ShownMessage {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT flags;
};

class ScriptedPrompter : public Prompter {
 public:
  // Queue the answer for the next message box (IDOK, IDYES, ...).
  void AnswerMessage(int answer) { messageAnswers.push_back(answer); }
  // Queue the next file pick's result; nullopt cancels it.
  void AnswerPick(std::optional<std::wstring> path) { pickAnswers.push_back(std::move(path)); }
  bool AllAnswered() const { return messageAnswers.empty() && pickAnswers.empty(); }

  int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                     UINT flags) override;
  std::optional<std::wstring> PickFile(const FilePickRequest& request) override;

  std::vector<ShownMessage> messages;
  std::vector<FilePickRequest> picks;
  int unscripted = 0;  // questions asked with no answer queued

 private:
  std::deque<int> messageAnswers;
  std::deque<std::optional<std::wstring>> pickAnswers;
};
