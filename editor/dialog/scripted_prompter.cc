/*
 * Notes each question before answering it from the front of its queue; with the queue empty it
 * counts the question and declines.
 */
#include "editor/dialog/scripted_prompter.h"

int ScriptedPrompter::ShowMessageBox(HWND owner, const std::wstring& text,
                                     const std::wstring& caption, UINT flags) {
  messages.push_back({owner, text, caption, flags});
  if (messageAnswers.empty()) {
    ++unscripted;
    // Only the button bits count: MB_OK | MB_ICONERROR gives IDOK, MB_YESNO gives IDCANCEL.
    return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
  }
  int answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

std::optional<std::wstring> ScriptedPrompter::PickFile(const FilePickRequest& request) {
  picks.push_back(request);
  if (pickAnswers.empty()) {
    ++unscripted;
    return std::nullopt;
  }
  std::optional<std::wstring> answer = pickAnswers.front();
  pickAnswers.pop_front();
  return answer;
}
