// The resources as built into the executable: dialog template 1001 control by
// control, the icon group and the manifest.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/control_ids.h"

namespace {

// One control as the test expects it. The tests compare each field for equality, and the style as
// one whole value, so an extra style bit in the resource fails just as a missing one does.
struct TemplateItem {
  int id;
  std::wstring cls;
  std::wstring text;
  int x, y, cx, cy;
  DWORD style;
};

// Reads a DLGTEMPLATEEX: header fields and every item, in template order.
class TemplateReader {
 public:
  // The reader borrows the bytes and keeps no length, so the caller must ask for the fields in
  // exactly the order the format stores them.
  explicit TemplateReader(const BYTE* data) : p(data) {}
  WORD Word() { return Take<WORD>(); }
  DWORD Dword() { return Take<DWORD>(); }
  short Short() { return Take<short>(); }
  std::wstring String() {
    std::wstring s;
    // Reads through the terminating zero as well, which leaves the position on the field that
    // follows. An empty string still consumes one word.
    for (WORD c; (c = Word()) != 0;) s.push_back(wchar_t(c));
    return s;
  }
  // A name or an ordinal (0xFFFF then a number); predefined classes by name.
  std::wstring NameOrOrdinal() {
    // Looks at the first word without moving past it, since for a name that word is already its
    // first character, or the terminator of an empty one.
    WORD first;
    std::memcpy(&first, p, 2);
    if (first != 0xFFFF) return String();
    Word();
    // The words 0xFFFF, 0x0081 give "Edit". An ordinal outside the three named here becomes its
    // decimal number, so 0x0085 gives "#133" and cannot match a class name by accident.
    switch (WORD ordinal = Word()) {
      case 0x80:
        return L"Button";
      case 0x81:
        return L"Edit";
      case 0x82:
        return L"Static";
      default:
        return L"#" + std::to_wstring(ordinal);
    }
  }
  // Items start on four-byte boundaries counted from the start of the template, so the padding
  // depends on base: at offset 30 it skips two bytes, at offset 32 none.
  void AlignDword(const BYTE* base) {
    while ((p - base) % 4) ++p;
  }
  const BYTE* Position() const { return p; }
  void Skip(size_t n) { p += n; }

 private:
  // Copies the bytes instead of casting the pointer, because a field need not lie at an address
  // aligned for its type, and then steps over what it copied.
  template <class T>
  T Take() {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
  }
  // The next unread byte, somewhere inside the resource.
  const BYTE* p;
};

// Works on its own copy, so the caller's string keeps its case.
std::wstring Upper(std::wstring s) {
  CharUpperBuffW(s.data(), DWORD(s.size()));
  return s;
}

// Takes the type before the name, the reverse of FindResourceW. Returns null and leaves size
// untouched when the executable has no such resource. The bytes belong to the loaded module and
// need no freeing.
const BYTE* Resource(LPCWSTR type, LPCWSTR name, DWORD* size = nullptr) {
  HRSRC found = FindResourceW(GetModuleHandleW(nullptr), name, type);
  if (!found) return nullptr;
  if (size) *size = SizeofResource(GetModuleHandleW(nullptr), found);
  return static_cast<const BYTE*>(LockResource(LoadResource(GetModuleHandleW(nullptr), found)));
}

// Style sets shared by the expected controls, each built on the child and visible bits.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;

// Each label right before the control it names.
const TemplateItem kExpected[] = {
    {IDOK, L"Button", L"Quit", 280, 155, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDC_LABEL_LIST, L"Static", L"Hardpoint List", 216, 8, 114, 8, kLabel},
    {IDC_HARDPOINT_LIST, L"SysListView32", L"", 216, 16, 114, 129,
     kChild | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOLABELWRAP |
         LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP},
    {IDC_LABEL_NAME, L"Static", L"Hardpoint Name", 30, 8, 109, 8, kLabel},
    {IDC_NAME, L"Edit", L"", 30, 16, 169, 14, kEdit},
    {IDC_LABEL_X, L"Static", L"X", 30, 38, 49, 8, kLabel},
    {IDC_X, L"Edit", L"", 30, 46, 49, 14, kEdit},
    {IDC_LABEL_Y, L"Static", L"Y", 90, 38, 49, 8, kLabel},
    {IDC_Y, L"Edit", L"", 90, 46, 49, 14, kEdit},
    {IDC_LABEL_Z, L"Static", L"Z", 150, 38, 49, 8, kLabel},
    {IDC_Z, L"Edit", L"", 150, 46, 49, 14, kEdit},
    {IDC_LABEL_YAW, L"Static", L"Yaw", 30, 68, 49, 8, kLabel},
    {IDC_YAW, L"Edit", L"", 30, 77, 49, 14, kEdit},
    {IDC_LABEL_PITCH, L"Static", L"Pitch", 90, 68, 49, 8, kLabel},
    {IDC_PITCH, L"Edit", L"", 90, 77, 49, 14, kEdit},
    {IDC_LABEL_ROLL, L"Static", L"Roll", 150, 68, 49, 8, kLabel},
    {IDC_ROLL, L"Edit", L"", 150, 77, 49, 14, kEdit},
    {IDC_LOAD, L"Button", L"Load", 30, 155, 50, 14, kButton},
    {IDC_SAVE, L"Button", L"Save", 90, 155, 50, 14, kButton},
    {IDC_UPDATE, L"Button", L"Update", 30, 106, 50, 14, kButton},
    {IDC_ADD, L"Button", L"Add", 90, 106, 50, 14, kButton},
    {IDC_DELETE, L"Button", L"Delete", 150, 106, 50, 14, kButton},
    {IDC_SAVE_AS, L"Button", L"Save As", 150, 155, 50, 14, kButton},
};

// Walks the template from front to back. Each read moves the reader on, so even a field of little
// interest has to be read, and one wrong length would shift all the checks after it.
TEST(DialogTemplate, MatchesTheLayoutControlByControl) {
  const BYTE* base = Resource(RT_DIALOG, MAKEINTRESOURCEW(IDD_MAINFRAME));
  ASSERT_NE(base, nullptr);
  TemplateReader r(base);
  EXPECT_EQ(r.Word(), 1);       // extended template
  EXPECT_EQ(r.Word(), 0xFFFF);  // signature
  EXPECT_EQ(r.Dword(), 0u);     // help id
  EXPECT_EQ(r.Dword(), 0u);     // extended styles
  EXPECT_EQ(r.Dword(),
            DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS));
  // Kept until the header and font have been read, when the items can be checked against it.
  const WORD count = r.Word();
  EXPECT_EQ(r.Short(), 0);
  EXPECT_EQ(r.Short(), 0);
  EXPECT_EQ(r.Short(), 361);
  EXPECT_EQ(r.Short(), 176);
  EXPECT_EQ(r.NameOrOrdinal(), L"");  // no menu
  EXPECT_EQ(r.NameOrOrdinal(), L"");  // no window class
  EXPECT_EQ(r.String(), L"Tevlo Hardpoint Editor");
  EXPECT_EQ(r.Word(), 8);    // points
  EXPECT_EQ(r.Word(), 400);  // weight
  // These are two single bytes, which the reader has no call for, so they are copied from its
  // position and skipped by hand.
  std::uint8_t italicAndCharset[2];
  std::memcpy(italicAndCharset, r.Position(), 2);
  r.Skip(2);
  EXPECT_EQ(italicAndCharset[0], 0);
  EXPECT_EQ(italicAndCharset[1], 1);
  EXPECT_EQ(r.String(), L"MS Shell Dlg");

