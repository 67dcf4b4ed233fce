// The tick timer: polling for the new second, the smallest repaint, minimise and restore.
#include "tick.h"
#include "auto_repeat.h"
#include "clock_accessible.h"
#include "clock_face.h"
#include "clock_state.h"
#include "face.h"
#include "selection.h"

int64_t LastInstant = 0;
int SlowFlag = 0;

void TakeCurrentInstant() { LastInstant = CurrentInstant(); }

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
    if (TickAutoRepeat()) {
        // the step has asked for a repaint of the whole window
    } else {
        RepaintForNewSecond(hwnd, SlowFlag || DistanceMinute(LastInstant) != DistanceMinute(now));
    }
    const int64_t before = LastInstant;
    LastInstant = now;
    TellClockTicked(hwnd, before, now);
    return 0;
}

// Restore is offered only while minimised, Move and Minimize only while not.
static void SetMinimizedItems(bool minimized) {
    const UINT restore = minimized ? MF_ENABLED : MF_GRAYED, others = minimized ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(SystemMenu, RestorePosition, MF_BYPOSITION | restore);
    EnableMenuItem(SystemMenu, MovePosition, MF_BYPOSITION | others);
    EnableMenuItem(SystemMenu, MinimizePosition, MF_BYPOSITION | others);
}

void SetMinimizedMenu() { SetMinimizedItems(true); }
void SetRestoredMenu() { SetMinimizedItems(false); }

LRESULT OnMinimizeCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    SetMinimizedMenu();
    StopTickTimer(hwnd);
    return DefWindowProcW(hwnd, WM_SYSCOMMAND, wParam, lParam);
}

// A refused timer closes the window; the restore then has no window left to act on.
LRESULT OnRestoreCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    SetRestoredMenu();
    if (!StartTickTimer(hwnd, PollInterval)) SendMessageW(hwnd, WM_CLOSE, 0, 0);
    if (!IsWindow(hwnd)) return 0;
    return DefWindowProcW(hwnd, WM_SYSCOMMAND, wParam, lParam);
}
