// The tick timer: polling for the new second, the smallest repaint, minimise and restore.
#include "tick.h"
#include "clock_face.h"
#include "clock_state.h"
#include "face.h"
#include "selection.h"
#include "settings_keys.h"
#include <climits>

int64_t LastInstant = 0;
int32_t RepeatCountdown = 0;
bool RepeatBackward = false;

static UINT_PTR PlatformTimer(HWND hwnd, UINT_PTR id, UINT milliseconds) {
    return SetTimer(hwnd, id, milliseconds, nullptr);
}
UINT_PTR (*StartPlatformTimer)(HWND hwnd, UINT_PTR id, UINT milliseconds) = PlatformTimer;

int StartTickTimer(HWND hwnd, UINT milliseconds) {
    while (!StartPlatformTimer(hwnd, TickTimerId, milliseconds)) {
        if (ShowMessageBox(hwnd, "Too many clocks or timers!", ProgramName, MB_ICONWARNING | MB_RETRYCANCEL) ==
            IDCANCEL)
            return 0;
    }
    return 1;
}

void StopTickTimer(HWND hwnd) { KillTimer(hwnd, TickTimerId); }

// The minute of the distance to the target, truncated toward zero.
static int64_t DistanceMinute(int64_t instant) { return InstantDistance(instant, TargetInstant) / 60; }

LRESULT OnTick(HWND hwnd) {
    StopTickTimer(hwnd);
    const int64_t now = CurrentInstant();
    if (now == LastInstant) {
        StartTickTimer(hwnd, PollInterval);
        return 0;
    }
    StartTickTimer(hwnd, NextSecondInterval);
    if (RepeatCountdown > INT_MIN) --RepeatCountdown;  // idle, it counts on below 0
    if (RepeatCountdown == 0) {
        RepeatCountdown = 1;
        if (RepeatBackward) SelectPreviousEvent();
        else SelectNextEvent();
    } else if (SlowFlag || DistanceMinute(LastInstant) != DistanceMinute(now)) {
        InvalidateRect(hwnd, nullptr, FALSE);
        SecondsRectStale = true;
    } else {
        InvalidateRect(hwnd, &SecondsRect, FALSE);
    }
    LastInstant = now;
    return 0;
}

void SetMinimizedMenu() {
    EnableMenuItem(SystemMenu, 0, MF_BYPOSITION | MF_ENABLED);
    EnableMenuItem(SystemMenu, 1, MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(SystemMenu, 2, MF_BYPOSITION | MF_GRAYED);
}

void SetRestoredMenu() {
    EnableMenuItem(SystemMenu, 0, MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(SystemMenu, 1, MF_BYPOSITION | MF_ENABLED);
    EnableMenuItem(SystemMenu, 2, MF_BYPOSITION | MF_ENABLED);
}

LRESULT OnMinimizeCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    SetMinimizedMenu();
    StopTickTimer(hwnd);
    return DefWindowProcA(hwnd, WM_SYSCOMMAND, wParam, lParam);
}

// A refused timer closes the window; the restore then has no window left to act on.
LRESULT OnRestoreCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    SetRestoredMenu();
    if (!StartTickTimer(hwnd, PollInterval)) SendMessageA(hwnd, WM_CLOSE, 0, 0);
    if (!IsWindow(hwnd)) return 0;
    return DefWindowProcA(hwnd, WM_SYSCOMMAND, wParam, lParam);
}
