// The platform's own message box and common item dialogs, answered by
// pressing their buttons from inside their modal loops.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/dialog/prompter.h"
#include "testing/scratch_dir.h"

namespace {

// The timer callback gets no context pointer, so the answer waits here for it.
std::function<bool(HWND)> pendingAnswer;  // true once it has answered
int answerTicks = 0;

// The enumeration stops at the first visible window of the dialog class; null while none is up
// yet.
HWND FindDialogOfThread() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (IsWindowVisible(w) && std::wstring(cls) == L"#32770") {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Answers the next modal window of this thread once it is up.
void AnswerWhenShown(std::function<bool(HWND)> answer) {
  // Call this before the question is asked, because ShowMessageBox and PickFile block until they
  // are answered. Their modal loop dispatches the thread's timer, and that is where the answer
  // runs.
  pendingAnswer = std::move(answer);
  answerTicks = 0;
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindDialogOfThread();
    // An answer that returns false is tried again 50 ms later. The timer ends once one returns
    // true, or on the 201st tick without success, after about ten seconds.
    if ((dialog && pendingAnswer(dialog)) || ++answerTicks > 200) KillTimer(nullptr, id);
  });
}

// Null while the dialog has no visible, enabled edit control yet; the caller then waits for the
// next tick.
HWND FindEdit(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (IsWindowVisible(w) && IsWindowEnabled(w) && std::wstring(cls) == L"Edit") {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

class SystemPrompterTest : public ::testing::Test {
 protected:
  // PickFile creates COM objects but leaves preparing COM to its caller.
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override { CoUninitialize(); }
  SystemPrompter prompter;
};

TEST_F(SystemPrompterTest, MessageBoxReturnsTheButtonPressed) {
  AnswerWhenShown([](HWND box) {
    wchar_t title[64] = {};
    GetWindowTextW(box, title, 64);
    EXPECT_STREQ(title, L"caption");
    // Posted, so the callback returns first and the box's own loop handles the press.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    return true;
  });
  EXPECT_EQ(
      prompter.ShowMessageBox(nullptr, L"Are you sure?", L"caption", MB_YESNO | MB_ICONQUESTION),
      IDNO);
}

// Enter in the box, where the keyboard is, presses its default button: the
// first, or the one the flags name.
TEST_F(SystemPrompterTest, EnterPressesTheDefaultButton) {
  const struct {
    UINT flags;
    int pressed;
  } cases[] = {{MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_OK, IDOK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    AnswerWhenShown([](HWND box) {
      HWND focus = GetFocus();
      // Until the focus is on one of the box's controls, a key would miss its buttons.
      if (!focus || !IsChild(box, focus)) return false;
      // The keys go through the queue because the box's loop turns Enter into a press of the
      // default button there; a sent message would bypass that.
      PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0);
      PostMessageW(focus, WM_KEYUP, VK_RETURN, 0);
      return true;
    });
    EXPECT_EQ(
        prompter.ShowMessageBox(nullptr, L"Overwrite it?", L"caption", c.flags | MB_ICONQUESTION),
        c.pressed);
  }
}

FilePickRequest IffPick(PickMode mode) {
  FilePickRequest request;
  request.mode = mode;
  request.filters = {{L"Iff file (*.iff)", L"*.iff"}};
  request.overwritePrompt = true;
  return request;
}

TEST_F(SystemPrompterTest, CancelledPickGivesNothing) {
  for (PickMode mode : {PickMode::Open, PickMode::Save}) {
    AnswerWhenShown([](HWND dialog) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return true;
    });
    EXPECT_EQ(prompter.PickFile(IffPick(mode)), std::nullopt) << int(mode);
  }
}

TEST_F(SystemPrompterTest, OpenPickGivesTheFullPathTyped) {
  const test_support::ScratchDir dir;
  // The blanks and the non-ASCII letter have to come back unchanged.
  const std::filesystem::path file = dir.Path() / L"pick ß test.iff";
  // The file must exist, since PickFile sets FOS_FILEMUSTEXIST when opening.
  test_support::WriteFile(file, "x");
  static std::wstring typed;
  typed = file.wstring();
  AnswerWhenShown([](HWND dialog) {
    HWND edit = FindEdit(dialog);
    if (!edit) return false;
    SetWindowTextW(edit, typed.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  });
  std::optional<std::wstring> picked = prompter.PickFile(IffPick(PickMode::Open));
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(std::filesystem::path(*picked), file);
}

}  // namespace
