// Start-up, the clock window's procedure, its creation and destruction, and the message loop.
#include "clock_window.h"
#include "choosers.h"
#include "clock_accessible.h"
#include "clock_face.h"
#include "clock_state.h"
#include "event_list.h"
#include "face.h"
#include "frame.h"
#include "gdi_objects.h"
#include "selection.h"
#include "menu_commands.h"
#include "placement.h"
#include "pointer.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "tick.h"
#include "unicode.h"
#include "wide_text.h"
#include <cstdio>
#include <cstring>
#include <string>

// The title: the selected event's DisplayName, a blank and the program's name, in UTF-8 and
// in UTF-16 units.
constexpr int TitleWidth = NameWidth + 7;       // the longest name, " Tavrin", terminator
constexpr int TitleUnits = MaxNameLength + 7 + 1;

// Selection hands off to the window: the title and a repaint with erasing.
static void ShowSelectionInTitle() {
    char title[TitleWidth];
    std::snprintf(title, sizeof title, "%s %s", DisplayName, ProgramName);
    SetWindowTextW(ClockWindow, WideText<TitleUnits>(title));
}
static void RepaintClock() { InvalidateRect(ClockWindow, nullptr, TRUE); }

// Whether the clock is on the screen: then a selection's save hand-off shows its face and
// title before the save (SaveSelection).
static bool ClockShown() { return ClockWindow && (GetWindowLongW(ClockWindow, GWL_STYLE) & WS_VISIBLE); }

// After the save: the title, unless the save's hand-off set it, and readers are told once
// of the new name and value.
static void ShowSelection() {
    if (!ClockShown()) ShowSelectionInTitle();
    TellClockSelection(ClockWindow);
}

// A step's repaint: none when the selection's save painted the new face already.
static void RepaintStep() {
    if (!ClockShown()) RepaintClock();
}

// Selection hands off to the settings: a shown clock first paints the new event and names it
// in its title, so that neither waits while a save waits for a file that another program
// holds, nor while the box that tells of a failed save is open; then the save, whose failure
// is told once. The start's own selection, before the window is shown, tells nothing: a file
// that cannot be written is told at the first change that is lost.
static void SaveSelection(int32_t index) {
    const bool shown = ClockShown();
    if (shown) {
        ShowSelectionInTitle();
        RepaintClock();
        UpdateWindow(ClockWindow);
    }
    SaveCurrentEvent(index);
    if (shown) TellSaveFailure(ClockWindow, nullptr);
}

// A name in lines of at most NameLineUnits UTF-16 units, and at most ShownNameLines of
// them: the message box breaks lines only at blanks, and a path past the limit would
// otherwise run off both sides of the screen. A longer name is cut (it is past the limit).
constexpr size_t NameLineUnits = 64, ShownNameLines = 16;
constexpr size_t ShownNameWidth = ShownNameLines * (MaxUtf8BytesOfUnits(NameLineUnits) + 2) + 1;  // lines, CR LF, NUL
static void NameInLines(const char* name, char lines[ShownNameWidth]) {
    size_t used = 0;
    const char* at = name;
    for (size_t line = 0; *at && line < ShownNameLines; ++line) {
        const size_t n = Utf8Prefix(at, AnyLength, NameLineUnits);
        if (line > 0) lines[used++] = '\r', lines[used++] = '\n';
        std::memcpy(lines + used, at, n);
        used += n, at += n;
    }
    lines[used] = '\0';
}

// The start's warning; a file that could not be loaded in full, not named by a full path, or
// not created, is named with why.
static void WarnUnusableSettings(HWND hwnd, const char* problem, const char* createProblem) {
    static const char Rest[] = "\r\n\nYour preferences will not be saved for future use.";
    static char name[ShownNameWidth], text[ShownNameWidth + 256];  // shown once, at start
    NameInLines(SettingsFileName(), name);
    if (*problem) std::snprintf(text, sizeof text, "Unable to read Initialization file %s: %s.%s", name, problem, Rest);
    else if (*createProblem)
        std::snprintf(text, sizeof text, "Unable to read or create Initialization file %s: %s.%s", name, createProblem, Rest);
    else std::snprintf(text, sizeof text, "Unable to read or create Initialization file.%s", Rest);
    TellUser(hwnd, text, MB_ICONWARNING);
}

// The start's note of a recovery copy that did not belong to the settings file: it was not
// used, and is kept under the name given.
static void WarnSetAsideCopy(HWND hwnd, const std::string& aside) {
    static char text[ShownNameWidth + 256];
    std::snprintf(text, sizeof text, "A recovery copy of the settings file was found that does not match the file as it is now, "
                  "so it was not used. It was kept as %s.", aside.c_str());
    TellUser(hwnd, text, MB_ICONWARNING);
}

