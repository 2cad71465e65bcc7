/*
 * Subclasses a window so that WM_GETOBJECT for its client area returns an object that wraps the
 * system's standard one. Each question about the name, role, description or items is answered from
 * the facts where they cover it, and passed to the standard object otherwise. The facts are
 * shared: the subclass holds one reference until WM_NCDESTROY and each object handed out holds its
 * own, so an object that a client still keeps can answer after the window is gone.
 */
#include "editor/dialog/accessible_window.h"

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <utility>

namespace {

// Passing the length copies the whole text, even with a null character inside. The caller that
// receives the string frees it with SysFreeString.
BSTR Bstr(const std::wstring& text) { return SysAllocStringLen(text.data(), UINT(text.size())); }

// The window's standard accessible object with the facts laid over it.
class AccessibleWindow final : public IAccessible {
 public:
  // Takes over the caller's reference to standard without an AddRef; the destructor gives it back.
  AccessibleWindow(IAccessible* standard, std::shared_ptr<const AccessibleFacts> facts)
      : base(standard), facts(std::move(facts)) {}
  ~AccessibleWindow() { base->Release(); }
  AccessibleWindow(const AccessibleWindow&) = delete;
  AccessibleWindow& operator=(const AccessibleWindow&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The three interfaces lie on one inheritance chain, so the same pointer serves for each of
    // them.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first, because the member is gone once the object has deleted itself.
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return base->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID locale, ITypeInfo** info) override {
    return base->GetTypeInfo(i, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return base->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* badArgument) override {
    return base->Invoke(id, iid, locale, flags, params, result, exception, badArgument);
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return base->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    // Without itemCount the window has no items of its own here, and the standard object counts
    // the children.
    if (!facts->itemCount) return base->get_accChildCount(count);
    if (!count) return E_POINTER;
    *count = facts->itemCount();
    return S_OK;
  }
  // A valid item gives S_FALSE and a null object, which tells the client to ask this object about
  // the item by its child id. An id out of range is an invalid argument.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!facts->itemCount) return base->get_accChild(child, out);
    if (!out) return E_POINTER;
    *out = nullptr;
    return Item(child) >= 0 ? S_FALSE : E_INVALIDARG;  // items are simple elements
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsSelf(child)) {
      if (!facts->name) return base->get_accName(child, out);
      *out = Bstr(facts->name());
      return S_OK;
    }
    // Child ids start at 1 and items at 0, so child 2 is named by itemName(1). An id that names no
    // item goes to the standard object.
    const int item = Item(child);
    if (item < 0 || !facts->itemName) return base->get_accName(child, out);
    *out = Bstr(facts->itemName(item));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return base->get_accValue(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    // Only the window itself is described from the facts; a question about an item goes to the
    // standard object.
    if (!IsSelf(child) || !facts->description) return base->get_accDescription(child, out);
    if (!out) return E_POINTER;
    const std::wstring text = facts->description();
    *out = text.empty() ? nullptr : Bstr(text);
    // S_FALSE with a null string is how an accessible object says that it has no description.
    return text.empty() ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    const bool self = IsSelf(child);
    // A role of 0 in the facts means not set, for the window and for its items alike, and leaves
    // the answer to the standard object.
    if ((self && !facts->role) || (!self && (Item(child) < 0 || !facts->itemRole)))
      return base->get_accRole(child, out);
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = self ? facts->role : facts->itemRole;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    // The window's own state, such as focused or disabled, stays the standard object's; -1 sends
    // it there along with ids that name no item.
    const int item = IsSelf(child) ? -1 : Item(child);
    if (item < 0) return base->get_accState(child, out);
    if (!out) return E_POINTER;
    VariantInit(out);
    out->vt = VT_I4;
    // Every item can be selected; without itemSelected none is reported as selected.
    out->lVal = STATE_SYSTEM_SELECTABLE |
                (facts->itemSelected && facts->itemSelected(item) ? STATE_SYSTEM_SELECTED : 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return base->get_accHelp(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return base->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return base->get_accKeyboardShortcut(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return base->get_accFocus(out); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return base->get_accSelection(out);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return base->get_accDefaultAction(child, out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return base->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return base->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return base->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
    return base->accHitTest(x, y, out);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return base->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return base->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return base->put_accValue(child, value);
  }

 private:
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  // The item a child id names, or -1.
  int Item(const VARIANT& child) const {
    // The count is asked afresh on each call, so items added or removed since are respected. With
    // 3 items, ids 1 to 3 give 0 to 2, while 0 and 4 give -1.
    if (child.vt != VT_I4 || !facts->itemCount) return -1;
    const LONG id = child.lVal;
    return id >= 1 && id <= facts->itemCount() ? int(id - 1) : -1;
  }

  IAccessible* base;
  std::shared_ptr<const AccessibleFacts> facts;
  // Starts at 1, the reference of whoever created the object, who must release it.
  ULONG references = 1;
};

LRESULT CALLBACK AnswerGetObject(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR, DWORD_PTR data) {
  auto* facts = reinterpret_cast<std::shared_ptr<const AccessibleFacts>*>(data);
  // Both sides are cut to 32 bits because OBJID_CLIENT is negative as a LONG (-4): in a 64-bit
  // process lParam may arrive with or without its sign extended, and a full-width comparison could
  // miss it.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&standard)))) {
      // Copies the shared pointer, so the object does not depend on the subclass's own copy, which
      // is deleted with the window.
      auto* object = new AccessibleWindow(standard, *facts);
      const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
      // LresultFromObject takes the references it needs, so the creator's one is dropped here;
      // keeping it would leak an object on each request.
      object->Release();
      return result;
    }
  }
  // The last message a window gets, so the facts are freed here and not earlier. The message still
  // goes on to the next procedure below, which no longer needs them.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, AnswerGetObject, 1);
    delete facts;
  }
  // Also reached when no standard object could be created: the window then answers as if it had no
  // facts.
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void MakeAccessible(HWND window, AccessibleFacts facts) {
  if (!window) return;
  // The subclass can carry only one pointer-sized value, so the shared pointer itself lives on the
  // heap. Once the subclass is set, AnswerGetObject owns it; if setting fails, no WM_NCDESTROY
  // would reach it, and it is deleted at once.
  auto* shared = new std::shared_ptr<const AccessibleFacts>(
      std::make_shared<const AccessibleFacts>(std::move(facts)));
  if (!SetWindowSubclass(window, AnswerGetObject, 1, reinterpret_cast<DWORD_PTR>(shared)))
    delete shared;
}
