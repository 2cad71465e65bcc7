#include "editor/dialog/hardpoint_view_window.h"

#include <windowsx.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "editor/dialog/accessible_window.h"
#include "editor/commands.h"
#include "editor/dialog/file_dialog.h"
#include "editor/dialog/wide_text.h"
#include "hardpoints/utf.h"
#include "model/model_loader.h"
#include "editor/editor.h"
#include "editor/view_placement.h"

namespace {

const wchar_t kClassName[] = L"TevloHardpointView";
const wchar_t kTitle[] = L"Hardpoint view";

// The key filter of the dialog's modal loop has no user data: the thread's
// one view window.
thread_local HardpointViewWindow* keyFilterOwner = nullptr;

// Where a mouse message happened.
// A mouse position in the view's own pixels, of which the screen has scale
// to each of them.
ViewPoint At(LPARAM lParam, double scale) {
  return {double(GET_X_LPARAM(lParam)) / scale, double(GET_Y_LPARAM(lParam)) / scale};
}

// The keys held with a mouse message: Shift from the message itself; Alt is
// not in it, so from the key state as of this message.
ViewModifiers KeysOf(WPARAM wParam) {
  return {(wParam & MK_SHIFT) != 0, GetKeyState(VK_MENU) < 0, (wParam & MK_CONTROL) != 0};
}

// Each mesh's reference model, per user: values under one key of the
// user's registry, named by ModelSettingKey.
const wchar_t kModelsKey[] = L"Software\\Tevlo\\hardpoint-editor\\ReferenceModels";

ModelStore RegistryStore() {
  return {[](const std::string& name) -> std::optional<std::string> {
            const std::wstring value = Wide(ToUtf16(name));
            wchar_t text[4096];
            DWORD size = sizeof text;
            if (RegGetValueW(HKEY_CURRENT_USER, kModelsKey, value.c_str(), RRF_RT_REG_SZ, nullptr,
                             text, &size) != ERROR_SUCCESS)
              return std::nullopt;
            return ToUtf8(std::u16string(text, text + wcsnlen(text, std::size(text))));
          },
          [](const std::string& name, const std::string& text) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, kModelsKey, 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &key, nullptr) != ERROR_SUCCESS)
              return;
            const std::wstring value = Wide(ToUtf16(name));
            if (text.empty()) {
              RegDeleteValueW(key, value.c_str());
            } else {
              const std::wstring data = Wide(ToUtf16(text));
              RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             DWORD((data.size() + 1) * sizeof(wchar_t)));
            }
            RegCloseKey(key);
          }};
}

// "3D models (*.glb *.gltf)" as the pick's filter: "3D models (...)|*.glb;*.gltf||".
std::wstring ModelPickFilter() {
  const std::string name = ModelFileFilterText();
  const std::size_t open = name.find('('), close = name.rfind(')');
  std::string patterns = open != std::string::npos && close > open
                             ? name.substr(open + 1, close - open - 1)
                             : std::string("*.*");
  for (char& c : patterns)
    if (c == ' ') c = ';';
  return Wide(ToUtf16(name + "|" + patterns + "||"));
}

COLORREF Colour(Ink ink) {
  const Rgb c = InkColour(ink);
  return RGB(c.r, c.g, c.b);
}

void RegisterViewClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;  // replaced per window once it exists
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

GdiViewCanvas::GdiViewCanvas(HDC target, HFONT plain, HFONT heavy)
    : dc(target), font(plain), bold(heavy) {
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  SetTextColor(dc, Colour(Ink::Text));
}

GdiViewCanvas::~GdiViewCanvas() {
  for (auto& [key, pen] : pens) DeleteObject(pen);
  for (auto& [key, brush] : brushes) DeleteObject(brush);
}

void GdiViewCanvas::BeginPane(Pane, const ViewRect& a) {
  saved = SaveDC(dc);
  const RECT r{int(a.x), int(a.y), int(a.x + a.width), int(a.y + a.height)};
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  FillRect(dc, &r, Brush(Ink::Background));
}

void GdiViewCanvas::EndPane() { RestoreDC(dc, saved); }

void GdiViewCanvas::Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) {
  SelectObject(dc, Pen(ink, dashed));
  MoveToEx(dc, int(from.x), int(from.y), nullptr);
  LineTo(dc, int(to.x), int(to.y));
}

