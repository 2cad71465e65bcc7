// What a screen reader reads of the main window, through the system's
// accessibility interface: every control's name and role, the list's items.
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialog/dialog_test_support.h"
#include "editor/dialog/wide_text.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"

namespace {

std::wstring Upper(std::wstring s) {
  CharUpperBuffW(s.data(), DWORD(s.size()));
  return s;
}

// A control's accessible object and what it says of itself or of a child.
class Accessible {
 public:
  explicit Accessible(HWND window) {
    AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&object));
  }
  ~Accessible() {
    if (object) object->Release();
  }
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  explicit operator bool() const { return object != nullptr; }
  std::wstring Name(LONG child = CHILDID_SELF) const {
    BSTR name = nullptr;
    if (FAILED(object->get_accName(Child(child), &name)) || !name) return L"";
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
  }
  std::wstring Description() const {
    BSTR text = nullptr;
    if (FAILED(object->get_accDescription(Child(CHILDID_SELF), &text)) || !text) return L"";
    std::wstring said(text, SysStringLen(text));
    SysFreeString(text);
    return said;
  }
  LONG ChildCount() const {
    LONG count = -1;
    return SUCCEEDED(object->get_accChildCount(&count)) ? count : -1;
  }
  LONG State(LONG child) const {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(object->get_accState(Child(child), &state)) || state.vt != VT_I4) return 0;
    return state.lVal;
  }
  LONG Role(LONG child = CHILDID_SELF) const {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(object->get_accRole(Child(child), &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
  }

 private:
  static VARIANT Child(LONG child) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
  }
  IAccessible* object = nullptr;
};

using AccessibilityTest = ShipDialogTest;

// Each field by its label, the list as "Hardpoint List", the buttons by
// their text; the fields read as text, the list as a list. (Wine's
// accessibility layer gives buttons the plain client role, so their roles
// are not read.)
TEST_F(AccessibilityTest, EveryControlHasItsName) {
  constexpr LONG kAnyRole = -2;
  const struct {
    int id;
    const wchar_t* name;
    LONG role;
  } controls[] = {
      {IDC_QUIT, L"Quit", kAnyRole},
      {IDC_HARDPOINT_LIST, L"Hardpoint List", ROLE_SYSTEM_LIST},
      {IDC_NAME, L"Hardpoint Name", ROLE_SYSTEM_TEXT},
      {IDC_X, L"X", ROLE_SYSTEM_TEXT},
      {IDC_Y, L"Y", ROLE_SYSTEM_TEXT},
      {IDC_Z, L"Z", ROLE_SYSTEM_TEXT},
      {IDC_YAW, L"Yaw", ROLE_SYSTEM_TEXT},
      {IDC_PITCH, L"Pitch", ROLE_SYSTEM_TEXT},
      {IDC_ROLL, L"Roll", ROLE_SYSTEM_TEXT},
      {IDC_LOAD, L"Load", kAnyRole},
      {IDC_SAVE, L"Save", kAnyRole},
      {IDC_UPDATE, L"Update", kAnyRole},
      {IDC_ADD, L"Add", kAnyRole},
      {IDC_DELETE, L"Delete", kAnyRole},
      {IDC_SAVE_AS, L"Save As", kAnyRole},
  };
  Run([&] {
    LoadThroughButton(mesh);
    for (const auto& c : controls) {
      SCOPED_TRACE(c.id);
      const Accessible control(Control(c.id));
      ASSERT_TRUE(control);
      EXPECT_EQ(control.Name(), c.name);
      if (c.role != kAnyRole) {
        EXPECT_EQ(control.Role(), c.role);
      }
    }
  });
}

// Whatever the table of fields holds, the dialog shows: an edit control for
// each, read by the name of the label right before it, Tab going from one to
// the next in the table's order.
TEST_F(AccessibilityTest, EveryFieldOfTheTableIsANamedEditInTabOrder) {
  Run([&] {
    LoadThroughButton(mesh);  // the fields are disabled, and out of the tab order, until then
    for (std::size_t i = 0; i < kFieldIds.size(); ++i) {
      SCOPED_TRACE(kFieldIds[i]);
      HWND field = Control(kFieldIds[i]);
      ASSERT_NE(field, nullptr);
      wchar_t cls[32] = {};
      GetClassNameW(field, cls, 32);
      EXPECT_EQ(Upper(cls), L"EDIT");
      HWND label = GetWindow(field, GW_HWNDPREV);
      ASSERT_NE(label, nullptr);
      GetClassNameW(label, cls, 32);
      EXPECT_EQ(Upper(cls), L"STATIC");
      wchar_t text[64] = {};
      GetWindowTextW(label, text, 64);
      EXPECT_NE(text[0], L'\0');
      const Accessible control(field);
      ASSERT_TRUE(control);
      EXPECT_EQ(control.Name(), text);
      if (i + 1 < kFieldIds.size()) {
        EXPECT_EQ(GetNextDlgTabItem(Dialog(), field, FALSE), Control(kFieldIds[i + 1]));
      }
    }
  });
}

// The list's rows are its children, named by the hardpoints, the current
// one selected.
TEST_F(AccessibilityTest, TheListsRowsAreItsItems) {
  Run([&] {
    LoadThroughButton(mesh);
    ClickListItem(1);
    const Accessible list(Control(IDC_HARDPOINT_LIST));
    ASSERT_TRUE(list);
    EXPECT_EQ(list.ChildCount(), LONG(original.size()));
    for (LONG i = 0; i < LONG(original.size()); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(list.Name(i + 1), Wide(ToUtf16(original[i].name)));
      EXPECT_EQ(list.Role(i + 1), ROLE_SYSTEM_LISTITEM);
      EXPECT_EQ((list.State(i + 1) & STATE_SYSTEM_SELECTED) != 0, i == 1);
    }
  });
}

// The view is a picture named by its title that says what it shows; a new
// current hardpoint changes what it says, and is announced.
TEST_F(AccessibilityTest, TheViewIsAGraphicThatSaysWhatItShows) {
  static std::vector<HWND> described;
  described.clear();
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
      [](HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
        if (object == OBJID_CLIENT && child == CHILDID_SELF) described.push_back(window);
      },
      0, 0, WINEVENT_OUTOFCONTEXT);
  Run([&] {
    LoadThroughButton(mesh);
    Key(VK_F2);
    HWND view = frame.View().Hwnd();
    ASSERT_TRUE(view && IsWindowVisible(view));
    const Accessible graphic(view);
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic.Name(), L"Hardpoint view");
    EXPECT_EQ(graphic.Role(), ROLE_SYSTEM_GRAPHIC);
    for (int item : {2, 0}) {
      SCOPED_TRACE(item);
      described.clear();
      ClickListItem(item);
      Pump();
      const std::wstring said = graphic.Description();
      const std::wstring expected =
          L"Current hardpoint " + Wide(ToUtf16(original[item].name)) + L", at X ";
      EXPECT_EQ(said.substr(0, expected.size()), expected) << ToUtf8(Utf16(said));
      EXPECT_NE(std::find(described.begin(), described.end(), view), described.end());
    }
  });
  if (hook) UnhookWinEvent(hook);
}

}  // namespace