  // Stops the test here on a mismatch, as the loop below would otherwise read past the last item.
  ASSERT_EQ(count, std::size(kExpected));
  for (const TemplateItem& want : kExpected) {
    // Adds the control's id to any failure in this pass, since the checks themselves are the same
    // for each item.
    SCOPED_TRACE(want.id);
    r.AlignDword(base);
    EXPECT_EQ(r.Dword(), 0u);  // help id
    EXPECT_EQ(r.Dword(), 0u);  // extended styles
    EXPECT_EQ(r.Dword(), want.style);
    EXPECT_EQ(r.Short(), want.x);
    EXPECT_EQ(r.Short(), want.y);
    EXPECT_EQ(r.Short(), want.cx);
    EXPECT_EQ(r.Short(), want.cy);
    EXPECT_EQ(int(r.Dword()), want.id);
    EXPECT_EQ(Upper(r.NameOrOrdinal()), Upper(want.cls));  // class names ignore case
    EXPECT_EQ(r.NameOrOrdinal(), want.text);
    // The length word is read first and then that many bytes are skipped; for a length of 0 the
    // reader stays right behind the word.
    r.Skip(r.Word());  // creation data
  }
}

// Reads the group directory, which is a header of three words followed by one 14-byte entry per
// image.
TEST(DialogTemplate, IconGroupHoldsOne32x32SixteenColourImage) {
  DWORD size = 0;
  const BYTE* group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_APPICON), &size);
  ASSERT_NE(group, nullptr);
  // Header and one entry, 20 bytes, must be there before anything is read from them.
  ASSERT_GE(size, 6u + 14u);
  WORD header[3];
  std::memcpy(header, group, sizeof header);
  EXPECT_EQ(header[1], 1);  // icons
  EXPECT_EQ(header[2], 1);  // one image
  const BYTE* entry = group + 6;
  EXPECT_EQ(entry[0], 32);  // width
  EXPECT_EQ(entry[1], 32);  // height
  EXPECT_EQ(entry[2], 16);  // colours
  WORD bitCount;
  // The bit depth sits behind four single bytes and the word for the planes, at offset 4 + 2 = 6.
  // Four bits per pixel agree with the 16 colours above.
  std::memcpy(&bitCount, entry + 6, 2);
  EXPECT_EQ(bitCount, 4);
  // The directory only describes the image; loading the icon shows that the image it refers to is
  // there too.
  EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APPICON)), nullptr);
}

TEST(DialogTemplate, ManifestRunsAsInvokerDpiAwareWithThemedControls) {
  DWORD size = 0;
  const BYTE* data = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), &size);
  ASSERT_NE(data, nullptr);
  // Built with the resource's size, because resource data does not end in a zero.
  std::string manifest(reinterpret_cast<const char*>(data), size);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware>true</dpiAware>"), std::string::npos);
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

}  // namespace