void GdiViewCanvas::Marker(ViewPoint at, int, MarkerKind kind) {
  const int r = int(HardpointView::kMarkerRadius) + (kind == MarkerKind::Plain ? 0 : 1);
  if (kind == MarkerKind::Ghost) {
    SelectObject(dc, Pen(Ink::Current, true));
    SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  } else if (kind == MarkerKind::Hidden) {
    SelectObject(dc, Pen(Ink::Frame, false));
    SelectObject(dc, Brush(Ink::Hidden));
  } else {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, Brush(kind == MarkerKind::Current ? Ink::Current : Ink::Marker));
  }
  Ellipse(dc, int(at.x) - r, int(at.y) - r, int(at.x) + r + 1, int(at.y) + r + 1);
}

void GdiViewCanvas::Image(ViewPoint corner, const ViewImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  // A top-down DIB of premultiplied BGRA, as AlphaBlend takes it.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return;
  auto* out = static_cast<std::uint8_t*>(bits);
  const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = &image.rgba[i * 4];
    const unsigned alpha = in[3];
    out[i * 4] = std::uint8_t(in[2] * alpha / 255);
    out[i * 4 + 1] = std::uint8_t(in[1] * alpha / 255);
    out[i * 4 + 2] = std::uint8_t(in[0] * alpha / 255);
    out[i * 4 + 3] = std::uint8_t(alpha);
  }
  HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, int(corner.x), int(corner.y), image.width, image.height, memory, 0, 0,
             image.width, image.height, blend);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

void GdiViewCanvas::Plate(const ViewRect& a) {
  const RECT r{int(std::floor(a.x)), int(std::floor(a.y)), int(std::ceil(a.x + a.width)),
               int(std::ceil(a.y + a.height))};
  FillRect(dc, &r, Brush(Ink::Background));
}

void GdiViewCanvas::Label(ViewPoint at, const std::u16string& text, bool current) {
  SelectObject(dc, current ? bold : font);
  const std::wstring wide = Wide(text);
  const int x = int(at.x), y = int(at.y), length = int(wide.size());
  if (current) {
    // Over a halo of the background, the text drawn a pixel off every way
    // first: the current name stays readable where it crosses axes and
    // other markers.
    SetTextColor(dc, Colour(Ink::Background));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) TextOutW(dc, x + dx, y + dy, wide.c_str(), length);
    SetTextColor(dc, Colour(Ink::Text));
  }
  TextOutW(dc, x, y, wide.c_str(), length);
}

void GdiViewCanvas::Caption(ViewPoint at, const std::string& text) {
  SelectObject(dc, bold);
  const std::wstring wide = Wide(ToUtf16(text));  // UTF-8: a model's words hold a ×
  TextOutW(dc, int(at.x), int(at.y), wide.c_str(), int(wide.size()));
}

double GdiViewCanvas::TextWidth(std::u16string_view text, bool heavy) {
  const HGDIOBJ old = SelectObject(dc, heavy ? bold : font);
  const std::wstring wide = Wide(std::u16string(text));
  SIZE size{};
  const bool measured = GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
  SelectObject(dc, old);
  return measured ? double(size.cx) : ViewCanvas::TextWidth(text, heavy);
}

HPEN GdiViewCanvas::Pen(Ink ink, bool dashed) {
  HPEN& pen = pens[{int(ink), dashed}];
  if (!pen)
    pen = CreatePen(dashed ? PS_DOT : PS_SOLID, dashed || ink == Ink::Grid ? 1 : 2, Colour(ink));
  return pen;
}

HBRUSH GdiViewCanvas::Brush(Ink ink) {
  HBRUSH& brush = brushes[int(ink)];
  if (!brush) brush = CreateSolidBrush(Colour(ink));
  return brush;
}

HardpointViewWindow::HardpointViewWindow()
    : reference(control, LoadReferenceModel, RegistryStore()) {}

HardpointViewWindow::~HardpointViewWindow() { Detach(); }

void HardpointViewWindow::FollowMesh() {
  if (editor) Notice(reference.Follow(editor->FilePath()));
}

void HardpointViewWindow::OpenModelWith(const std::filesystem::path& path,
                                        const ModelPlacement& placement) {
  FollowMesh();
  reference.SetPlacement(placement);
  Notice(reference.Open(path));
  if (reference.Shown() && !Shown()) SetShown(true);
  Repaint();
}

