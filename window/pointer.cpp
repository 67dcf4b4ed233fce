// Pointer and keyboard control: the step zone, dragging, double-click minimise, the menu, keys.
#include "pointer.h"
#include "auto_repeat.h"
#include "clock_face.h"
#include "clock_state.h"
#include "placement.h"
#include "selection.h"
#include "tick.h"

DWORD DragOrigin = NoDrag;

// Message coordinates are signed 16-bit values: left of or above the primary screen is negative.
static int LowSigned(DWORD packed) { return static_cast<short>(LOWORD(packed)); }
static int HighSigned(DWORD packed) { return static_cast<short>(HIWORD(packed)); }

// The step zone is as wide as half the window's outer height.
static int StepZoneWidth() { return WindowSize.cy / 2; }

void ResetPointer() {
    DragOrigin = NoDrag;
    ResetAutoRepeat();
}

void OnLeftPress(HWND hwnd, LPARAM lParam) {
    DragOrigin = GetMessagePos();
    SetCapture(hwnd);
    const int h = StepZoneWidth();
    // In the step zone: one step at once, backward in the upper half, and the auto-repeat.
    if (LowSigned(static_cast<DWORD>(lParam)) < h) PressAutoRepeat(HighSigned(static_cast<DWORD>(lParam)) < h);
}

bool OnLeftDoubleClick(HWND hwnd, LPARAM lParam) {
    if (LowSigned(static_cast<DWORD>(lParam)) < StepZoneWidth()) return false;
    SetMinimizedMenu();
    ShowWindow(hwnd, SW_MINIMIZE);
    StopTickTimer(hwnd);
    return true;
}

LRESULT OnPointerMove(HWND hwnd, WPARAM wParam) {
    if (!(wParam & MK_LBUTTON)) return 0;
    const DWORD position = GetMessagePos();
    if (DragOrigin == NoDrag) {  // a drag that began without a press seen here
        DragOrigin = position;
        return 0;
    }
    MoveClockBy(hwnd, LowSigned(position) - LowSigned(DragOrigin), HighSigned(position) - HighSigned(DragOrigin),
                WindowSize);
    DragOrigin = position;
    return 0;
}

void OnLeftRelease() {
    ReleaseAutoRepeat();
    DragOrigin = NoDrag;
    ReleaseCapture();
}

// The capture went elsewhere (another window took it, or the system did for a dialog or
// the task switcher): no release will come, so the press ends here as a release ends it.
void OnCaptureChanged(HWND hwnd, LPARAM newCapture) {
    if (reinterpret_cast<HWND>(newCapture) == hwnd) return;
    ReleaseAutoRepeat();
    DragOrigin = NoDrag;
}

// The pop-up is SystemMenu itself; its choice arrives afterwards as WM_COMMAND.
LRESULT OnRightPress(HWND hwnd, LPARAM lParam) {
    POINT p = {LowSigned(static_cast<DWORD>(lParam)), HighSigned(static_cast<DWORD>(lParam))};
    ClientToScreen(hwnd, &p);
    TrackPopupMenu(SystemMenu, 0, p.x, p.y, 0, hwnd, nullptr);
    return 0;
}

// From the keyboard the menu opens at the clock itself, below the face's left end, wherever
// the pointer is: as a press there would open it.
static void OpenMenuAtClock(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    OnRightPress(hwnd, MAKELPARAM(0, client.bottom));
}

LRESULT OnKey(HWND hwnd, WPARAM key) {
    if (key == VK_LEFT || key == VK_UP) SelectPreviousEvent();
    else if (key == VK_RIGHT || key == VK_DOWN) SelectNextEvent();
    else if (key == VK_APPS) OpenMenuAtClock(hwnd);
    return 0;
}

// Centres the window under the pointer, then runs the platform's move loop.
LRESULT OnMoveCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    POINT p;
    GetCursorPos(&p);
    MoveClockTo(hwnd, {p.x - WindowSize.cx / 2, p.y - WindowSize.cy / 2}, WindowSize);
    return DefWindowProcW(hwnd, WM_SYSCOMMAND, wParam, lParam);  // WindowPos follows the loop's moves
}
