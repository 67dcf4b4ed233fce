// An accessible object of the program's own for one window: a few answers of its own, every other one the system's standard object's.
#include "own_accessible.h"
#include "system_library.h"
#include "wide_text.h"
#include <oleacc.h>
#include <new>

// The import libraries give IID_IAccessible as a thunk into oleacc.dll, which is never
// linked: the interface ids are written out here.
static const IID OwnIID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID OwnIID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID OwnIID_IAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The functions of the accessibility libraries; loaded at the first request, kept for the
// process's life.
struct AccessibilityFunctions {
    bool Tried, Ready;
    HRESULT(WINAPI* CoInitializeEx)(void*, DWORD);
    LRESULT(WINAPI* LresultFromObject)(REFIID, WPARAM, LPUNKNOWN);
    HRESULT(WINAPI* CreateStdAccessibleObject)(HWND, LONG, REFIID, void**);
    BSTR(WINAPI* SysAllocString)(const OLECHAR*);
};
static AccessibilityFunctions Acc = {};

// COM is started on this thread (the window's) before the first object is handed out, so
// that the object can be marshalled to the reader's process.
static bool LoadAccessibility() {
    if (Acc.Tried) return Acc.Ready;
    Acc.Tried = true;
    HMODULE ole32 = LoadSystemLibrary(L"ole32.dll"), oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    if (!ole32 || !oleaut32 || !oleacc) return false;
    Acc.CoInitializeEx = EntryPoint<decltype(Acc.CoInitializeEx)>(ole32, "CoInitializeEx");
    Acc.SysAllocString = EntryPoint<decltype(Acc.SysAllocString)>(oleaut32, "SysAllocString");
    Acc.LresultFromObject = EntryPoint<decltype(Acc.LresultFromObject)>(oleacc, "LresultFromObject");
    Acc.CreateStdAccessibleObject = EntryPoint<decltype(Acc.CreateStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
    if (!Acc.CoInitializeEx || !Acc.SysAllocString || !Acc.LresultFromObject || !Acc.CreateStdAccessibleObject) return false;
    Acc.Ready = SUCCEEDED(Acc.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    return Acc.Ready;
}

static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A UTF-8 answer as a string the reader frees; text of at most AnswerWidth - 1 bytes.
constexpr size_t AnswerWidth = 256;
static HRESULT AnswerText(bool (*text)(HWND, char*, size_t), HWND hwnd, BSTR* out, bool* answered) {
    char utf8[AnswerWidth] = "";
    *answered = text && text(hwnd, utf8, sizeof utf8);
    if (!*answered) return S_OK;
    if (!out) return E_POINTER;
    *out = Acc.SysAllocString(WideText<AnswerWidth>(utf8));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The object: its own answers, and the standard object of the same window for the rest.
struct OwnAccessible final : IAccessible {
    LONG References = 1;
    HWND Window;
    IAccessible* Standard;
    const AccessibleAnswers* Answers;

    OwnAccessible(HWND hwnd, IAccessible* standard, const AccessibleAnswers* answers)
        : Window(hwnd), Standard(standard), Answers(answers) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid != OwnIID_IUnknown && riid != OwnIID_IDispatch && riid != OwnIID_IAccessible) return E_NOINTERFACE;
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&References)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&References);
        if (left == 0) {
            Standard->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return Standard->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return Standard->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return Standard->GetIDsOfNames(riid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* arg) override {
        return Standard->Invoke(id, riid, lcid, flags, params, result, info, arg);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return Standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return Standard->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return Standard->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        bool answered = false;
        const HRESULT hr = IsSelf(child) ? AnswerText(Answers->Name, Window, out, &answered) : S_OK;
        return answered ? hr : Standard->get_accName(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        bool answered = false;
        const HRESULT hr = IsSelf(child) ? AnswerText(Answers->Value, Window, out, &answered) : S_OK;
        return answered ? hr : Standard->get_accValue(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        bool answered = false;
        const HRESULT hr = IsSelf(child) ? AnswerText(Answers->Description, Window, out, &answered) : S_OK;
        return answered ? hr : Standard->get_accDescription(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        if (!IsSelf(child) || !Answers->Role) return Standard->get_accRole(child, out);
        if (!out) return E_POINTER;
        out->vt = VT_I4;
        out->lVal = Answers->Role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        if (!IsSelf(child) || !Answers->OwnStateAndPlace) return Standard->get_accState(child, out);
        if (!out) return E_POINTER;
        out->vt = VT_I4;
        out->lVal = STATE_SYSTEM_FOCUSABLE | (GetFocus() == Window ? STATE_SYSTEM_FOCUSED : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return Standard->get_accHelp(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return Standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return Standard->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return Standard->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return Standard->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return Standard->get_accDefaultAction(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return Standard->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT child) override {
        if (!IsSelf(child) || !Answers->OwnStateAndPlace) return Standard->accLocation(x, y, w, h, child);
        if (!x || !y || !w || !h) return E_POINTER;
        RECT r;
        if (!GetWindowRect(Window, &r)) return E_FAIL;
        *x = r.left, *y = r.top, *w = r.right - r.left, *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override {
        return Standard->accNavigate(direction, start, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override { return Standard->accHitTest(x, y, out); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (IsSelf(child) && Answers->OwnStateAndPlace) return DISP_E_MEMBERNOTFOUND;  // nothing to do
        return Standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return Standard->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return Standard->put_accValue(child, value);
    }
};

LRESULT AnswerAccessibleObject(HWND hwnd, WPARAM wParam, LPARAM lParam, const AccessibleAnswers& answers) {
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT || !LoadAccessibility()) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(Acc.CreateStdAccessibleObject(hwnd, OBJID_CLIENT, OwnIID_IAccessible, reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    OwnAccessible* own = new (std::nothrow) OwnAccessible(hwnd, standard, &answers);
    if (!own) {
        standard->Release();
        return 0;
    }
    const LRESULT result = Acc.LresultFromObject(OwnIID_IAccessible, wParam, static_cast<IAccessible*>(own));
    own->Release();  // the reader's reference, if it was handed out, keeps it
    return result > 0 ? result : 0;
}

void TellAccessibleChange(HWND hwnd, DWORD event) { NotifyWinEvent(event, hwnd, OBJID_CLIENT, CHILDID_SELF); }