void HardpointViewWindow::RunModelCommand(int id) {
  FollowMesh();
  if (id != IDM_REFERENCE_MODEL) {
    Notice(reference.Run(id));
  } else {
    FileDialog pick(PickMode::Open, ModelPickFilter());
    if (pick.DoModal() != IDOK) return;
    Notice(reference.Open(std::filesystem::path(pick.PathName())));
    if (reference.Shown() && !Shown()) SetShown(true);
  }
  Repaint();
}

void HardpointViewWindow::Notice(const std::string& text) {
  if (!text.empty() && noticeHandler) noticeHandler(ToUtf16(text));
}

void HardpointViewWindow::Attach(HWND d, Editor& e) {
  Detach();
  dialog = d;
  editor = &e;
  control.Follow(editor);
  RegisterViewClass();
  // At a higher DPI the view is drawn as at 96 and scaled up whole, so its
  // text keeps its room among the strokes.
  if (HDC screen = GetDC(dialog)) {
    scale = std::max(1.0, GetDeviceCaps(screen, LOGPIXELSX) / 96.0);
    ReleaseDC(dialog, screen);
  }
  // Beside the dialog, as tall as it, owned by it so it stays above it.
  RECT frame{};
  GetWindowRect(dialog, &frame);
  const int height = frame.bottom - frame.top;
  hwnd =
      CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, kTitle,
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, frame.right, frame.top,
                      height * 7 / 4, height, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return;
  wantedWidth = height * 7 / 4;
  wantedHeight = height;
  PlaceBesideDialog();
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  // A picture to a screen reader, named by its title, saying what it shows.
  AccessibleFacts facts;
  facts.role = ROLE_SYSTEM_GRAPHIC;
  facts.description = [this] { return Wide(control.Description()); };
  MakeAccessible(hwnd, std::move(facts));
  RECT client{};
  GetClientRect(hwnd, &client);
  control.Layout(client.right / scale, client.bottom / scale);

  // The reference model's entries before the list's, which stay last; at
  // the end when the dialog added none.
  if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
    const MenuEntry& first = kListMenu[0];
    const bool before = GetMenuState(menu, UINT(first.id), MF_BYCOMMAND) != UINT(-1);
    auto add = [&](UINT flags, UINT id, const wchar_t* text) {
      if (before) {
        InsertMenuW(menu, UINT(first.id), MF_BYCOMMAND | flags, id, text);
      } else {
        AppendMenuW(menu, flags, id, text);
      }
    };
    if (!before) add(MF_SEPARATOR, 0, nullptr);
    for (const ModelMenuEntry& entry : kModelMenu) {
      if (!entry.id) {
        add(MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::string text = entry.text;
      if (const std::string key = MenuKeyText(entry.id); !key.empty()) text += "\t" + key;
      add(MF_STRING, UINT(entry.id), Wide(ToUtf16(text)).c_str());
    }
    if (before) add(MF_SEPARATOR, 0, nullptr);
  }
  SetWindowSubclass(dialog, DialogProc, 1, reinterpret_cast<DWORD_PTR>(this));
  keyFilterOwner = this;
  keyHook = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
}

void HardpointViewWindow::Detach() {
  if (keyHook) UnhookWindowsHookEx(keyHook);
  keyHook = nullptr;
  if (keyFilterOwner == this) keyFilterOwner = nullptr;
  if (dialog) RemoveWindowSubclass(dialog, DialogProc, 1);
  if (hwnd) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  hwnd = nullptr;
  dialog = nullptr;
  editor = nullptr;
  control.Follow(nullptr);
  control.Release();
}

void HardpointViewWindow::SetShown(bool on) {
  if (!hwnd) return;
  if (on && !IsWindowVisible(hwnd)) {
    // Placed beside the dialog wherever it is now.
    PlaceBesideDialog();
  }
  // The dialog keeps the focus: typing goes on where it was.
  ShowWindow(hwnd, on ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (HMENU menu = GetSystemMenu(dialog, FALSE))
    CheckMenuItem(menu, kMenuCommand, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  Repaint();
}

void HardpointViewWindow::PlaceBesideDialog() {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  // The work area of the dialog's monitor, else the whole desktop.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  ScreenRect work{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                  y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor))
    work = {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
  const ScreenRect placed =
      PlaceBeside({frame.left, frame.top, frame.right, frame.bottom}, work, wantedWidth, wantedHeight);
  placedWidth = placed.Width();
  placedHeight = placed.Height();
  SetWindowPos(hwnd, nullptr, placed.left, placed.top, placedWidth, placedHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

const HardpointView& HardpointViewWindow::Model() { return control.Model(); }

void HardpointViewWindow::Repaint() {
  if (!Shown()) return;
  InvalidateRect(hwnd, nullptr, FALSE);
  // A new current hardpoint, or anything else the view says, is told.
  std::u16string said = control.Description();
  if (said == described) return;
  described = std::move(said);
  NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void HardpointViewWindow::Paint() {
  PAINTSTRUCT ps;
  HDC target = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  // Drawn off screen, then copied: no flicker while typing.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH frame = CreateSolidBrush(Colour(Ink::Frame));
  FillRect(dc, &client, frame);
  DeleteObject(frame);

  HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (!dialogFont) dialogFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The dialog's font as it is at 96 DPI; the transform scales it back.
  LOGFONTW plainFont{};
  GetObjectW(dialogFont, sizeof plainFont, &plainFont);
  plainFont.lfHeight = LONG(std::lround(plainFont.lfHeight / scale));
  plainFont.lfWidth = LONG(std::lround(plainFont.lfWidth / scale));
  LOGFONTW boldFont = plainFont;
  boldFont.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&plainFont);
  HFONT bold = CreateFontIndirectW(&boldFont);
  if (scale != 1) {
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM scaled{FLOAT(scale), 0, 0, FLOAT(scale), 0, 0};
    SetWorldTransform(dc, &scaled);
  }
  HGDIOBJ oldFont = SelectObject(dc, font);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  {
    GdiViewCanvas canvas(dc, font, bold);
    control.Paint(canvas);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
  }
  DeleteObject(bold);
  DeleteObject(font);
  if (scale != 1) ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);  // the copy is pixel for pixel
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(hwnd, &ps);
}

void HardpointViewWindow::Respond(const ViewResponse& response) {
  // A drag's end before a pick: the fields it moved are still the current one's.
  if (response.move) {
    if (moveHandler) {
      moveHandler(*response.move);
    } else if (editor) {
      editor->OnViewMove(*response.move);
    }
  }
  if (response.picked >= 0) {
    if (pickHandler) {
      pickHandler(response.picked);
    } else if (editor) {
      editor->OnViewPick(response.picked);
    }
  }
  // Back to the list, where the pick left the selection (unless a message
  // box still holds the dialog).
  HWND list = response.keyboardToList && dialog ? GetDlgItem(dialog, IDC_HARDPOINT_LIST) : nullptr;
  if (list && IsWindowEnabled(dialog)) {
    SetActiveWindow(dialog);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
  } else if (response.keyboardBack && dialog && IsWindowEnabled(dialog)) {
    // The dialog's keys (Ctrl+S, Ctrl+Z, Esc) work again, where its focus was.
    SetActiveWindow(dialog);
  }
  // A drag holds the pointer until it ends, wherever the pointer goes; Esc
  // reaches a move through KeyFilter or this window's own keys.
  if (response.orbitStarted || response.moveStarted) SetCapture(hwnd);
  if ((response.orbitEnded || response.moveEnded) && GetCapture() == hwnd) ReleaseCapture();
  // F2 here can only hide the view: the dialog takes the keyboard back.
  if (response.toggleShown) {
    SetShown(false);
    SetActiveWindow(dialog);
  }
  if (response.repaint) Repaint();
}

LRESULT CALLBACK HardpointViewWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  auto* self = reinterpret_cast<HardpointViewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT HardpointViewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // Paint covers everything
    case WM_SIZE:
      control.Layout(LOWORD(lParam) / scale, HIWORD(lParam) / scale);
      Repaint();
      return 0;
    case WM_EXITSIZEMOVE: {
      // A size the user gave it is the one to come back to; a move alone
      // keeps the one wanted before.
      RECT own{};
      GetWindowRect(hwnd, &own);
      if (own.right - own.left != placedWidth || own.bottom - own.top != placedHeight) {
        wantedWidth = placedWidth = own.right - own.left;
        wantedHeight = placedHeight = own.bottom - own.top;
      }
      return 0;
    }
    case WM_CLOSE:
      SetShown(false);
      return 0;
    case WM_LBUTTONDOWN:
      // Not while the dialog waits for an answer in a message box.
      if (IsWindowEnabled(dialog)) Respond(control.Press(At(lParam, scale), KeysOf(wParam)));
      return 0;
    case WM_MOUSEMOVE:
      Respond(control.Drag(At(lParam, scale), KeysOf(wParam)));
      return 0;
    case WM_LBUTTONUP:
      Respond(control.Release());
      return 0;
    case WM_CAPTURECHANGED: {
      // Taken by another window (a message box, a switch away): the drag
      // ends where it is, as a release ends it. The pointer is gone already.
      if (reinterpret_cast<HWND>(lParam) == hwnd) return 0;
      ViewResponse response = control.Release();
      response.orbitEnded = response.moveEnded = false;
      Respond(response);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch of an ordinary wheel is WHEEL_DELTA.
      Respond(control.Wheel(double(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA));
      return 0;
    case WM_KEYDOWN: {
      const ViewResponse response = control.Key(wParam == VK_HOME     ? ViewKey::Home
                                                : wParam == VK_F2     ? ViewKey::F2
                                                : wParam == VK_ESCAPE ? ViewKey::Escape
                                                                      : ViewKey::Other);
      if (!response.handled) break;
      Respond(response);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The dialog's own messages pass through here first: the system-menu item,
// and a repaint after every notification the dialog has handled.
LRESULT CALLBACK HardpointViewWindow::DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<HardpointViewWindow*>(data);
  switch (message) {
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == kMenuCommand) {
        self->Toggle();
        return 0;
      }
      if (IsModelCommand(int(wParam & 0xFFF0))) {
        self->RunModelCommand(int(wParam & 0xFFF0));
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) {
        // The system menu, about to show: the model's entries as they apply.
        auto menu = reinterpret_cast<HMENU>(wParam);
        for (const ModelMenuEntry& entry : kModelMenu) {
          if (!entry.id) continue;
          EnableMenuItem(menu, UINT(entry.id),
                         MF_BYCOMMAND | (self->reference.Enabled(entry.id) ? MF_ENABLED : MF_GRAYED));
          CheckMenuItem(menu, UINT(entry.id),
                        MF_BYCOMMAND | (self->reference.Checked(entry.id) ? MF_CHECKED : MF_UNCHECKED));
        }
      }
      break;
    case WM_COMMAND:
      // Ctrl+R, as the shortcuts send it, and the list menu's model entries.
      if (IsModelCommand(LOWORD(wParam)) && !lParam) {
        self->RunModelCommand(LOWORD(wParam));
        return 0;
      }
      [[fallthrough]];
    case WM_NOTIFY: {
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      // A command may have opened another mesh: its model follows.
      if (message == WM_COMMAND) self->FollowMesh();
      if (message == WM_COMMAND || reinterpret_cast<NMHDR*>(lParam)->code == LVN_ITEMCHANGED ||
          reinterpret_cast<NMHDR*>(lParam)->code == LVN_DELETEITEM ||
          reinterpret_cast<NMHDR*>(lParam)->code == LVN_INSERTITEM) {
        self->Repaint();
      }
      return result;
    }
    case WM_NCDESTROY: {
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      self->Detach();
      return result;
    }
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// F2 anywhere in the dialog, and Esc there during a move, as the dialog's
// modal loop sees the key. The list keeps the keyboard while a marker is
// dragged, and the dialog manager would take Esc for Cancel and close the
// window: the drag takes it first. The view's own keys reach its WM_KEYDOWN.
LRESULT CALLBACK HardpointViewWindow::KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  HardpointViewWindow* self = keyFilterOwner;
  if (code == MSGF_DIALOGBOX && self && self->dialog && msg->message == WM_KEYDOWN &&
      (msg->hwnd == self->dialog || IsChild(self->dialog, msg->hwnd))) {
    if (msg->wParam == VK_F2) {
      // The dialog has the keyboard and keeps it.
      if (self->control.Key(ViewKey::F2).toggleShown) self->Toggle();
      return TRUE;
    }
    if (msg->wParam == VK_ESCAPE && self->control.Moving()) {
      self->Respond(self->control.Key(ViewKey::Escape));
      return TRUE;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