// Creation: font, separators, settings with the colours and the colour choosers, the saved
// selection, frame.
static LRESULT OnCreate(HWND hwnd, const CREATESTRUCTW* create) {
    AppInstance = create->hInstance;
    ClockWindow = hwnd;
    if (!EventList) return 0;
    ResetClockFace();
    ResetPointer();
    AttachSelectionWindow({ShowSelection, RepaintStep});
    AttachSelectionSave(SaveSelection);
    CreateClockFont(hwnd, LoadFont());
    ReadSeparators();
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    PlaceClock(loaded.Pos);
    SetClockColors(hwnd, loaded.BackColor, loaded.CharColor);
    InitColorChoosers(loaded.CustomColors);
    SlowFlag = loaded.Slow;
    if (!SettingsUsable)
        WarnUnusableSettings(hwnd, SettingsPath[0] ? loaded.Problem.c_str() : SettingsPathProblem, loaded.CreateProblem.c_str());
    if (!loaded.SetAsideCopy.empty()) WarnSetAsideCopy(hwnd, loaded.SetAsideCopy);
    SelectEvent(StartEventIndex(SettingsUsable, loaded.EventIndex));
    SetNoborder(hwnd, loaded.Noborder != 0);
    return 0;
}

// Destruction: timer, position (a failed save is told, without the window that is going),
// class brush, font, event list, then the quit message.
static LRESULT OnDestroy(HWND hwnd) {
    StopTickTimer(hwnd);
    SavePosition(WindowPos);
    TellSaveFailure(nullptr, nullptr);
    ReplaceClassBrush(hwnd, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseFaceLayout();
    DeleteClockFont();
    ReleaseEventBlock(EventList);
    EventList = nullptr;
    AttachSelectionWindow({nullptr, nullptr});
    ClockWindow = nullptr;
    PostQuitMessage(0);
    return 0;
}

static LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintClockFace(hwnd, dc, LastInstant);
    EndPaint(hwnd, &ps);
    return 0;
}

// The user's session ends: keep the position; everything else was saved when it changed.
static LRESULT OnQueryEndSession(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    SavePosition(WindowPos);
    return DefWindowProcW(hwnd, WM_QUERYENDSESSION, wParam, lParam);
}

// The session really ends: the process may be ended without the window's destruction, so
// the position is kept here too (it may have moved since the query).
static LRESULT OnEndSession(WPARAM ending) {
    if (ending) SavePosition(WindowPos);
    return 0;
}

// The window's monitor has another scale (it moved there, or the user changed it): the
// face's font at the new scale, the rectangle that the system suggests for it, and a new
// layout, which sizes the window to the new face. The font keys keep their values.
static LRESULT OnDpiChanged(HWND hwnd, WPARAM dpis, LPARAM suggested) {
    const RECT& r = *reinterpret_cast<const RECT*>(suggested);
    RescaleClockFont(hwnd, HIWORD(dpis));
    if (!IsIconic(hwnd))  // WindowPos follows the move
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ForceNewLayout(hwnd);
    return 0;
}

// The monitors or their work areas changed: the clock stays whole on them.
static LRESULT OnScreensChanged(HWND hwnd) {
    KeepClockOnScreens(hwnd, WindowSize);
    return 0;
}

// A work area changed (a task bar moved or grew): as a change of the monitors. Any other
// setting may be the regional ones: new separators, so a new layout; or high contrast.
static LRESULT OnSettingChange(HWND hwnd, WPARAM setting) {
    if (setting == SPI_SETWORKAREA) return OnScreensChanged(hwnd);
    FollowHighContrast(hwnd);
    ReadSeparators();
    ForceNewLayout(hwnd);
    return 0;
}

// Moved or sized, by the program or by the system: the position follows, and so does the
// keep-on-top check.
static void OnWindowPosChanged(HWND hwnd, const WINDOWPOS* to) {
    UpdateTopmostCheck(hwnd);
    FollowWindow(hwnd, *to);
}

static LRESULT OnSystemCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const UINT command = static_cast<UINT>(wParam & 0xfff0);
    if (RunMenuCommand(hwnd, command)) return 0;
    switch (command) {
    case SC_MOVE: return OnMoveCommand(hwnd, wParam, lParam);
    case SC_MINIMIZE: return OnMinimizeCommand(hwnd, wParam, lParam);
    case SC_RESTORE: return OnRestoreCommand(hwnd, wParam, lParam);
    default: return DefWindowProcW(hwnd, WM_SYSCOMMAND, wParam, lParam);
    }
}

