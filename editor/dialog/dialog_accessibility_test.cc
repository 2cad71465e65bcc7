// What a screen reader reads of the main window, through the system's
// accessibility interface: every control's name and role, the list's items.
#include <windows.h>

#include <oleacc.h>

#include <string>

#include "editor/dialog/dialog_test_support.h"

namespace {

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
// their text; the fields read as text. (Wine's accessibility layer gives
// buttons and lists the plain client role, so their roles are not read.)
TEST_F(AccessibilityTest, EveryControlHasItsName) {
  constexpr LONG kAnyRole = -2;
  const struct {
    int id;
    const wchar_t* name;
    LONG role;
  } controls[] = {
      {IDC_QUIT, L"Quit", kAnyRole},
      {IDC_HARDPOINT_LIST, L"Hardpoint List", kAnyRole},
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

}  // namespace
