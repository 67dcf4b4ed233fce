// A screen reader's view of a window from another process: its accessible object read, its change events followed.
// Usage: reader_probe follow HWND SECONDS | hold HWND SECONDS | names HWND
//   follow: reads the client object, hooks the window's events out of context, signals the
//           event named by TAVRIN_READER_READY, and reads it again after its first name change.
//   hold:   holds the object and the hook for SECONDS, reading the value each second.
//   names:  the name of every child control's client object, the children's children too.
// Each reading and count is printed as "key=value" lines.
#include <windows.h>
#include <oleacc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The import library's IID_IAccessible is a thunk into oleacc.dll, not the id itself.
const IID ReaderIID_IAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

HWND Watched = nullptr;
long NameChanges = 0, ValueChanges = 0;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (hwnd != Watched || object != OBJID_CLIENT || child != CHILDID_SELF) return;
    if (event == EVENT_OBJECT_NAMECHANGE) ++NameChanges;
    if (event == EVENT_OBJECT_VALUECHANGE) ++ValueChanges;
}

IAccessible* ClientObject(HWND hwnd) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, ReaderIID_IAccessible, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// A text property in UTF-8, or "<none>".
void PrintText(const char* key, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* object) {
    BSTR text = nullptr;
    char utf8[512] = "<none>";
    if (SUCCEEDED((object->*get)(Self(), &text)) && text)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    SysFreeString(text);
    std::printf("%s=%s\n", key, utf8);
}

// Role, name, value, description, state and location, each key after `prefix`.
bool PrintReading(const char* prefix, IAccessible* object) {
    char key[64];
    VARIANT v;
    VariantInit(&v);
    const HRESULT role = object->get_accRole(Self(), &v);
    std::printf("%srole=%ld\n", prefix, SUCCEEDED(role) && v.vt == VT_I4 ? v.lVal : -1L);
    std::snprintf(key, sizeof key, "%sname", prefix), PrintText(key, &IAccessible::get_accName, object);
    std::snprintf(key, sizeof key, "%svalue", prefix), PrintText(key, &IAccessible::get_accValue, object);
    std::snprintf(key, sizeof key, "%sdescription", prefix), PrintText(key, &IAccessible::get_accDescription, object);
    VariantInit(&v);
    object->get_accState(Self(), &v);
    std::printf("%sstate=%ld\n", prefix, v.vt == VT_I4 ? v.lVal : -1L);
    long x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, Self());
    std::printf("%slocation=%ld %ld %ld %ld\n", prefix, x, y, w, h);
    std::printf("%sdefault_action=0x%08lx\n", prefix, static_cast<unsigned long>(object->accDoDefaultAction(Self())));
    std::fflush(stdout);
    return SUCCEEDED(role);
}

// Dispatches this thread's messages (the hook's events among them) for up to `milliseconds`,
// or until `done` holds.
void Pump(DWORD milliseconds, bool (*done)() = nullptr) {
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0 && !(done && done())) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

HWINEVENTHOOK HookWindow(HWND hwnd) {
    Watched = hwnd;
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnWinEvent, process, 0, WINEVENT_OUTOFCONTEXT);
}

void SignalReady() {
    char name[128] = "";
    if (!GetEnvironmentVariableA("TAVRIN_READER_READY", name, sizeof name)) return;
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(ready);
        CloseHandle(ready);
    }
}

int Follow(HWND hwnd, int seconds) {
    IAccessible* object = ClientObject(hwnd);
    HWINEVENTHOOK hook = HookWindow(hwnd);
    if (!object || !hook) return std::printf("error=no object or no hook\n"), 1;
    PrintReading("before_", object);
    SignalReady();
    Pump(static_cast<DWORD>(seconds) * 1000, [] { return NameChanges > 0; });
    Pump(200);  // the value change told after the name's
    PrintReading("after_", object);
    std::printf("name_changes=%ld\nvalue_changes=%ld\n", NameChanges, ValueChanges);
    UnhookWinEvent(hook);
    object->Release();
    return 0;
}

int Hold(HWND hwnd, int seconds) {
    IAccessible* object = ClientObject(hwnd);
    HWINEVENTHOOK hook = HookWindow(hwnd);
    if (!object || !hook) return std::printf("error=no object or no hook\n"), 1;
    SignalReady();
    long reads = 0, failures = 0;
    for (int s = 0; s < seconds; ++s) {
        Pump(1000);
        BSTR value = nullptr;
        if (SUCCEEDED(object->get_accValue(Self(), &value)) && value) ++reads;
        else ++failures;
        SysFreeString(value);
    }
    PrintReading("last_", object);
    std::printf("reads=%ld\nfailed_reads=%ld\nname_changes=%ld\nvalue_changes=%ld\n", reads, failures, NameChanges,
                ValueChanges);
    UnhookWinEvent(hook);
    object->Release();
    return 0;
}

BOOL CALLBACK PrintChildName(HWND child, LPARAM) {
    IAccessible* object = ClientObject(child);
    BSTR name = nullptr;
    char utf8[256] = "<none>";
    if (object && SUCCEEDED(object->get_accName(Self(), &name)) && name)
        WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
    SysFreeString(name);
    if (object) object->Release();
    std::printf("name_%d=%s\n", GetDlgCtrlID(child), utf8);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return std::fprintf(stderr, "usage: reader_probe follow|hold|names HWND [SECONDS]\n"), 2;
    CoInitialize(nullptr);
    HWND hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[2], nullptr, 0)));
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
    int result = 2;
    if (!std::strcmp(argv[1], "follow")) result = Follow(hwnd, seconds);
    if (!std::strcmp(argv[1], "hold")) result = Hold(hwnd, seconds);
    if (!std::strcmp(argv[1], "names")) result = (EnumChildWindows(hwnd, PrintChildName, 0), 0);
    std::fflush(stdout);
    CoUninitialize();
    return result;
}