LRESULT CALLBACK ClockWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_QUERYENDSESSION: return OnQueryEndSession(hwnd, wParam, lParam);
    case WM_ENDSESSION: return OnEndSession(wParam);
    case WM_DPICHANGED: return OnDpiChanged(hwnd, wParam, lParam);
    case WM_WININICHANGE: return OnSettingChange(hwnd, wParam);
    case WM_DISPLAYCHANGE: return OnScreensChanged(hwnd);
    case WM_SYSCOLORCHANGE: FollowHighContrast(hwnd); return 0;
    case WM_GETOBJECT:
        if (LRESULT object = AnswerClockObject(hwnd, wParam, lParam)) return object;
        break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam)); break;
    case WM_KEYDOWN: return OnKey(hwnd, wParam);
    // Shift+F10, a system key, acts as the menu key; every other one goes on to the system.
    case WM_SYSKEYDOWN:
        if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) return OnKey(hwnd, VK_APPS);
        break;
    // The pop-up menu is SystemMenu itself: its choices act as system commands.
    case WM_COMMAND: return OnSystemCommand(hwnd, wParam, lParam);
    case WM_SYSCOMMAND: return OnSystemCommand(hwnd, wParam, lParam);
    case WM_TIMER: return OnTick(hwnd);
    case WM_MOUSEMOVE: return OnPointerMove(hwnd, wParam);
    case WM_LBUTTONDOWN: OnLeftPress(hwnd, lParam); break;
    case WM_LBUTTONUP: OnLeftRelease(); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(hwnd, lParam); break;
    case WM_LBUTTONDBLCLK:
        if (OnLeftDoubleClick(hwnd, lParam)) return 0;
        OnLeftPress(hwnd, lParam);
        break;
    case WM_RBUTTONDOWN: return OnRightPress(hwnd, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

static ATOM RegisterClockClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ClockWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, WideProgramName);
    wc.hIconSm = LoadIconW(instance, WideProgramName);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));  // a resource number
    wc.hbrBackground = TrackedSolidBrush(RGB(0, 0, 0));
    wc.lpszClassName = WideProgramName;
    const ATOM atom = RegisterClassExW(&wc);
    if (!atom) TrackedDelete(wc.hbrBackground);
    return atom;
}

// The platform's menu less Maximize and Size, then the program's own items.
static void BuildSystemMenu(HWND hwnd) {
    SystemMenu = GetSystemMenu(hwnd, FALSE);
    DeleteMenu(SystemMenu, StandardMaximizePosition, MF_BYPOSITION);
    DeleteMenu(SystemMenu, StandardSizePosition, MF_BYPOSITION);
    AppendMenuW(SystemMenu, MF_SEPARATOR, 0, nullptr);
    for (const OwnMenuItem& item : OwnMenuItems)
        AppendMenuW(SystemMenu, MF_STRING, item.Command, WideText<ShortTextUnits>(item.Text));
    EnableMenuItem(SystemMenu, RestorePosition, MF_BYPOSITION | MF_GRAYED);
}

// No caption, so no box is drawn; the minimize box only tells the system, which sets the
// menu's Minimize from the style each time the menu opens, that the clock can be minimised.
constexpr DWORD ClockWindowStyle = WS_POPUP | WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX;

// Registering the class or creating the window can fail only when the system is out of
// resources; the user is told, and the exit code says so.
constexpr int StartFailedExitCode = 1;

HWND StartClock(HINSTANCE instance, const char* commandTail, int* exitCode) {
    *exitCode = 0;
    if (!RegisterClockClass(instance)) {
        TellUser(nullptr, "Can't register the clock's window class!", MB_ICONWARNING);
        *exitCode = StartFailedExitCode;
        return nullptr;
    }
    ChooseSettingsPath(commandTail);
    EventList = CreateEventList();
    HWND hwnd = CreateWindowExW(0, WideProgramName, WideProgramName, ClockWindowStyle, 200, 200, 1, 1,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) {
        TellUser(nullptr, "Can't create the clock window!", MB_ICONWARNING);
        ReleaseEventBlock(EventList);
        EventList = nullptr;
        *exitCode = StartFailedExitCode;
        return nullptr;
    }
    if (!EventList) {
        TellUser(hwnd, "Can't allocate main list memory!", MB_ICONWARNING);
        DestroyWindow(hwnd);
        return nullptr;
    }
    BuildSystemMenu(hwnd);
    if (NoborderFlag) CheckMenuItem(SystemMenu, CmdNoborder, MF_BYCOMMAND | MF_CHECKED);
    if (!StartTickTimer(hwnd, PollInterval)) {
        SettingsUsable = 0;  // the window was never shown: nothing is saved on the way out
        DestroyWindow(hwnd);
        return nullptr;
    }
    TakeCurrentInstant();
    LayOutBeforeShowing(hwnd, LastInstant);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

BOOL(WINAPI* GetNextMessage)(MSG* msg, HWND hwnd, UINT first, UINT last) = GetMessageW;

// Only the quit message ends the loop, with its own code. A failed get is no end: the
// clock's window is still there, and the message it failed on keeps the fields of the one
// before (a tick's timer id, 1). The loop waits for the next message and goes on.
int RunMessageLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = GetNextMessage(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got == -1) {
            if (!ClockWindow) return 0;
            WaitMessage();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
